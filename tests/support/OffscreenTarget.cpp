// The off-screen framebuffer of the tests.
#include "tests/support/OffscreenTarget.h"

#include "glext/Extensions.h"

OffscreenTarget::OffscreenTarget(int width, int height, GLenum depthFormat)
{
    // Leaving here keeps `framebuffer` 0 and `complete` false, so Ok() fails and the destructor
    // makes no call to entry points that weren't loaded.
    if (!OwnGroupLoaded(OwnFlags.GL_VERSION_3_0))
        return;
    glext::glGenFramebuffers(1, &framebuffer);
    glext::glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Index 0 holds the colour buffer, index 1 the depth buffer.
    glext::glGenRenderbuffers(2, renderbuffers);
    glext::glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glext::glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glext::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                     renderbuffers[0]);
    glext::glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glext::glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
    glext::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                     renderbuffers[1]);
    // Completeness is asked after both attachments are in place; a depth format the driver can't
    // combine with the colour buffer shows up here.
    complete = glext::glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, width, height);
}

OffscreenTarget::~OffscreenTarget()
{
    if (!framebuffer)
        return;
    // The window's framebuffer is bound first, so later drawing has a target that still exists.
    glext::glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glext::glDeleteFramebuffers(1, &framebuffer);
    glext::glDeleteRenderbuffers(2, renderbuffers);
}
