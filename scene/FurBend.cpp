// Gravity and wind: the lean the shell programs turn the strands by, handed over as program
// local parameters, and the wind's clock.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <limits>

#include "glext/Extensions.h"
#include "scene/FurLook.h"

namespace {

// The look and the wind's clock with their start values; the names of the header refer into it.
struct LookState {
    FurLook look;
    float windPhase = 0.0f;
};
LookState lookState;

}  // namespace

FurLook& SceneLook = lookState.look;
float& WindPhase = lookState.windPhase;

void ResetLookState() { lookState = {}; }

void SetBendParameters(const FurModel& m)
{
    if (SceneLook.gravity == 0.0f && SceneLook.wind == 0.0f)
        return;
    // The programs take the shell's share of the fur height as h / H; without fur nothing
    // bends, and 0 in w closes their gate. A height whose inverse is beyond the float range
    // (below about 2.9e-39 in size, subnormals) closes the gate too: the shells then stay on
    // the bare surface, as at height 0, where h times an infinite 1 / H would be NaN.
    const double inverse = m.furHeight != 0.0f ? 1.0 / double(m.furHeight) : 0.0;
    const float inverseHeight =
        std::abs(inverse) <= double(std::numeric_limits<float>::max()) ? float(inverse) : 0.0f;
    const float w = SceneLook.wind;
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 1, 0.0f, -SceneLook.gravity, 0.0f,
                                        inverseHeight);
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 2, w * WindDirection[0],
                                        w * WindDirection[1], w * WindDirection[2], WindPhase);
}

void SetStrandLightParameters()
{
    if (!SceneLook.strandLight)
        return;
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 3, StrandHighlight, StrandRim, 0.0f,
                                        0.0f);
}

void ClearStrandLightParameters()
{
    for (unsigned program : {SurfaceProgram, TerrainProgram}) {
        if (program == 0)
            continue;
        glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, program);
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 3, 0, 0, 0, 0);
    }
}

void ClearBendParameters()
{
    for (unsigned program : {SurfaceProgram, TerrainProgram}) {
        if (program == 0)
            continue;
        glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, program);
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 1, 0, 0, 0, 0);
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 2, 0, 0, 0, 0);
    }
}

void AdvanceWind(float seconds)
{
    if (SceneLook.wind == 0.0f)
        return;
    const double phase = double(WindPhase) + double(seconds) * double(WindCycles);
    WindPhase = float(phase - std::floor(phase));
}
