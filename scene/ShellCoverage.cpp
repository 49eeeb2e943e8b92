// The shells on a multisampled frame: one coverage texture a threshold, alpha-to-coverage,
// and an alpha test that only drops fragments which cover nothing.
#include "scene/ShellCoverage.h"

#include <GL/gl.h>

#include "context/CoverageTextures.h"
#include "context/RenderContext.h"
#include "scene/FurScene.h"

bool ShellCoverageOn = false;

namespace {

// The colour modulated as by the modulate environment; alpha is the coverage less the offset.
void SetCoverageEnvironment()
{
    const GLfloat constant[4] = {0.0f, 0.0f, 0.0f, CoverageAlphaOffset};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_SUBTRACT);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
}

}  // namespace

void ShellCoverageInit()
{
    ShellCoverageOn = FrameSamples > 1 && CoverageTexturesInit(FurTexture);
}

void ShellCoverageShutdown()
{
    if (ShellCoverageOn)
        CoverageTexturesRelease();
    ShellCoverageOn = false;
}

void ShellCoverageShell(float threshold, bool blended)
{
    if (blended) {
        // Blending reads the fur texture's own alpha, as without multisampling.
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, FurTexture);
        glAlphaFunc(GL_GEQUAL, threshold);
        return;
    }
    BindCoverageTexture(threshold);
    SetCoverageEnvironment();
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

void ShellCoverageEnd()
{
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, FurTexture);
}
