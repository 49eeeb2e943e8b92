// Start values and program reloads: the command line's start values land on the model shown
// first and nowhere else; a reload puts a freshly compiled program in the model's place,
// with its compilation line, while a text that fails to compile and a file that cannot be read
// leave the program in use; each program's reload line takes the place of its last one.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "glext/Extensions.h"
#include "math/Camera.h"
#include "overlay/Overlay.h"
#include "scene/CoverageTextures.h"
#include "scene/FurScene.h"
#include "scene/ProgramReload.h"
#include "scene/SceneStart.h"
#include "scene/ShellCoverage.h"
#include "tests/support/GlTestContext.h"
#include "window/MultisampleFrame.h"
#include "window/RenderContext.h"

namespace {

// A copy of the run folder's data files, the working directory while the scene is set up.
class SceneStartTest : public RenderContextTest {
protected:
    void SetUp() override
    {
        // ASSERT_* returns from SetUp alone; the test body is then skipped, but TearDown still
        // runs, so it has to cope with a scene that was never set up.
        ASSERT_FALSE(DemoRunDir().empty()) << "FUR_RUN_DIR is not set";
        // fur.tga and blades.tga stay out of the copy, so a test starts without the fitted strands
        // and writes the two files itself when it wants them.
        for (const char* file : {"p1.vsh", "p2.vsh", "grass2.tga"})
            data.Write(file, ReadWholeFile(DemoRunDir() + "/" + file));
        RenderContextTest::SetUp();
        // A fatal failure inside the base SetUp returns from that function only; without this
        // check the scene would be set up without a usable context.
        if (HasFatalFailure())
            return;
        // From here on relative names such as "p2.vsh" mean the copies in the temporary folder, so
        // tests can overwrite or delete them without touching the run folder.
        inData = std::make_unique<WorkingDirectory>(data.Path());
        ASSERT_TRUE(inData->Ok());
        // Emptied before SceneInit so that the lines it adds are at index 0 and 1; the reload
        // tests count on their own first line being LogLines[2].
        LogLines.clear();
        ASSERT_TRUE(SceneInit());
    }
    void TearDown() override
    {
        // The scene goes first, while the context that owns its textures and programs still
        // exists.
        SceneShutdown();
        RenderContextTest::TearDown();
        // Let go of before the temporary folder is removed; the declaration order below gives the
        // same order on destruction, as members are destroyed in reverse.
        inData.reset();
    }
    TempDir data;
    std::unique_ptr<WorkingDirectory> inData;
};

// --msaa reaches the frame through the look alone: the scene makes the multisampled frame it
// asks for and draws its shells on it, or says why not and keeps to the window's buffer.
TEST_F(SceneStartTest, TheLooksSamplesMakeTheFrameOrSayWhyNot)
{
    SceneApplyStartValues(SceneStartValues{});
    EXPECT_EQ(MultisampleFrameSamples(), 0) << "no frame unless asked for";
    EXPECT_FALSE(ShellCoveragePerSample || ShellCoverageSoft);

    SceneStartValues values;
    values.look.msaa = 4;
    testing::internal::CaptureStderr();
    SceneApplyStartValues(values);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(SceneLook.msaa, 4);
    // At least 4 and not exactly 4, because OpenGL may give a buffer more samples than were asked
    // for.
    EXPECT_GE(MultisampleFrameSamples(), 4);
    EXPECT_TRUE(ShellCoveragePerSample) << "the shells take the multisampled path";
    // The refused request below then starts without a frame, so the 0 at the end means that none
    // was made.
    MultisampleFrameRelease();

    // One more than the driver's own limit is refused on any machine: with a limit of 8 the
    // request is 9, and the line names both numbers.
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    values.look.msaa = most + 1;
    testing::internal::CaptureStderr();
    SceneApplyStartValues(values);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "furdemo: --msaa " + std::to_string(most + 1) + ": the driver draws at most " +
                  std::to_string(most) + " samples a pixel; drawing without multisampling\n");
    EXPECT_EQ(SceneLook.msaa, 0) << "the look keeps only what it got";
    EXPECT_EQ(MultisampleFrameSamples(), 0);
    EXPECT_FALSE(ShellCoveragePerSample || ShellCoverageSoft);
}

// Where the driver cannot shade each sample, --msaa gives way to soft edges with one line, and
// each fur texture, the fitted strands' too, gets coverage textures of its own.
TEST_F(SceneStartTest, WithoutPerSampleShadingEachFurTextureHasItsCoverageTextures)
{
    // Clearing the loaded extension flag sends the scene down the soft-edge path even on a driver
    // that can shade each sample. The flag is program-wide, so the end of the test loads the
    // extensions again.
    OwnFlags.GL_ARB_sample_shading = 0;
    const std::string line =
        "furdemo: --msaa 4: the driver cannot shade each sample; drawing "
        "soft strand edges without multisampling\n";
    SceneStartValues values;
    values.look.msaa = 4;
    testing::internal::CaptureStderr();
    SceneApplyStartValues(values);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    ASSERT_TRUE(ShellCoverageSoft);
    EXPECT_FALSE(ShellCoveragePerSample);
    EXPECT_EQ(MultisampleFrameSamples(), 0) << "the multisampled frame is given up";
    // The call also leaves the coverage texture bound, which the width query below relies on: it
    // reads level 0 of whatever is bound to GL_TEXTURE_2D.
    const unsigned shared = BindCoverageTexture(FurTexture, 0.5f);
    EXPECT_NE(shared, 0u) << "the shared texture's coverage textures";
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 512) << "the 256 x 256 grass at twice its size";

    for (const char* file : {"fur.tga", "blades.tga"})
        data.Write(file, ReadWholeFile(DemoRunDir() + "/" + file));
    values.look.fittedStrands = true;
    values.model = 0;  // the torus, whose fitted strands are 1024 x 1024
    // The look still asks for 4 samples, so applying it a second time falls back again and prints
    // the same line once more.
    testing::internal::CaptureStderr();
    SceneApplyStartValues(values);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    ASSERT_TRUE(SceneLook.fittedStrands) << "the fitted textures are in the data folder";
    EXPECT_TRUE(ShellCoverageSoft);
    const unsigned fitted = BindCoverageTexture(FurTexture, 0.5f);
    EXPECT_NE(fitted, 0u) << "made from the fitted texture";
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 1024) << "the torus's fur at its own size";
    // Back to the plain look first, then the extension flags are read anew, so that the next test
    // does not inherit the cleared one.
    SceneSetLook(FurLook{});
    ExtensionLoaderInit();
}

// The setters ignore a value out of range instead of clamping it, so after each bad call the
// earlier value must still be there.
TEST_F(SceneStartTest, SettersChangeWhatTheyNameAndNothingThatCannotBe)
{
    SceneShowModel(0);
    EXPECT_EQ(CurrentModel, 0);
    SceneShowModel(2);
    EXPECT_EQ(CurrentModel, 0) << "no third model";
    SceneShowModel(1);
    EXPECT_EQ(CurrentModel, 1);

    SceneSetLayerCount(0, 12);
    EXPECT_EQ(FurModels[0].layerCount, 12u);
    EXPECT_EQ(FurModels[1].layerCount, 30u);
    // Two refusals checked together: a count of 0 for a valid model, and a valid count for model
    // index 2 when the indices end at 1.
    SceneSetLayerCount(1, 0);
    SceneSetLayerCount(2, 5);
    EXPECT_EQ(FurModels[1].layerCount, 30u) << "no shell count below 1, no third model";

    // The look asks for fins although nothing here has built them; SceneSetLook must drop the
    // request from SceneLook and not keep it for the next frame.
    FurLook fins;
    fins.fins = true;
    SceneSetLook(fins);
    EXPECT_FALSE(SceneLook.fins) << "fins that were never built are not drawn";
}

// Local parameter 1 of the terrain's program, where the bend's gravity goes.
std::vector<float> TerrainBend()
{
    // Local parameters are read from the program bound to the target, so the terrain's has to be
    // bound first. It stays bound afterwards, and the test below writes its marker values through
    // that binding.
    glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, TerrainProgram);
    std::vector<float> local(4);
    glext::glGetProgramLocalParameterfvARB(GL_VERTEX_PROGRAM_ARB, 1, local.data());
    return local;
}

// SceneSetLook has to compare the old look with the new one: bent to straight must write zeros,
// straight to straight must write nothing. Reading the parameter back from OpenGL shows both.
TEST_F(SceneStartTest, ALookThatStopsBendingClearsTheBendAndOneThatNeverBentTouchesNothing)
{
    SceneShowModel(1);
    FurLook bent;
    bent.gravity = 1.0f;
    SceneSetLook(bent);
    // The bend is looked for after a drawn frame, whereas the clearing further down is expected
    // from SceneSetLook alone, with no frame in between.
    SceneRender();
    EXPECT_NE(TerrainBend()[1], 0.0f) << "the frame bends the strands";
    SceneSetLook(FurLook{});
    EXPECT_EQ(TerrainBend(), std::vector<float>(4, 0.0f)) << "the next frames are not bent";

    // A marker that the scene would not write itself. Had SceneSetLook cleared the parameter
    // regardless, it would read 0 here; 7 shows that no call was made.
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 1, 7.0f, 7.0f, 7.0f, 7.0f);
    SceneSetLook(FurLook{});
    EXPECT_EQ(TerrainBend(), std::vector<float>(4, 7.0f)) << "nothing of the bend reached OpenGL";
}

// The same for the strand light's weights (local parameter 3), and a look without the fitted
// strands draws with the shared texture again once they are loaded.
TEST_F(SceneStartTest, ALookWithoutTheStrandLightOrFittedStrandsPutsThemBack)
{
    // Binds the terrain's program before reading, as TerrainBend does, and leaves it bound for the
    // marker written further down.
    auto weights = [] {
        glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, TerrainProgram);
        std::vector<float> local(4);
        glext::glGetProgramLocalParameterfvARB(GL_VERTEX_PROGRAM_ARB, 3, local.data());
        return local;
    };
    SceneShowModel(1);
    FurLook lit;
    lit.strandLight = true;
    SceneSetLook(lit);
    SceneRender();
    EXPECT_EQ(weights()[0], StrandHighlight) << "the frame lights the strands";
    SceneSetLook(FurLook{});
    EXPECT_EQ(weights(), std::vector<float>(4, 0.0f)) << "the next frames are not lit";
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 3, 7.0f, 7.0f, 7.0f, 7.0f);
    SceneSetLook(FurLook{});
    EXPECT_EQ(weights(), std::vector<float>(4, 7.0f)) << "nothing of the light reached OpenGL";

    for (const char* file : {"fur.tga", "blades.tga"})
        data.Write(file, ReadWholeFile(DemoRunDir() + "/" + file));
    const unsigned shared = FurTexture;
    // Loaded by hand because this test goes through SceneSetLook; in the tests that use
    // SceneApplyStartValues, that call does the loading.
    ASSERT_TRUE(LoadFittedStrands());
    FurLook fitted;
    fitted.fittedStrands = true;
    SceneSetLook(fitted);
    // FurTexture is compared after a drawn frame, both here and once the plain look is back.
    SceneRender();
    EXPECT_NE(FurTexture, shared);
    SceneSetLook(FurLook{});
    SceneRender();
    EXPECT_EQ(FurTexture, shared) << "without the look's fitted strands, the shared texture";
}

// Values that are not given leave the model as it was, and values that are given must not spill
// over to the other model. The numbers used are exact in binary, so EXPECT_EQ on floats is sound.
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
    // A negative size is stored as it stands, unlike a layer count below 1, which is turned down.
    values.furSize = -2.0f;
    SceneApplyStartValues(values);
    EXPECT_EQ(CurrentModel, 0);
    EXPECT_EQ(FurModels[0].layerCount, 12u);
    EXPECT_EQ(FurModels[0].furHeight, 0.25f);
    EXPECT_EQ(FurModels[0].furSize, -2.0f);
    EXPECT_EQ(FurModels[1].layerCount, 30u) << "the terrain keeps its own values";
    EXPECT_EQ(FurModels[1].furHeight, 0.5f);
    EXPECT_EQ(FurModels[1].furSize, 0.5f);

    // The torus is still shown from the call before, so its 12 layers are what a wrongly accepted
    // 0 would overwrite.
    SceneStartValues zeroLayers;
    zeroLayers.layerCount = 0u;
    SceneApplyStartValues(zeroLayers);
    EXPECT_EQ(FurModels[0].layerCount, 12u) << "a layer count below 1 is never set";
}

// --view moves the camera of the model shown first only; start leaves SceneInit's pose.
TEST_F(SceneStartTest, ViewGoesToTheModelShownFirst)
{
    // Kept as the reference for the whole test: the first check compares against it, and each case
    // below starts from it again.
    const Matrix4 initial = ViewMatrix;
    SceneApplyStartValues(SceneStartValues{});
    for (int k = 0; k < 16; ++k)
        ASSERT_EQ(ViewMatrix.m[k], initial.m[k]) << "start keeps the view, element " << k;

    // Only x, y and z of the expected pose are compared, so the zeros that end the first case's
    // pose stand for nothing, although the given view ends in 10.
    const struct {
        int model;
        StartView view;
        ViewPose expected;
    } cases[] = {
        {0, {StartView::Name::Given, {1.0f, -2.0f, 3.0f, 0.0f, 10.0f}}, {1.0f, -2.0f, 3.0f, 0, 0}},
        {0, {StartView::Name::Close, {}}, NamedViewPose(StartView::Name::Close, 0)},
        {1, {StartView::Name::Close, {}}, NamedViewPose(StartView::Name::Close, 1)},
        {1, {StartView::Name::Grazing, {}}, NamedViewPose(StartView::Name::Grazing, 1)},
    };
    for (const auto& c : cases) {
        ViewMatrix = initial;
        // Both stored poses are reset as well, since the case before changed one of them and would
        // otherwise spoil the check on the model not shown.
        FurModels[0].pose = FurModels[1].pose = GetCameraPose();
        SceneStartValues values;
        values.model = c.model;
        values.view = c.view;
        SceneApplyStartValues(values);
        // The camera pose is the inverse of the view matrix, and in OpenGL's column order elements
        // 12 to 14 are its translation, that is, the eye's position.
        const Matrix4 eye = GetCameraPose();
        EXPECT_NEAR(eye.m[12], c.expected.x, 1e-5f) << "model " << c.model;
        EXPECT_NEAR(eye.m[13], c.expected.y, 1e-5f) << "model " << c.model;
        EXPECT_NEAR(eye.m[14], c.expected.z, 1e-5f) << "model " << c.model;
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(FurModels[c.model].pose.m[k], eye.m[k]) << "the shown model keeps it";
            // 1 - c.model picks the other model: 0 gives 1 and 1 gives 0. A small tolerance is
            // allowed because the expected pose is inverted here separately.
            EXPECT_NEAR(FurModels[1 - c.model].pose.m[k], initial.Inverse().m[k], 1e-6f)
                << "the other model keeps the start pose";
        }
    }
    // The named poses differ between the models and between each other.
    const ViewPose a = NamedViewPose(StartView::Name::Close, 0);
    const ViewPose b = NamedViewPose(StartView::Name::Close, 1);
    const ViewPose g = NamedViewPose(StartView::Name::Grazing, 0);
    // If these poses were equal, the cases above would pass even with the wrong model's or the
    // wrong name's pose applied.
    EXPECT_TRUE(a.y != b.y || a.z != b.z);
    EXPECT_TRUE(a.y != g.y || a.z != g.z);
}

// Fitted strands: each model's own texture takes the shared one's place while it is shown;
// without the files both models keep the shared texture.
TEST_F(SceneStartTest, FittedStrandsTakeTheSharedTexturesPlace)
{
    // The shared texture's name is noted before any fitted one is loaded, as FurTexture itself is
    // what changes.
    const unsigned shared = FurTexture;
    SceneStartValues values;
    values.look.fittedStrands = true;
    SceneApplyStartValues(values);
    EXPECT_FALSE(SceneLook.fittedStrands) << "no fur.tga or blades.tga in the data folder";
    EXPECT_EQ(FurTexture, shared);

    for (const char* file : {"fur.tga", "blades.tga"})
        data.Write(file, ReadWholeFile(DemoRunDir() + "/" + file));
    unsigned textures[2] = {0, 0};
    // Starts with the terrain, the model already shown, and then goes to the torus, so the second
    // round replaces one fitted texture by another.
    for (int model : {1, 0}) {
        values.model = model;
        SceneApplyStartValues(values);
        ASSERT_TRUE(SceneLook.fittedStrands);
        textures[model] = FurTexture;
        EXPECT_NE(FurTexture, shared) << "model " << model;
        // FurTexture must also be the bound texture; the width query that follows reads the bound
        // one, and would otherwise measure something else.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(unsigned(bound), FurTexture) << "model " << model;
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(width, model == 0 ? 1024 : 512) << "fur on the torus, blades on the terrain";
    }
    EXPECT_NE(textures[0], textures[1]);
}

TEST_F(SceneStartTest, ReloadReplacesTheProgramWithItsCompilationLine)
{
    ASSERT_EQ(LogLines.size(), 2u);
    // Both names are noted first. The new name can differ from the old for certain only if the new
    // program is created before the old one is deleted, as OpenGL may hand out a freed name again.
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
    // OpenGL reports error position -1 for a program that loaded, and the empty places are the
    // driver's error text, which is empty on success.
    EXPECT_EQ(LogLines[2].text, "compilation result: , pos: -1, ()");

    // Gone for a moment (an editor between writing and renaming): the program in use stays,
    // and both the reload line and standard error say so.
    const unsigned current = TerrainProgram;
    ASSERT_EQ(std::remove("p2.vsh"), 0);
    testing::internal::CaptureStderr();
    // True although nothing was loaded: the result tells whether the name is one of the scene's
    // programs, not whether the reload worked. The image name further down gives false and adds no
    // line.
    EXPECT_TRUE(SceneReloadProgram("p2.vsh"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "furdemo: p2.vsh: cannot open it: No such file or directory; the previous program "
              "stays\n");
    EXPECT_EQ(TerrainProgram, current);
    EXPECT_TRUE(glext::glIsProgramARB(current));
    ASSERT_EQ(LogLines.size(), 3u) << "the reload line is replaced, not added";
    EXPECT_EQ(LogLines[2].text,
              "p2.vsh not reloaded: cannot open it: No such file or directory; the previous "
              "program stays");

    EXPECT_FALSE(SceneReloadProgram("grass2.tga")) << "not a program of the scene";
    EXPECT_EQ(LogLines.size(), 3u);
}

TEST_F(SceneStartTest, AFailedReloadKeepsTheLastProgramThatCompiled)
{
    const unsigned good = TerrainProgram;
    ASSERT_TRUE(glext::glIsProgramARB(good));
    // ARB vertex programs have no attribute called vertex.bogus, so the driver must reject this
    // text although its header and END are right.
    data.Write("p2.vsh", "!!ARBvp1.0\nMOV result.position, vertex.bogus;\nEND\n");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(SceneReloadProgram("p2.vsh"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "")
        << "a driver's verdict goes to the overlay";
    EXPECT_EQ(TerrainProgram, good) << "the program that compiled stays the terrain's";
    EXPECT_TRUE(glext::glIsProgramARB(good));
    // Trying the new text means binding another program, so the kept one has to be bound again
    // afterwards or the terrain would be drawn with the failed one.
    GLint bound = 0;
    glext::glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
    EXPECT_EQ(GLuint(bound), good) << "and stays bound";
    ASSERT_EQ(LogLines.size(), 3u);
    // The driver words its error as it likes, so only the start, the end and the absence of the
    // success position are checked.
    const std::string& line = LogLines[2].text;
    EXPECT_EQ(line.rfind("compilation result: ", 0), 0u) << line;
    EXPECT_EQ(line.find("pos: -1"), std::string::npos) << "the driver's error is shown: " << line;
    const std::string tail = "; the new text failed, the previous program stays";
    // Checked first because the subtraction below is unsigned and would wrap round for a line
    // shorter than the tail.
    ASSERT_GE(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;

    // The good text again: its program replaces the one kept.
    data.Write("p2.vsh", ReadWholeFile(DemoRunDir() + "/p2.vsh"));
    ASSERT_TRUE(SceneReloadProgram("p2.vsh"));
    EXPECT_NE(TerrainProgram, good);
    EXPECT_FALSE(glext::glIsProgramARB(good));
    EXPECT_EQ(LogLines[2].text, "compilation result: , pos: -1, ()");
}

// A long session of saving must not fill the overlay, so a program's new line overwrites its own
// earlier one even when the other program was reloaded in between.
TEST_F(SceneStartTest, EachProgramKeepsOneReloadLine)
{
    // Copies of the texts, not references, so that later changes to LogLines cannot alter what is
    // compared.
    const std::vector<std::string> start = {LogLines[0].text, LogLines[1].text};
    for (int save = 0; save < 12; ++save) {
        // Saves 0, 3, 6 and 9 reload p1.vsh and the other eight p2.vsh. The count goes from 2 to 3
        // and then to 4 in the first two rounds and stays there; appending each time would end at
        // 14.
        ASSERT_TRUE(SceneReloadProgram(save % 3 == 0 ? "p1.vsh" : "p2.vsh"));
        ASSERT_LE(LogLines.size(), 4u) << "after " << save + 1 << " reloads";
    }
    ASSERT_EQ(LogLines.size(), 4u) << "the start lines and one reload line per program";
    EXPECT_EQ(LogLines[0].text, start[0]) << "the start lines stay";
    EXPECT_EQ(LogLines[1].text, start[1]);
}

}  // namespace
