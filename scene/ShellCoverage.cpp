// Per-sample shading of the shells, or coverage textures blended a shell over the ones below
// for soft edges.
#include "scene/ShellCoverage.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <GL/gl.h>
#include <GL/glext.h>

#include "glext/Extensions.h"
#include "scene/CoverageTextures.h"
#include "scene/FurLook.h"
#include "scene/SceneState.h"
#include "scene/VertexProgram.h"
#include "window/MultisampleFrame.h"

bool ShellCoveragePerSample = false;
bool ShellCoverageSoft = false;

namespace {

bool softShells = false;  // the shells being drawn have soft edges

// Filled slabs: a shell stands for the fur up to the next one. Where the view ray crosses n
// strands' widths between the two (texture coordinate 1, times the fill of local parameter 0;
// at least one counted and at most its y, see SteepestSlant), the shell's covered share c
// becomes 1 - (1 - c)^n, the share n independent looks at it would cover, and its
// premultiplied colour grows with it.
const char FilledSlabsText[] = R"fp(!!ARBfp1.0
PARAM one = { 1.0, 1.0, 0.00390625, 0.0 };
PARAM strength = program.local[0];
TEMP c, fill;
TEX c, fragment.texcoord[0], texture[0], 2D;
MUL fill.x, fragment.texcoord[1].x, strength.x;
MAX fill.x, fill.x, one.x;
MIN fill.x, fill.x, strength.y;
SUB fill.y, one.x, c.w;
POW fill.y, fill.y, fill.x;
SUB fill.y, one.x, fill.y;
MAX fill.z, c.w, one.z;
RCP fill.z, fill.z;
MUL fill.z, fill.z, fill.y;
MUL c, c, fill.z;
MUL result.color, c, fragment.color;
END
)fp";
GLuint filledSlabsProgram = 0;
bool filledSlabs = false;  // the shells being drawn fill their slabs
float slabFill = 0.0f;     // and count this share of the strands crossed

// The steepest slant a filled slab counts the strands crossed for, as the tangent of the view
// ray's angle to the strand (about 73 degrees). On a curved surface a ray that grazes a shell
// leaves the coat after a few strands, where its slant alone would count without bound and
// turn the silhouettes opaque; measured, the same bound suits both models at any shell count.
constexpr float SteepestSlant = 3.2f;

// The fragment program of filled slabs, made once; 0 when the driver cannot run it.
GLuint FilledSlabsProgram()
{
    if (filledSlabsProgram || !IsGlExtensionSupported("GL_ARB_fragment_program"))
        return filledSlabsProgram;
    std::string refusal;  // without the program, soft edges say so (ShellCoverageInit)
    filledSlabsProgram = CompileBuiltInProgram(GL_FRAGMENT_PROGRAM_ARB, FilledSlabsText, refusal);
    return filledSlabsProgram;
}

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
    filledSlabs = ShellCoverageSoft && SceneLook.filledSlabs && FilledSlabsProgram();
    if (ShellCoverageSoft && SceneLook.filledSlabs && !filledSlabs)
        std::fprintf(stderr,
                     "furdemo: --aa filled: the driver has no fragment programs; drawing "
                     "soft strand edges without filled slabs\n");
}

void ShellCoverageDropTextures() { CoverageTexturesRelease(); }

void ShellCoverageShutdown()
{
    ShellCoverageDropTextures();
    if (filledSlabsProgram)
        glext::glDeleteProgramsARB(1, &filledSlabsProgram);
    filledSlabsProgram = 0;
    filledSlabs = false;
    ShellCoveragePerSample = false;
    ShellCoverageSoft = false;
}

void ShellCoverageBegin(unsigned furTexture, const SoftEdgeTuning& tuning)
{
    if (ShellCoveragePerSample) {
        glEnable(GL_SAMPLE_SHADING_ARB);
        glext::glMinSampleShadingARB(1.0f);  // every sample
    }
    // A fur texture without coverage textures (its sides not powers of two) keeps the alpha
    // test.
    if (ShellCoverageSoft && BindCoverageTexture(furTexture, 0.0f)) {
        // Innermost first, each shell over what lies below: the coverage texture's colour
        // comes premultiplied by its share, the vertex program's alpha says how much of what
        // lies below that share hides.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glAlphaFunc(GL_GREATER, 0.0f);  // no coverage: no colour and no depth
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, tuning.lodBias);
        softShells = true;
        if (filledSlabs) {
            glext::glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, filledSlabsProgram);
            slabFill = tuning.fill;
            glEnable(GL_FRAGMENT_PROGRAM_ARB);
        }
    }
}

void ShellCoverageShell(unsigned furTexture, float threshold)
{
    if (softShells) {
        BindCoverageTexture(furTexture, threshold);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, furTexture);
    glAlphaFunc(GL_GEQUAL, threshold);
}

void ShellCoverageLayer(bool above, float crossing, float greyBelow)
{
    if (!softShells)
        return;
    if (above)
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 4, crossing, greyBelow,
                                            1.0f / 256.0f, 1.0f);
    else
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 4, 0, 0, 0, 0);
    if (filledSlabs) {
        glext::glProgramLocalParameter4fARB(GL_FRAGMENT_PROGRAM_ARB, 0, slabFill,
                                            std::max(1.0f, SteepestSlant * crossing), 0, 0);
    }
}

void ShellCoverageEnd(unsigned furTexture)
{
    if (ShellCoveragePerSample)
        glDisable(GL_SAMPLE_SHADING_ARB);
    if (softShells) {
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 4, 0, 0, 0, 0);
        glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, 0.0f);
        if (filledSlabs)
            glDisable(GL_FRAGMENT_PROGRAM_ARB);
        softShells = false;
    }
    if (ShellCoverageSoft) {
        // The blending of the F key as SceneInit set it.
        glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
        if (!BlendLayers)
            glDisable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, furTexture);
    }
}
