// The offscreen multisampled frame: one framebuffer object with a colour and a depth
// renderbuffer of the same sample count, and the blit that resolves it.
#include "window/MultisampleFrame.h"

#include <string>

#include <GL/gl.h>
#include <GL/glext.h>

#include "glext/Extensions.h"

namespace {

struct MultisampleFrameState {
    int msaa = 0;   // samples a pixel asked for
    int given = 0;  // and made by the driver
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    int width = 0;  // size of the storage, 0 before any
    int height = 0;
    bool storageOk = false;
};
MultisampleFrameState frame;
std::string problem;  // why the last MultisampleFrameInit failed

// Whether the renderbuffer's storage has this size.
bool StorageIs(GLuint renderbuffer, int width, int height)
{
    GLint w = 0, h = 0;
    glext::glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glext::glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    glext::glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
    glext::glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return w == width && h == height;
}

}  // namespace

bool MultisampleFrameInit(int msaa)
{
    MultisampleFrameRelease();
    problem.clear();
    if (msaa < 2) {
        problem = "fewer than 2 samples a pixel is no multisampling";
        return false;
    }
    if (!OwnFlags.GL_VERSION_3_0) {
        problem = "the driver has no framebuffer objects (OpenGL 3.0)";
        return false;
    }
    const bool fetched = OwnGroupLoaded(OwnFlags.GL_VERSION_3_0);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (!fetched || msaa > maxSamples) {
        problem =
            fetched ? "the driver draws at most " + std::to_string(maxSamples) + " samples a pixel"
                    : std::string("the driver gives no framebuffer entry points");
        frame = {};
        return false;
    }
    frame.msaa = msaa;
    glext::glGenFramebuffers(1, &frame.framebuffer);
    glext::glGenRenderbuffers(1, &frame.colour);
    glext::glGenRenderbuffers(1, &frame.depth);
    // A first storage proves that the driver takes this sample count at all.
    if (!MultisampleFrameBegin(16, 16)) {
        MultisampleFrameRelease();
        problem = "the driver refuses a multisampled frame of " + std::to_string(msaa) + " samples";
        return false;
    }
    // The driver may give more samples than asked for (the software one gives 4 for 2).
    GLint given = msaa;
    glext::glBindRenderbuffer(GL_RENDERBUFFER, frame.colour);
    glext::glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &given);
    glext::glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
    frame.given = given > 1 ? int(given) : msaa;
    return true;
}

const char* MultisampleFrameProblem() { return problem.c_str(); }

void MultisampleFrameRelease()
{
    if (frame.framebuffer) {
        glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glext::glDeleteFramebuffers(1, &frame.framebuffer);
        glext::glDeleteRenderbuffers(1, &frame.colour);
        glext::glDeleteRenderbuffers(1, &frame.depth);
    }
    frame = {};
}

int MultisampleFrameSamples() { return frame.given; }

bool MultisampleFrameBegin(int width, int height)
{
    if (!frame.framebuffer || width <= 0 || height <= 0)
        return false;
    if (width != frame.width || height != frame.height) {
        // The window's format: 8 bits a colour channel, no alpha, 16 depth bits.
        glext::glBindRenderbuffer(GL_RENDERBUFFER, frame.colour);
        glext::glRenderbufferStorageMultisample(GL_RENDERBUFFER, frame.msaa, GL_RGB8, width,
                                                height);
        glext::glBindRenderbuffer(GL_RENDERBUFFER, frame.depth);
        glext::glRenderbufferStorageMultisample(GL_RENDERBUFFER, frame.msaa, GL_DEPTH_COMPONENT16,
                                                width, height);
        glext::glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glext::glBindFramebuffer(GL_FRAMEBUFFER, frame.framebuffer);
        glext::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                         frame.colour);
        glext::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                         frame.depth);
        // A refused storage call can leave the storage of the size before in place, which
        // makes a complete frame of the wrong size: the sizes made are checked too.
        frame.storageOk =
            glext::glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
            StorageIs(frame.colour, width, height) && StorageIs(frame.depth, width, height);
        frame.width = width;
        frame.height = height;
        problem = frame.storageOk ? std::string()
                                  : "the driver refuses multisampled storage of " +
                                        std::to_string(width) + " x " + std::to_string(height);
    }
    glext::glBindFramebuffer(GL_FRAMEBUFFER, frame.storageOk ? frame.framebuffer : 0);
    return frame.storageOk;
}

void MultisampleFrameResolve()
{
    if (!frame.framebuffer || !frame.storageOk)
        return;
    glext::glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.framebuffer);
    glext::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glext::glBlitFramebuffer(0, 0, frame.width, frame.height, 0, 0, frame.width, frame.height,
                             GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
