// The off-screen framebuffer of the tests.
#include "tests/support/OffscreenTarget.h"

#include "glext/Extensions.h"
#include "platform/Platform.h"

namespace {

// Looks up the framebuffer entry points by name and builds a colour and a depth renderbuffer on
// one framebuffer, which stays bound for the test's drawing. The constructor makes no GL object
// until all lookups have succeeded, so a nonzero framebuffer tells the destructor that its three
// stored function pointers can be called. The same context must be current at construction and
// destruction.
template <typename Proc>
Proc Fetch(const char* name)
{
    return reinterpret_cast<Proc>(GetGlProcAddress(name));
}

}  // namespace

OffscreenTarget::OffscreenTarget(int width, int height, GLenum depthFormat)
{
    if (!IsGlExtensionSupported("GL_EXT_framebuffer_object"))
        return;
    const auto genFramebuffers = Fetch<PFNGLGENFRAMEBUFFERSEXTPROC>("glGenFramebuffersEXT");
    const auto genRenderbuffers = Fetch<PFNGLGENRENDERBUFFERSEXTPROC>("glGenRenderbuffersEXT");
    const auto bindRenderbuffer = Fetch<PFNGLBINDRENDERBUFFEREXTPROC>("glBindRenderbufferEXT");
    const auto storage = Fetch<PFNGLRENDERBUFFERSTORAGEEXTPROC>("glRenderbufferStorageEXT");
    const auto attach = Fetch<PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC>("glFramebufferRenderbufferEXT");
    const auto status = Fetch<PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC>("glCheckFramebufferStatusEXT");
    bindFramebuffer = Fetch<PFNGLBINDFRAMEBUFFEREXTPROC>("glBindFramebufferEXT");
    deleteFramebuffers = Fetch<PFNGLDELETEFRAMEBUFFERSEXTPROC>("glDeleteFramebuffersEXT");
    deleteRenderbuffers = Fetch<PFNGLDELETERENDERBUFFERSEXTPROC>("glDeleteRenderbuffersEXT");
    // Returning here leaves framebuffer at 0 and complete false, so Ok() is false and the
    // destructor does nothing.
    if (!genFramebuffers || !genRenderbuffers || !bindRenderbuffer || !storage || !attach ||
        !status || !bindFramebuffer || !deleteFramebuffers || !deleteRenderbuffers)
        return;
    genFramebuffers(1, &framebuffer);
    bindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer);
    genRenderbuffers(2, renderbuffers);
    // The storage call acts on whichever renderbuffer is bound, so the colour buffer is finished
    // before the depth buffer is bound.
    bindRenderbuffer(GL_RENDERBUFFER_EXT, renderbuffers[0]);
    storage(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
    attach(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, renderbuffers[0]);
    bindRenderbuffer(GL_RENDERBUFFER_EXT, renderbuffers[1]);
    storage(GL_RENDERBUFFER_EXT, depthFormat, width, height);
    attach(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, renderbuffers[1]);
    // Asked after both attachments are in place, because completeness depends on the combination,
    // including the depth format the caller chose.
    complete = status(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    glViewport(0, 0, width, height);
}

OffscreenTarget::~OffscreenTarget()
{
    if (!framebuffer)
        return;
    // Drawing goes back to the window before the target is deleted.
    bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    deleteFramebuffers(1, &framebuffer);
    deleteRenderbuffers(2, renderbuffers);
}
