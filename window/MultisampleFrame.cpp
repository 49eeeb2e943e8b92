// The offscreen multisampled frame: one framebuffer object with a colour and a depth
// renderbuffer of the same sample count, and the blit that resolves it.
#include "window/MultisampleFrame.h"

#include <string>

#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/Platform.h"

int FrameSamples = 0;

namespace {

// Framebuffer objects are core since OpenGL 3.0; the extension registry lists the older
// extensions only, so their entry points are fetched here.
struct FramebufferEntries {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;
    PFNGLGETRENDERBUFFERPARAMETERIVPROC getRenderbufferParameteriv;
};

struct MultisampleFrameState {
    FramebufferEntries gl{};
    int samples = 0;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    int width = 0;  // size of the storage, 0 before any
    int height = 0;
    bool storageOk = false;
};
MultisampleFrameState frame;
std::string problem;  // why the last MultisampleFrameInit failed

template <typename T>
bool Fetch(T* pointer, const char* name)
{
    *pointer = reinterpret_cast<T>(GetGlProcAddress(name));
    return *pointer != nullptr;
}

// Mesa hands out a stub for any name, so the version decides whether the functions exist.
bool HasFramebufferObjects()
{
    GLint major = 0;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version && version[0] >= '0' && version[0] <= '9')
        major = version[0] - '0';
    return major >= 3;
}

}  // namespace

bool MultisampleFrameInit(int samples)
{
    MultisampleFrameRelease();
    problem.clear();
    if (samples < 2) {
        problem = "fewer than 2 samples a pixel is no multisampling";
        return false;
    }
    if (!HasFramebufferObjects()) {
        problem = "the driver has no framebuffer objects (OpenGL 3.0)";
        return false;
    }
    FramebufferEntries& gl = frame.gl;
    const bool fetched =
        Fetch(&gl.genFramebuffers, "glGenFramebuffers") &&
        Fetch(&gl.deleteFramebuffers, "glDeleteFramebuffers") &&
        Fetch(&gl.bindFramebuffer, "glBindFramebuffer") &&
        Fetch(&gl.genRenderbuffers, "glGenRenderbuffers") &&
        Fetch(&gl.deleteRenderbuffers, "glDeleteRenderbuffers") &&
        Fetch(&gl.bindRenderbuffer, "glBindRenderbuffer") &&
        Fetch(&gl.renderbufferStorageMultisample, "glRenderbufferStorageMultisample") &&
        Fetch(&gl.framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
        Fetch(&gl.checkFramebufferStatus, "glCheckFramebufferStatus") &&
        Fetch(&gl.blitFramebuffer, "glBlitFramebuffer") &&
        Fetch(&gl.getRenderbufferParameteriv, "glGetRenderbufferParameteriv");
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (!fetched || samples > maxSamples) {
        problem =
            fetched ? "the driver draws at most " + std::to_string(maxSamples) + " samples a pixel"
                    : std::string("the driver gives no framebuffer entry points");
        frame = {};
        return false;
    }
    frame.samples = samples;
    gl.genFramebuffers(1, &frame.framebuffer);
    gl.genRenderbuffers(1, &frame.colour);
    gl.genRenderbuffers(1, &frame.depth);
    // A first storage proves that the driver takes this sample count at all.
    if (!MultisampleFrameBegin(16, 16)) {
        MultisampleFrameRelease();
        problem =
            "the driver refuses a multisampled frame of " + std::to_string(samples) + " samples";
        return false;
    }
    // The driver may give more samples than asked for (the software one gives 4 for 2).
    GLint given = samples;
    gl.bindRenderbuffer(GL_RENDERBUFFER, frame.colour);
    gl.getRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &given);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    FrameSamples = given > 1 ? int(given) : samples;
    return true;
}

const char* MultisampleFrameProblem() { return problem.c_str(); }

void MultisampleFrameRelease()
{
    if (frame.framebuffer) {
        frame.gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        frame.gl.deleteFramebuffers(1, &frame.framebuffer);
        frame.gl.deleteRenderbuffers(1, &frame.colour);
        frame.gl.deleteRenderbuffers(1, &frame.depth);
    }
    frame = {};
    FrameSamples = 0;
}

bool MultisampleFrameBegin(int width, int height)
{
    if (!frame.framebuffer || width <= 0 || height <= 0)
        return false;
    FramebufferEntries& gl = frame.gl;
    if (width != frame.width || height != frame.height) {
        // The window's format: 8 bits a colour channel, no alpha, 16 depth bits.
        gl.bindRenderbuffer(GL_RENDERBUFFER, frame.colour);
        gl.renderbufferStorageMultisample(GL_RENDERBUFFER, frame.samples, GL_RGB8, width, height);
        gl.bindRenderbuffer(GL_RENDERBUFFER, frame.depth);
        gl.renderbufferStorageMultisample(GL_RENDERBUFFER, frame.samples, GL_DEPTH_COMPONENT16,
                                          width, height);
        gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
        gl.bindFramebuffer(GL_FRAMEBUFFER, frame.framebuffer);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   frame.colour);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                   frame.depth);
        frame.storageOk = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        frame.width = width;
        frame.height = height;
    }
    gl.bindFramebuffer(GL_FRAMEBUFFER, frame.storageOk ? frame.framebuffer : 0);
    return frame.storageOk;
}

void MultisampleFrameResolve()
{
    if (!frame.framebuffer)
        return;
    FramebufferEntries& gl = frame.gl;
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, frame.framebuffer);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.blitFramebuffer(0, 0, frame.width, frame.height, 0, 0, frame.width, frame.height,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
}
