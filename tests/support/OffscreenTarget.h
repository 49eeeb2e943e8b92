// A colour and depth target of a given size for tests that read back what a frame drew after
// the frame's own buffer swap, made with the framebuffer objects the loader fetched for the
// multisampled frame.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

class OffscreenTarget {
public:
    // Binds a new RGBA8 framebuffer of width x height with a depth buffer of the given format
    // (24 bits unless asked; GL_DEPTH_COMPONENT16 is the window's own) and sets the viewport
    // to it; Ok() is false without framebuffer objects (OpenGL 3.0) or when it is incomplete.
    OffscreenTarget(int width, int height, GLenum depthFormat = GL_DEPTH_COMPONENT24);
    // Binds the window's framebuffer again and deletes the target.
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool Ok() const { return complete; }

private:
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {0, 0};
    bool complete = false;
};
