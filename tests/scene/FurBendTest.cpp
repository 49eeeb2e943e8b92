// Gravity and wind as the scene hands them to the shell programs: nothing at all while
// neither is set, the lean and 1 / H when they are, and a wind phase that moves with the
// frame time.

#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include "glext/Extensions.h"
#include "scene/FurLook.h"
#include "scene/FurScene.h"
#include "tests/support/GlObjects.h"
#include "tests/support/GlTestContext.h"

namespace {

// A tiny vertex program serves as a probe: the scene code writes its local parameters, and the
// tests read them back and compare them with values worked out from gravity, wind and fur height.
// Nothing is drawn, so the numbers are checked directly. The inputs are the globals SceneLook and
// WindPhase, which outlive a test, so teardown puts both back to their defaults.
class FurBendTest : public ArbGlTest {
protected:
    void SetUp() override
    {
        ArbGlTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked here before the program is loaded.
        if (HasFatalFailure())
            return;
        const char* text = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";
        ASSERT_TRUE(program.Load(text)) << program.Error();
    }
    void TearDown() override
    {
        SceneLook = FurLook{};
        WindPhase = 0.0f;
        program.Release();
        GlTest::TearDown();
    }
    // Reads from whichever vertex program is bound at the time, so the probe must be bound before
    // the call.
    void Local(int index, float out[4])
    {
        glext::glGetProgramLocalParameterfvARB(GL_VERTEX_PROGRAM_ARB, GLuint(index), out);
    }
    ArbProgram program;
};

TEST_F(FurBendTest, NothingReachesTheProgramWithoutGravityOrWind)
{
    // Local parameters start at zero, so a stray write of zeros would go unnoticed; 7 makes any
    // write show.
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 1, 7, 7, 7, 7);
    FurModel m{};
    m.furHeight = 0.5f;
    SceneLook = FurLook{};
    SetBendParameters(m);
    float local[4];
    Local(1, local);
    EXPECT_EQ(local[0], 7.0f) << "parameter 1 untouched";
    EXPECT_EQ(local[3], 7.0f);
}

TEST_F(FurBendTest, LeanAndInverseHeightWhenBent)
{
    FurModel m{};
    m.furHeight = 0.5f;
    SceneLook.gravity = 2.0f;
    SceneLook.wind = 3.0f;
    WindPhase = 0.25f;
    SetBendParameters(m);
    float gravity[4], wind[4];
    Local(1, gravity);
    Local(2, wind);
    EXPECT_EQ(gravity[0], 0.0f);
    EXPECT_EQ(gravity[1], -2.0f) << "gravity pulls down, along -y";
    EXPECT_EQ(gravity[2], 0.0f);
    EXPECT_EQ(gravity[3], 2.0f) << "1 / H";
    EXPECT_FLOAT_EQ(wind[0], 3.0f * WindDirection[0]);
    EXPECT_FLOAT_EQ(wind[2], 3.0f * WindDirection[2]);
    EXPECT_EQ(wind[3], 0.25f) << "the phase";

    // Here 1 / H would divide by zero, so the fourth component must come out as 0, where H = 0.5
    // gave 2.
    m.furHeight = 0.0f;
    SetBendParameters(m);
    Local(1, gravity);
    EXPECT_EQ(gravity[3], 0.0f) << "without fur the gate stays closed";
}

TEST_F(FurBendTest, ClearingPutsTheShellProgramsBackUnbent)
{
    FurModel m{};
    m.furHeight = 0.5f;
    SceneLook.gravity = 2.0f;
    SceneLook.wind = 3.0f;
    SetBendParameters(m);
    SurfaceProgram = program.Name();  // the probe stands in for the torus's program
    ClearBendParameters();
    SurfaceProgram = 0;
    // Clearing may leave another program bound, and Local reads only the bound one.
    glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, program.Name());
    for (int index : {1, 2}) {
        float local[4];
        Local(index, local);
        for (float v : local)
            EXPECT_EQ(v, 0.0f) << "parameter " << index;
    }
}

TEST_F(FurBendTest, WindPhaseMovesWithTheFrameTime)
{
    SceneLook.wind = 1.0f;
    WindPhase = 0.0f;
    AdvanceWind(0.5f);
    EXPECT_FLOAT_EQ(WindPhase, 0.5f * WindCycles);
    AdvanceWind(0.0f);
    EXPECT_FLOAT_EQ(WindPhase, 0.5f * WindCycles) << "no time, no sway";
    // This step adds exactly one cycle, so the phase passes 1 and wraps back to where it was, up
    // to rounding.
    AdvanceWind(1.0f / WindCycles);
    EXPECT_NEAR(WindPhase, 0.5f * WindCycles, 1e-6f) << "a whole cycle later, in [0, 1)";
    SceneLook.wind = 0.0f;
    AdvanceWind(1.0f);
    EXPECT_NEAR(WindPhase, 0.5f * WindCycles, 1e-6f) << "no wind, no clock";
}

}  // namespace
