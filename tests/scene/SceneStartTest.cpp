// Start values and program reloads: the command line's start values land on the model shown
// first and nowhere else; a reload puts a freshly compiled program in the model's place,
// with its compilation line, and a file that cannot be read leaves the program in use.
#include <cstdio>
#include <memory>
#include <string>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "context/RenderContext.h"
#include "glext/Extensions.h"
#include "overlay/Overlay.h"
#include "scene/FurScene.h"
#include "scene/SceneStart.h"
#include "tests/support/GlTestContext.h"

namespace {

// A copy of the run folder's data files, the working directory while the scene is set up.
class SceneStartTest : public RenderContextTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(DemoRunDir().empty()) << "FUR_RUN_DIR is not set";
        for (const char* file : {"p1.vsh", "p2.vsh", "grass2.tga"})
            data.Write(file, ReadWholeFile(DemoRunDir() + "/" + file));
        RenderContextTest::SetUp();
        if (HasFatalFailure())
            return;
        inData = std::make_unique<WorkingDirectory>(data.Path());
        ASSERT_TRUE(inData->Ok());
        LogLines.clear();
        ASSERT_TRUE(SceneInit());
    }
    void TearDown() override
    {
        SceneShutdown();
        RenderContextTest::TearDown();
        inData.reset();
    }
    TempDir data;
    std::unique_ptr<WorkingDirectory> inData;
};

TEST_F(SceneStartTest, StartValuesGoToTheModelShownFirstOnly)
{
    SceneApplyStartValues(SceneStartValues{});
    EXPECT_EQ(CurrentModel, 1) << "no values: the terrain, as SceneInit left it";
    EXPECT_EQ(FurModels[1].layerCount, 30u);
    EXPECT_EQ(FurModels[1].furHeight, 0.5f);

    SceneStartValues values;
    values.model = 0;
    values.layerCount = 12u;
    values.furHeight = 0.25f;
    values.furSize = -2.0f;
    SceneApplyStartValues(values);
    EXPECT_EQ(CurrentModel, 0);
    EXPECT_EQ(FurModels[0].layerCount, 12u);
    EXPECT_EQ(FurModels[0].furHeight, 0.25f);
    EXPECT_EQ(FurModels[0].furSize, -2.0f);
    EXPECT_EQ(FurModels[1].layerCount, 30u) << "the terrain keeps its own values";
    EXPECT_EQ(FurModels[1].furHeight, 0.5f);
    EXPECT_EQ(FurModels[1].furSize, 0.5f);

    SceneStartValues zeroLayers;
    zeroLayers.layerCount = 0u;
    SceneApplyStartValues(zeroLayers);
    EXPECT_EQ(FurModels[0].layerCount, 12u) << "a layer count below 1 is never set";
}

TEST_F(SceneStartTest, ReloadReplacesTheProgramWithItsCompilationLine)
{
    ASSERT_EQ(LogLines.size(), 2u);
    const unsigned old = TerrainProgram;
    const unsigned torus = SurfaceProgram;
    ASSERT_NE(old, 0u);
    ASSERT_TRUE(SceneReloadProgram("p2.vsh"));
    EXPECT_NE(TerrainProgram, 0u);
    EXPECT_NE(TerrainProgram, old);
    EXPECT_FALSE(glext::glIsProgramARB(old)) << "the old program is deleted";
    EXPECT_TRUE(glext::glIsProgramARB(TerrainProgram));
    EXPECT_EQ(SurfaceProgram, torus) << "the torus keeps its program";
    ASSERT_EQ(LogLines.size(), 3u);
    EXPECT_EQ(LogLines[2].text, "compilation result: , pos: -1, ()");

    // Gone for a moment (an editor between writing and renaming): the program in use stays.
    const unsigned current = TerrainProgram;
    ASSERT_EQ(std::remove("p2.vsh"), 0);
    EXPECT_TRUE(SceneReloadProgram("p2.vsh"));
    EXPECT_EQ(TerrainProgram, current);
    EXPECT_TRUE(glext::glIsProgramARB(current));
    EXPECT_EQ(LogLines.size(), 3u) << "nothing compiled, nothing written";

    EXPECT_FALSE(SceneReloadProgram("grass2.tga")) << "not a program of the scene";
    EXPECT_EQ(LogLines.size(), 3u);
}

}  // namespace
