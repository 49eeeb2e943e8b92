// A colour and depth target of a given size for tests that read back what a frame drew after
// the frame's own buffer swap. The program itself never draws off-screen, so the framebuffer
// entry points are fetched here rather than in the extension table.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

class OffscreenTarget {
public:
    // Binds a new RGBA8 framebuffer of width x height with a depth buffer of the given format
    // (24 bits unless asked; GL_DEPTH_COMPONENT16 is the window's own) and sets the viewport
    // to it; Ok() is false without GL_EXT_framebuffer_object or when it is incomplete.
    OffscreenTarget(int width, int height, GLenum depthFormat = GL_DEPTH_COMPONENT24);
    // Binds the window's framebuffer again and deletes the target.
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool Ok() const { return complete; }

private:
    PFNGLBINDFRAMEBUFFEREXTPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC deleteFramebuffers = nullptr;
    PFNGLDELETERENDERBUFFERSEXTPROC deleteRenderbuffers = nullptr;
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {0, 0};
    bool complete = false;
};
