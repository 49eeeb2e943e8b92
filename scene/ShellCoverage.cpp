// Per-sample shading of the shells, or coverage textures through alpha-to-coverage where the
// driver cannot shade each sample. The two are not combined: on the software driver,
// alpha-to-coverage under per-sample shading drops most of the covered samples.
#include "scene/ShellCoverage.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "glext/Extensions.h"
#include "scene/CoverageTextures.h"
#include "scene/SceneState.h"
#include "window/MultisampleFrame.h"

bool ShellCoverageOn = false;
bool ShellCoveragePerSample = false;

namespace {

bool coverageTextures = false;  // made for the path without per-sample shading

}  // namespace

void ShellCoverageInit()
{
    ShellCoverageShutdown();
    ShellCoverageOn = MultisampleFrameSamples() > 1;
    if (!ShellCoverageOn)
        return;
    ShellCoveragePerSample = OwnFlags.GL_ARB_sample_shading && glext::glMinSampleShadingARB;
    if (!ShellCoveragePerSample)
        coverageTextures = CoverageTexturesInit(FurTexture);
}

void ShellCoverageDropTextures()
{
    if (coverageTextures)
        CoverageTexturesRelease();
    coverageTextures = false;
}

void ShellCoverageShutdown()
{
    ShellCoverageDropTextures();
    ShellCoveragePerSample = false;
    ShellCoverageOn = false;
}

void ShellCoverageBegin()
{
    if (ShellCoveragePerSample) {
        glEnable(GL_SAMPLE_SHADING_ARB);
        glext::glMinSampleShadingARB(1.0f);  // every sample
    }
}

void ShellCoverageShell(float threshold, bool blended)
{
    if (blended || !coverageTextures) {
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glBindTexture(GL_TEXTURE_2D, FurTexture);
        glAlphaFunc(GL_GEQUAL, threshold);
        return;
    }
    BindCoverageTexture(threshold);
    glAlphaFunc(GL_GREATER, 0.0f);  // no coverage: nothing to write
    glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

void ShellCoverageEnd()
{
    if (ShellCoveragePerSample)
        glDisable(GL_SAMPLE_SHADING_ARB);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glBindTexture(GL_TEXTURE_2D, FurTexture);
}
