// The shells' coverage ramp on a multisampled frame, made in the texture environment: the
// colour is modulated as before, and alpha becomes CoverageSlope * (texture alpha - threshold),
// clamped to [0, 1] by the combiner.
#include "scene/ShellCoverage.h"

#include <GL/gl.h>

#include "context/RenderContext.h"

bool ShellCoverageOn = false;

namespace {

void SetCoverageRamp(float threshold)
{
    const GLfloat constant[4] = {0.0f, 0.0f, 0.0f, threshold};
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_SUBTRACT);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_CONSTANT);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, CoverageSlope);
}

// Alpha as the modulate environment gives it: texture alpha times the colour's alpha.
void SetModulatedAlpha()
{
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_PRIMARY_COLOR);
    glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
}

}  // namespace

void ShellCoverageInit() { ShellCoverageOn = FrameSamples > 1; }

void ShellCoverageShutdown() { ShellCoverageOn = false; }

void ShellCoverageBegin()
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
}

void ShellCoverageShell(float threshold, bool innermost, bool blended)
{
    if (innermost || blended) {
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        SetModulatedAlpha();
        glAlphaFunc(GL_GEQUAL, threshold);
        return;
    }
    SetCoverageRamp(threshold);
    glAlphaFunc(GL_GREATER, 0.0f);  // below the threshold: no coverage, nothing to write
    glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

void ShellCoverageEnd()
{
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    SetModulatedAlpha();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}
