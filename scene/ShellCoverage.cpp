// Per-sample shading of the shells, or coverage textures blended a shell over the ones below
// for soft edges.
#include "scene/ShellCoverage.h"

#include <cstdio>

#include <GL/gl.h>
#include <GL/glext.h>

#include "glext/Extensions.h"
#include "scene/CoverageTextures.h"
#include "scene/FurLook.h"
#include "scene/SceneState.h"
#include "window/MultisampleFrame.h"

bool ShellCoverageOn = false;
bool ShellCoveragePerSample = false;
bool ShellCoverageSoft = false;

namespace {
bool softUnits = false;  // the shells being drawn have soft edges
}  // namespace

void ShellCoverageInit()
{
    ShellCoveragePerSample = false;
    ShellCoverageSoft = false;
    // The look's samples, on a frame made with them.
    const int samples = MultisampleFrameSamples();
    if (samples > 1 && SceneLook.msaa > 0) {
        ShellCoveragePerSample = OwnFlags.GL_ARB_sample_shading && glext::glMinSampleShadingARB;
        if (!ShellCoveragePerSample) {
            std::fprintf(stderr,
                         "furdemo: --msaa %d: the driver cannot shade each sample; drawing soft "
                         "strand edges without multisampling\n",
                         SceneLook.msaa);
            MultisampleFrameRelease();
            SceneLook.msaa = 0;
            SceneLook.softEdges = true;
        }
    }
    ShellCoverageSoft = !ShellCoveragePerSample && SceneLook.softEdges;
    ShellCoverageOn = ShellCoveragePerSample || ShellCoverageSoft;
}

void ShellCoverageDropTextures() { CoverageTexturesRelease(); }

void ShellCoverageShutdown()
{
    ShellCoverageDropTextures();
    ShellCoveragePerSample = false;
    ShellCoverageSoft = false;
    ShellCoverageOn = false;
}

void ShellCoverageBegin(float lodBias)
{
    if (ShellCoveragePerSample) {
        glEnable(GL_SAMPLE_SHADING_ARB);
        glext::glMinSampleShadingARB(1.0f);  // every sample
    }
    if (ShellCoverageSoft) {
        // Innermost first, each shell over what lies below: the coverage texture's colour
        // comes premultiplied by its share, the vertex program's alpha says how much of what
        // lies below that share hides.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glAlphaFunc(GL_GREATER, 0.0f);  // no coverage: no colour and no depth
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, lodBias);
        softUnits = true;
    }
}

void ShellCoverageShell(unsigned furTexture, float threshold)
{
    if (softUnits && BindCoverageTexture(furTexture, threshold))
        return;
    glBindTexture(GL_TEXTURE_2D, furTexture);
    glAlphaFunc(GL_GEQUAL, threshold);
}

void ShellCoverageLayer(bool above, float crossing, float greyBelow)
{
    if (!softUnits)
        return;
    if (above)
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 4, crossing, greyBelow,
                                            1.0f / 256.0f, 1.0f);
    else
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 4, 0, 0, 0, 0);
}

void ShellCoverageEnd(unsigned furTexture)
{
    if (ShellCoveragePerSample)
        glDisable(GL_SAMPLE_SHADING_ARB);
    if (softUnits) {
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 4, 0, 0, 0, 0);
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, 0.0f);
        softUnits = false;
    }
    if (ShellCoverageSoft) {
        // The blending of the F key as SceneInit set it.
        glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
        if (!BlendLayers)
            glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, furTexture);
    }
}
