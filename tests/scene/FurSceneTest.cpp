// The fur scene in a real context: the state SceneInit leaves, the shells one frame draws (read
// back through feedback mode and an offscreen target with a probe program), every scene key
// through the held-key seam, the overlay lines of a frame, and what SceneShutdown releases.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include "app/MainLoop.h"
#include "app/WindowProc.h"
#include "glext/Extensions.h"
#include "math/Camera.h"
#include "overlay/Overlay.h"
#include "platform/Platform.h"
#include "scene/FurScene.h"
#include "scene/SceneHelp.h"
#include "tests/support/Feedback.h"
#include "tests/support/GlFeature.h"
#include "tests/support/GlObjects.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/OffscreenTarget.h"
#include "tests/support/RecordingFont.h"
#include "window/RenderContext.h"

namespace {

// One point per shell: its x follows the shell height in program.local[0] (scale and offset in
// env[0].xy, y in env[0].w), its colour is the vertex colour with the alpha scaled by env[0].z,
// and the shell height itself travels on as texture coordinate 0.
const char* const ProbeProgramText =
    "!!ARBvp1.0\n"
    "PARAM shell = program.local[0];\n"
    "PARAM place = program.env[0];\n"
    "PARAM zeroOne = { 0, 0, 0, 1 };\n"
    "TEMP p;\n"
    "MAD p.x, shell.x, place.x, place.y;\n"
    "MOV p.y, place.w;\n"
    "MOV p.zw, zeroOne;\n"
    "MOV result.position, p;\n"
    "MOV result.color.xyz, vertex.color;\n"
    "MUL result.color.w, vertex.color.w, place.z;\n"
    "MOV result.texcoord[0], shell;\n"
    "END\n";

constexpr double StartAngle = 0.5235988;  // the start view's tilt, 30 degrees

// The shell values as the scene defines them for shell i of n.
float Fraction(unsigned i, unsigned n) { return n < 2 ? 0.0f : float(double(i) / double(n - 1)); }
// Runs from 0.3 at f = 0 to 1.0 at f = 1; the middle of the range, f = 0.5, gives 0.65. The sum is
// done in double and rounded to float once at the end.
float Grey(float f) { return float(0.3 + 0.7 * double(f)); }
// The height of a shell above the mesh, from 0 at f = 0 to the full fur height at f = 1. With f =
// 0.5 and a height of 0.3 the result is 0.15. A negative fur height gives a negative lift.
float Lift(float f, float furHeight) { return float(double(f) * double(furHeight)); }

// Compares the 16 elements one by one against an absolute tolerance. The comparison is strict, so
// a tolerance of 0 still accepts equal matrices; the tests pass 0 where a matrix must not have
// been touched at all, and a small value where it went through an inversion or a rotation.
bool Near(const Matrix4& a, const Matrix4& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > tolerance)
            return false;
    return true;
}

// Formats a matrix for failure messages. The elements are stored column by column, so index 4 * c
// + r walks along a row and the text reads as the matrix is usually written, with the translation
// in the last column.
std::string Show(const Matrix4& a)
{
    std::string text;
    // Each cell is formatted with snprintf, so a value too long for the 32 bytes is cut short and
    // cannot overrun the buffer.
    char cell[32];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            std::snprintf(cell, sizeof cell, " %9.5f", double(a.m[4 * c + r]));
            text += cell;
        }
        text += "\n";
    }
    return text;
}

// Reads a matrix of the current context straight into the element array. GL returns it column by
// column, the same layout the other helpers here assume, with the translation in elements 12 to
// 14.
Matrix4 ReadMatrix(GLenum which)
{
    Matrix4 m;
    glGetFloatv(which, m.m);
    return m;
}

unsigned ProgramBinding()
{
    // Starts at -1 so that a query that writes nothing comes back as the largest unsigned value.
    // The tests compare with 0 and with real program names, and a failed query then matches
    // neither by accident.
    GLint bound = -1;
    glext::glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
    return unsigned(bound);
}

// The number of glDeleteProgramsARB calls while the spy is installed.
int deleteProgramCalls = 0;
// Stands in for the real entry point, so it has the same signature and calling convention. It
// counts calls and deletes nothing, which is why it should be installed just around the call under
// test.
void APIENTRY CountDeletePrograms(GLsizei, const GLuint*) { ++deleteProgramCalls; }

// The scene runs from the folder that holds its data files, in a full render context.
class FurSceneTest : public RunFolderTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, since the GL calls below need its context.
        RunFolderTest::SetUp();
        // A fatal failure in the base set-up only returns from that function. Without this check
        // the GL calls below would run after a set-up that did not finish.
        if (HasFatalFailure())
            return;
        // The scene's own calls are judged on a clean slate.
        while (glGetError() != GL_NO_ERROR) {
        }
        // Held keys and the frame duration are global state, so a value left by an earlier test
        // would change the first frame of this one.
        PlatformReleaseAllKeys();
        FrameSeconds = 0.0f;
        // The tests turn positions into pixels from ClientWidth and ClientHeight, which is right
        // only if the viewport covers exactly that area.
        glViewport(0, 0, ClientWidth, ClientHeight);
    }

    void TearDown() override
    {
        // Runs after each test of this fixture, including those that called SceneShutdown
        // themselves or whose SceneInit returned false, so SceneShutdown has to cope with a scene
        // that is already gone or was never set up. The base fixture is torn down last, because
        // the releases before it work on objects made in its set-up.
        PlatformReleaseAllKeys();
        SceneShutdown();
        probe.Release();
        pointList.Release();
        emptyMesh.Release();
        RunFolderTest::TearDown();
    }

    // One frame of the given duration with the keys held while it runs.
    static void Frame(float dt, const std::vector<int>& keys = {})
    {
        // The duration and the keys are inputs that SceneRender picks up from global state, so
        // both are in place before the call. All keys are let go afterwards; a key meant to stay
        // down over several frames must therefore be passed to each of them.
        FrameSeconds = dt;
        for (int key : keys)
            PlatformHoldKey(key, true);
        SceneRender();
        PlatformReleaseAllKeys();
    }

    // Puts the probe program in place of the model's own and a single point in place of its
    // mesh, so that every shell leaves exactly one vertex carrying its values.
    void UseProbe(int model)
    {
        // The program and the one-point list are made on first use and shared by later calls, so a
        // test may put the probe on both models.
        if (!probe.Name()) {
            // ASSERT_TRUE leaves only this helper, not the test that called it. Callers therefore
            // look at HasFatalFailure() before they go on.
            ASSERT_TRUE(probe.Load(ProbeProgramText)) << probe.Error();
            pointList.Record(OnePointAtTheOrigin);
        }
        (model == 0 ? SurfaceProgram : TerrainProgram) = probe.Name();
        // The names are written over those SceneInit stored, so UseProbe has to come after
        // SceneInit; the other way round the set-up would put the scene's own program and mesh
        // back.
        FurModels[model].displayList = pointList.Name();
    }

    // Sets env[0] of the vertex program target: a shell of height h lands at x = h * scale +
    // offset, and alpha multiplies the vertex alpha. Environment parameters belong to the target
    // and not to one program, so this works before the frame has bound the probe.
    static void SetProbePlacement(float scale, float offset, float alpha, float y)
    {
        glext::glProgramEnvParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, scale, offset, alpha, y);
    }

    // Empty meshes for both models, for frames whose geometry is of no interest.
    void UseEmptyMeshes()
    {
        // The list is real but has no calls in it, so the shell loop runs as usual and rasterises
        // nothing. Like UseProbe this belongs after SceneInit, which sets the display list names.
        emptyMesh.Record(NoCalls);
        FurModels[0].displayList = emptyMesh.Name();
        FurModels[1].displayList = emptyMesh.Name();
    }

    // These three own GL objects and stay empty until UseProbe or UseEmptyMeshes fills them.
    // TearDown releases them in every case, filled or not.
    ArbProgram probe;
    DisplayList pointList;
    DisplayList emptyMesh;
};

// ---- Set-up ----------------------------------------------------------------------------

TEST_F(FurSceneTest, InitSetsUpModelsCameraAndState)
{
    // A fatal check, because what follows reads names and values that only a successful set-up
    // provides.
    ASSERT_TRUE(SceneInit());

    EXPECT_EQ(CurrentModel, 1) << "the demo opens on the terrain";
    EXPECT_FALSE(BlendLayers);
    EXPECT_EQ(LayerAccumulator, 0.0f);
    EXPECT_TRUE(ShowFps) << "the scene turns the frame-rate line on";

    // Index 0 is the torus and index 1 the terrain, here and in the other two-element arrays of
    // these tests.
    const float heights[2] = {0.3f, 0.5f};
    const float sizes[2] = {1.0f, 0.5f};
    // Both models must hold exactly this pose, hence the tolerance of 0 below. Whichever model is
    // shown first, the other one then opens from the same place.
    const Matrix4 pose = GetCameraPose();
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(FurModels[m].layerCount, 30u);
        EXPECT_EQ(FurModels[m].furHeight, heights[m]);
        EXPECT_EQ(FurModels[m].furSize, sizes[m]);
        EXPECT_TRUE(glIsList(FurModels[m].displayList));
        EXPECT_TRUE(Near(FurModels[m].pose, pose, 0.0f)) << Show(FurModels[m].pose);
    }
    EXPECT_NE(FurModels[0].displayList, FurModels[1].displayList);

    // Back 10, tilted down by 30 degrees, then up 1 in the tilted frame: the eye sits at
    // (0, cos 30, 10 - sin 30) and looks forward and down.
    EXPECT_NEAR(pose.m[12], 0.0, 1e-5);
    // With 30 degrees the height is cos 30 = 0.866 and the depth 10 - 0.5 = 9.5: the step up by 1
    // follows the tilted up axis (0, 0.866, -0.5), so it also brings the eye half a unit forward.
    EXPECT_NEAR(pose.m[13], std::cos(StartAngle), 1e-5);
    EXPECT_NEAR(pose.m[14], 10.0 - std::sin(StartAngle), 1e-5);
    // A camera looks along its own negative z axis, and the third column of the pose is that z
    // axis in world space. Negating elements 8 to 10 gives the viewing direction.
    EXPECT_NEAR(-pose.m[8], 0.0, 1e-5) << "viewing direction x";
    EXPECT_NEAR(-pose.m[9], -std::sin(StartAngle), 1e-5) << "viewing direction y: looking down";
    EXPECT_NEAR(-pose.m[10], -std::cos(StartAngle), 1e-5) << "viewing direction z";
    Matrix4 identity;
    identity.SetIdentity();
    // Multiplying the two catches an error in any element, including those the checks above do not
    // name.
    EXPECT_TRUE(Near(ViewMatrix * pose, identity, 1e-5f)) << "the pose is the inverse of the view";

    // Programs from the two program files, the terrain's left bound.
    EXPECT_NE(SurfaceProgram, 0u);
    EXPECT_NE(TerrainProgram, 0u);
    EXPECT_NE(SurfaceProgram, TerrainProgram);
    EXPECT_TRUE(glext::glIsProgramARB(SurfaceProgram));
    EXPECT_TRUE(glext::glIsProgramARB(TerrainProgram));
    // The scene loads the surface program first and the terrain program second. The binding is a
    // by-product of that order, and a change of the order shows up here.
    EXPECT_EQ(ProgramBinding(), TerrainProgram) << "the last program loaded stays bound";
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));

    // The fur texture from its file, bound for good.
    EXPECT_NE(FurTexture, 0u);
    EXPECT_TRUE(glIsTexture(FurTexture));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), FurTexture);
    // Reads level 0 of the texture that the check above found bound.
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_GE(width, 256) << "the generated fur image, not the library's default image";

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "blending is switched per shell";
    // The factors are the reverse of the usual pair: the fragment is weighted by 1 - alpha and the
    // stored colour by alpha. BlendingSparesTheFirstShell works out the resulting colours.
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(dst, GL_SRC_ALPHA);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_NEAR(clear[0], 0.3f, 1e-6);
    EXPECT_EQ(clear[1], 0.0f);
    EXPECT_EQ(clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[1], 1.0f);
    EXPECT_EQ(color[2], 1.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FurSceneTest, MeshesCarryTheirVertexAttributes)
{
    ASSERT_TRUE(SceneInit());
    // The terrain first: the torus leaves its last texture coordinate current. No program is
    // enabled yet, so the lists replay through the fixed-function path; a wide box and no
    // culling let every triangle through whole.
    glMatrixMode(GL_PROJECTION);
    // SceneInit may leave any matrices behind, so both are replaced. With an identity model-view
    // the box of 200 units a side applies directly to mesh coordinates.
    glLoadIdentity();
    glOrtho(-100, 100, -100, 100, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Feedback mode returns primitives after culling and clipping. With culling on, the triangles
    // facing away would be missing from the capture and their texture coordinates would go
    // unchecked.
    glDisable(GL_CULL_FACE);
    // The size is 8388608. A buffer that is too small loses vertices, so the overflow flag is
    // checked before the contents are trusted, and the check for an empty capture keeps the loop
    // from passing without having looked at anything.
    const FeedbackCapture terrain = ReplayInFeedback(FurModels[1].displayList, 1 << 23);
    ASSERT_FALSE(terrain.overflow);
    ASSERT_FALSE(terrain.polygons.empty());
    for (const auto& polygon : terrain.polygons)
        for (const FeedbackVertex& v : polygon)
            ASSERT_TRUE(v.tex[0] == 0 && v.tex[1] == 0 && v.tex[2] == 0 && v.tex[3] == 1)
                << "the terrain list has no texture coordinates: they come from the planes";

    const FeedbackCapture torus = ReplayInFeedback(FurModels[0].displayList, 1 << 23);
    ASSERT_FALSE(torus.overflow);
    ASSERT_FALSE(torus.polygons.empty());
    // The limits start reversed, beyond any expected coordinate, so the first vertex replaces all
    // four.
    float lowS = 1e9f, highS = -1e9f, lowT = 1e9f, highT = -1e9f;
    for (const auto& polygon : torus.polygons) {
        for (const FeedbackVertex& v : polygon) {
            lowS = std::min(lowS, v.tex[0]);
            highS = std::max(highS, v.tex[0]);
            lowT = std::min(lowT, v.tex[1]);
            highT = std::max(highT, v.tex[1]);
        }
    }
    EXPECT_NEAR(lowS, 0.0f, 1e-5) << "torus s runs from 0 to 1";
    EXPECT_NEAR(highS, 1.0f, 1e-5);
    EXPECT_NEAR(lowT, 0.0f, 1e-5) << "torus t runs from 0 to 1";
    EXPECT_NEAR(highT, 1.0f, 1e-5);
}

TEST_F(FurSceneTest, InitWithoutVertexProgramsTouchesNothing)
{
    // Only the flag is cleared. The entry points themselves still work, which is what lets the
    // test ask glIsProgramARB further down and swap a spy into glDeleteProgramsARB.
    ExtensionFlags.GL_ARB_vertex_program = 0;
    // State is recorded before the call and compared after it, so the check holds for whatever
    // values the context started with.
    const Matrix4 viewBefore = ViewMatrix;
    const std::size_t logBefore = LogLines.size();
    const GLenum caps[] = {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_CULL_FACE, GL_ALPHA_TEST, GL_BLEND};
    GLboolean enabledBefore[5];
    for (int k = 0; k < 5; ++k)
        enabledBefore[k] = glIsEnabled(caps[k]);
    // SceneInit would switch the depth test on. Had it been on beforehand, the comparison after
    // the call could not tell a scene that did nothing from one that did.
    ASSERT_FALSE(enabledBefore[0]) << "the depth test starts off";

    EXPECT_FALSE(SceneInit());

    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(glIsEnabled(caps[k]), enabledBefore[k]) << "capability 0x" << std::hex << caps[k];
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    // GL_ONE and GL_ZERO are the GL defaults, as is the clear colour of all zeros below.
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ZERO);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    for (float c : clear)
        EXPECT_EQ(c, 0.0f) << "the clear colour is still the default";
    EXPECT_TRUE(Near(ViewMatrix, viewBefore, 0.0f)) << Show(ViewMatrix);

    // No list beyond the font's, no texture, no program was made.
    for (GLuint list = FontListBase + 256; list < FontListBase + 272; ++list)
        EXPECT_FALSE(glIsList(list)) << list;
    // Looks at the first eight names of each kind; zero is left out because it never names an
    // object of either kind.
    for (GLuint name = 1; name <= 8; ++name) {
        EXPECT_FALSE(glIsTexture(name)) << name;
        EXPECT_FALSE(glext::glIsProgramARB(name)) << name;
    }
    EXPECT_EQ(LogLines.size(), logBefore) << "no program was compiled";
    // The model table is global, so zeros here mean that nothing has filled it since it was last
    // empty.
    for (const FurModel& model : FurModels) {
        EXPECT_EQ(model.layerCount, 0u);
        EXPECT_EQ(model.displayList, 0u);
    }
    EXPECT_EQ(CurrentModel, 1);
    EXPECT_FALSE(ShowFps);

    // The shutdown that follows a failed set-up deletes nothing.
    const auto realDelete = glext::glDeleteProgramsARB;
    // The extension entry points are global function pointers, so the spy can be swapped in for a
    // single call. The counter is reset next to it, as it too outlives a test.
    glext::glDeleteProgramsARB = CountDeletePrograms;
    deleteProgramCalls = 0;
    SceneShutdown();
    // The real function goes back before anything is checked, because TearDown calls SceneShutdown
    // again and releases the probe.
    glext::glDeleteProgramsARB = realDelete;
    EXPECT_EQ(deleteProgramCalls, 0);
    for (unsigned ch = 0; ch < 256; ++ch)
        ASSERT_TRUE(glIsList(FontListBase + ch)) << "font list " << ch;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FurSceneTest, MissingDataFilesStillSetUp)
{
    // The scene opens its data files relative to the working directory, so running from an empty
    // folder makes each of them missing.
    TempDir empty;
    ASSERT_EQ(chdir(empty.Path().c_str()), 0);

    ASSERT_TRUE(SceneInit()) << "missing files do not fail the set-up";
    EXPECT_EQ(SurfaceProgram, 0u);
    EXPECT_EQ(TerrainProgram, 0u);
    EXPECT_TRUE(glIsTexture(FurTexture)) << "the library's default image stands in";
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), FurTexture);

    // Both models still draw their frames (with program 0 they show nothing).
    Frame(0.02f);
    // The set-up leaves the terrain current, so the first frame uses the terrain's program and the
    // next one, with key 1, the torus's. Both names are 0 here.
    EXPECT_EQ(ProgramBinding(), 0u);
    Frame(0.02f, {'1'});
    EXPECT_EQ(CurrentModel, 0);
    EXPECT_EQ(ProgramBinding(), 0u);
    // Drawing with vertex programs enabled and no valid program bound raises GL_INVALID_OPERATION.
    // Those errors are expected in this test and are drained so that they do not carry over into
    // later checks.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// ---- Shutdown --------------------------------------------------------------------------

TEST_F(FurSceneTest, ShutdownReleasesSceneObjectsOnly)
{
    ASSERT_TRUE(SceneInit());
    // One frame is drawn first, so the objects have been in use, and may still be bound, when they
    // are deleted.
    Frame(0.02f);
    // The names are copied beforehand, because the globals need not keep them once the scene is
    // shut down.
    const GLuint lists[2] = {FurModels[0].displayList, FurModels[1].displayList};
    const GLuint texture = FurTexture;
    const GLuint programs[2] = {SurfaceProgram, TerrainProgram};

    SceneShutdown();

    EXPECT_FALSE(glIsList(lists[0]));
    EXPECT_FALSE(glIsList(lists[1]));
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_FALSE(glext::glIsProgramARB(programs[0]));
    EXPECT_FALSE(glext::glIsProgramARB(programs[1]));
    // The font's 256 lists live in the same context but do not belong to the scene; a deletion
    // range reaching too far would take some of them along.
    for (unsigned ch = 0; ch < 256; ++ch)
        ASSERT_TRUE(glIsList(FontListBase + ch)) << "font list " << ch << " must survive";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// ---- The shells of one frame -----------------------------------------------------------

// Unblended shells go outermost first over a depth buffer of 24 bits or more (the order then
// settles nothing but depth ties, which GL_LEQUAL gives to the inner shell); blended ones and
// those over a 16-bit depth buffer go innermost first.
struct ShellCase {
    // 0 for the torus, 1 for the terrain, as in FurModels.
    int model;
    unsigned layers;
    bool blend = false;
    GLenum depthFormat = GL_DEPTH_COMPONENT24;
};

void PrintTo(const ShellCase& c, std::ostream* out)
{
    *out << "model " << c.model << ", " << c.layers << " layers" << (c.blend ? ", blended" : "")
         << (c.depthFormat == GL_DEPTH_COMPONENT16 ? ", 16-bit depth" : "");
}

class FurSceneShellTest : public FurSceneTest, public ::testing::WithParamInterface<ShellCase> {};

// Draws one frame in feedback mode with the probe in place, so each shell leaves one point whose
// colour is its grey and whose texture coordinates are its program parameter. The points arrive in
// drawing order, which also shows the order of the shells.
TEST_P(FurSceneShellTest, EachShellGetsItsGreyAndLift)
{
    const ShellCase c = GetParam();
    ASSERT_TRUE(SceneInit());
    UseProbe(c.model);
    if (HasFatalFailure())
        return;
    // Scale and offset 0 put every point at the centre of the view whatever its height, so none is
    // clipped away and the number of points equals the number of shells.
    SetProbePlacement(0.0f, 0.0f, 1.0f, 0.0f);
    FurModels[c.model].layerCount = c.layers;
    const float furHeight = FurModels[c.model].furHeight;
    // The depth format of this target is what the drawing order depends on, so it has to exist
    // before the frame is drawn.
    OffscreenTarget target(ClientWidth, ClientHeight, c.depthFormat);
    SKIP_WITHOUT_GL_FEATURE(target.Ok(), "framebuffer objects");

    // The terrain is shown from the start and needs no key. F switches blending on within the same
    // frame that is captured.
    std::vector<int> keys;
    if (c.model == 0)
        keys.push_back('1');
    if (c.blend)
        keys.push_back('F');
    // A duration of 0 leaves the key-driven values at what the test has just set, while the
    // switches on 1 and F still take effect.
    const FeedbackCapture frame = CaptureFeedback([&] { Frame(0.0f, keys); });
    ASSERT_FALSE(frame.overflow);
    ASSERT_EQ(CurrentModel, c.model);
    GLint depthFunc = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(depthFunc, GL_LESS) << "the frame leaves the depth test as it found it";

    // Fatal, because the loop below indexes the points by layer count.
    ASSERT_EQ(frame.points.size(), std::size_t(c.layers)) << "the mesh is drawn once per shell";
    const bool outermostFirst = !c.blend && c.depthFormat != GL_DEPTH_COMPONENT16;
    for (unsigned i = 0; i < c.layers; ++i) {
        SCOPED_TRACE(i);
        // Finds shell i in drawing order: with 30 layers drawn outermost first, shell 0 is the
        // last point, number 29, and shell 29 is the first.
        const FeedbackVertex& p = frame.points[outermostFirst ? c.layers - 1 - i : i];
        const float f = Fraction(i, c.layers);
        const float g = Grey(f);
        const float h = Lift(f, furHeight);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p.color[k], g, 1e-6) << "grey 0.3 + 0.7 i/(N-1)";
        EXPECT_EQ(p.color[3], 1.0f) << "the colour is set with three components";
        for (int k = 0; k < 4; ++k) {
            // With a single layer i / (N - 1) would be 0 / 0. The shell must then get fraction 0,
            // as Fraction() defines it, and not a NaN.
            ASSERT_FALSE(std::isnan(p.tex[k]));
            EXPECT_NEAR(p.tex[k], h, 1e-6) << "local parameter 0 is (h, h, h, h)";
        }
    }
    const FeedbackVertex& innermost = outermostFirst ? frame.points.back() : frame.points.front();
    const FeedbackVertex& outermost = outermostFirst ? frame.points.front() : frame.points.back();
    EXPECT_NEAR(innermost.color[0], 0.3f, 1e-6) << "innermost shell";
    EXPECT_EQ(innermost.tex[0], 0.0f);
    // A single layer is innermost and outermost at once and keeps the values of the innermost:
    // grey 0.3 and no lift.
    if (c.layers > 1) {
        EXPECT_NEAR(outermost.color[0], 1.0f, 1e-6) << "outermost shell is white";
        EXPECT_NEAR(outermost.tex[0], furHeight, 1e-6);
    }

    // What the last shell left: its threshold, its grey, its parameter.
    const float last = Fraction(c.layers - 1, c.layers);
    GLint func = 0;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &func);
    EXPECT_EQ(func, GL_GEQUAL);
    GLfloat ref = -1;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_FALSE(std::isnan(ref));
    EXPECT_NEAR(ref, last, 1e-6);
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_NEAR(color[0], Grey(last), 1e-6);
    EXPECT_EQ(color[3], 1.0f);
    GLfloat local[4];
    // Local parameters belong to the program bound at the moment of the query, so this also relies
    // on the frame leaving the probe bound.
    glext::glGetProgramLocalParameterfvARB(GL_VERTEX_PROGRAM_ARB, 0, local);
    for (float v : local)
        EXPECT_NEAR(v, Lift(last, furHeight), 1e-6);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB)) << "switched off after the shells";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The layer counts cover the plain case, the smallest range with two shells and the single shell
// without a range. The last row combines blending with a 16-bit depth buffer, where each of the
// two on its own already asks for innermost first.
INSTANTIATE_TEST_SUITE_P(Shells, FurSceneShellTest,
                         ::testing::Values(ShellCase{1, 30}, ShellCase{0, 30}, ShellCase{1, 2},
                                           ShellCase{1, 1}, ShellCase{0, 1}, ShellCase{0, 7},
                                           ShellCase{1, 30, true}, ShellCase{0, 7, true},
                                           ShellCase{1, 30, false, GL_DEPTH_COMPONENT16},
                                           ShellCase{0, 7, true, GL_DEPTH_COMPONENT16}),
                         [](const ::testing::TestParamInfo<ShellCase>& info) {
                             const ShellCase& c = info.param;
                             // GoogleTest wants unique names made of letters and digits. The last
                             // case becomes Model0Layers7BlendedDepth16.
                             return "Model" + std::to_string(c.model) + "Layers" +
                                    std::to_string(c.layers) + (c.blend ? "Blended" : "") +
                                    (c.depthFormat == GL_DEPTH_COMPONENT16 ? "Depth16" : "");
                         });

// Each shell's point lands on its own pixel of one row; which of them survive the alpha test
// at a given fragment alpha tells the thresholds, and their colours tell grey and blending.
struct LitPixel {
    int x;
    unsigned char rgb[3];
};

// Reads one row of the current read buffer and returns its lit pixels from left to right. The
// tests place higher shells further right, so the result is also in shell order. Four bytes a
// pixel keep the row length a multiple of the default pack alignment.
std::vector<LitPixel> LitPixelsOfRow(int row, int width)
{
    std::vector<unsigned char> pixels(std::size_t(width) * 4);
    glReadPixels(0, row, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<LitPixel> lit;
    for (int x = 0; x < width; ++x) {
        const unsigned char* p = &pixels[std::size_t(x) * 4];
        // The dimmest point drawn by these tests is the blended shell 1 of 5: a quarter of grey
        // 0.475 gives a green of about 30, well above the limit.
        if (p[1] > 10)  // the background has no green
            lit.push_back({x, {p[0], p[1], p[2]}});
    }
    return lit;
}

TEST_F(FurSceneTest, AlphaThresholdRisesWithTheShell)
{
    ASSERT_TRUE(SceneInit());
    OffscreenTarget target(ClientWidth, ClientHeight);
    SKIP_WITHOUT_GL_FEATURE(target.Ok(), "framebuffer objects");
    UseProbe(1);
    if (HasFatalFailure())
        return;
    InstallRecordingFont();    // keeps the help text off the pixels read back
    // With texturing on, the texture's alpha would take part in the alpha test and the thresholds
    // could not be told apart from it.
    glDisable(GL_TEXTURE_2D);  // the fragment alpha is then the probe's alpha alone
    const unsigned n = FurModels[1].layerCount;
    const float furHeight = FurModels[1].furHeight;
    // For the terrain's height of 0.5 the scale is 3.2, so heights 0 to 0.5 spread over 1.6 units
    // and the offset of -0.8 centres them.
    const float scale = 1.6f / furHeight;  // shells from x = -0.8 to 0.8
    // The probe's y of -0.5 is a quarter of the way up the view, as (-0.5 + 1) / 2 = 0.25, which
    // is this row.
    const int row = ClientHeight / 4;      // below the help lines, above the frame rate

    // The shells with threshold i/(N-1) <= alpha pass; alpha is kept clear of the thresholds
    // except at the ends, where 0 and 1 meet them exactly.
    for (const float alpha : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        SCOPED_TRACE(alpha);
        SetProbePlacement(scale, -0.8f, alpha, -0.5f);
        Frame(0.0f);
        // With 30 shells the thresholds are i/29. An alpha of 0 lets shell 0 through alone, 0.25
        // lets through 8 shells (7/29 is below it, 8/29 above), 0.5 gives 15, 0.75 gives 22 and 1
        // gives all 30.
        std::vector<unsigned> passing;
        for (unsigned i = 0; i < n; ++i)
            if (Fraction(i, n) <= alpha)
                passing.push_back(i);
        const std::vector<LitPixel> lit = LitPixelsOfRow(row, ClientWidth);
        ASSERT_EQ(lit.size(), passing.size()) << "one surviving point per shell at or below alpha";
        // Both lists run from the innermost shell outwards, so entry k of one belongs to entry k
        // of the other.
        for (std::size_t k = 0; k < lit.size(); ++k) {
            const unsigned i = passing[k];
            // Turns the clip-space position into a pixel column: shell 0 at -0.8 lands at a tenth
            // of the width and the outermost shell at nine tenths. The tolerance of 1.5 allows for
            // rounding to a whole pixel.
            const double x =
                (double(Lift(Fraction(i, n), furHeight)) * scale - 0.8 + 1.0) / 2.0 * ClientWidth;
            EXPECT_NEAR(lit[k].x, x, 1.5) << "shell " << i;
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(lit[k].rgb[ch], Grey(Fraction(i, n)) * 255.0, 1.5) << "shell " << i;
        }
    }
}

// Checks the colours blending produces. The points lie on different pixels, so each one mixes with
// the background alone and the expected values need no knowledge of the shells drawn before.
TEST_F(FurSceneTest, BlendingSparesTheFirstShell)
{
    ASSERT_TRUE(SceneInit());
    OffscreenTarget target(ClientWidth, ClientHeight);
    SKIP_WITHOUT_GL_FEATURE(target.Ok(), "framebuffer objects");
    UseProbe(1);
    if (HasFatalFailure())
        return;
    InstallRecordingFont();
    glDisable(GL_TEXTURE_2D);
    const unsigned n = 5;
    // Five layers give the thresholds 0, 0.25, 0.5, 0.75 and 1, which a float holds exactly. An
    // alpha of 0.75 meets the fourth and fails the fifth.
    FurModels[1].layerCount = n;
    const float furHeight = FurModels[1].furHeight;
    const float alpha = 0.75f;  // shells 0 to 3 pass
    SetProbePlacement(1.6f / furHeight, -0.8f, alpha, -0.5f);

    Frame(0.0f, {'F'});
    ASSERT_TRUE(BlendLayers);
    const std::vector<LitPixel> lit = LitPixelsOfRow(ClientHeight / 4, ClientWidth);
    // Fatal, because the loop below reads four entries.
    ASSERT_EQ(lit.size(), 4u);
    // Source factor 1 - alpha, destination factor alpha, over the dark red background.
    for (unsigned i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const double g = Grey(Fraction(i, n));
        double expected[3] = {g, g, g};
        if (i > 0) {
            // Shell 1 has grey 0.475, so its red is 0.25 * 0.475 + 0.75 * 0.3 = 0.344, or about 88
            // of 255, and its green and blue are 0.119, or about 30. Shell 0 keeps its grey of 0.3
            // in all three channels.
            expected[0] = (1 - alpha) * g + alpha * 0.3;
            expected[1] = (1 - alpha) * g;
            expected[2] = (1 - alpha) * g;
        }
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(lit[i].rgb[ch], expected[ch] * 255.0, 2.0)
                << (i == 0 ? "the first shell is drawn unblended" : "later shells are blended");
    }
}

struct BlendCase {
    // Whether F is held during the frame; the set-up leaves blending off.
    bool blendKey;
    unsigned layers;
    // The state of GL_BLEND once the frame is over. It is false for a single layer even with F
    // held, since the loop never gets to a second shell.
    bool blendAfter;
};

void PrintTo(const BlendCase& c, std::ostream* out)
{
    *out << (c.blendKey ? "F held, " : "no key, ") << c.layers << " layers";
}

class FurSceneBlendTest : public FurSceneTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(FurSceneBlendTest, BlendStateAfterTheFrame)
{
    const BlendCase c = GetParam();
    ASSERT_TRUE(SceneInit());
    FurModels[1].layerCount = c.layers;
    glEnable(GL_BLEND);  // whatever came before, the frame starts its shells unblended
    Frame(0.01f, c.blendKey ? std::vector<int>{'F'} : std::vector<int>{});
    EXPECT_EQ(bool(glIsEnabled(GL_BLEND)), c.blendAfter)
        << "blending is switched on from the second shell and stays on after the loop";
}

INSTANTIATE_TEST_SUITE_P(Blend, FurSceneBlendTest,
                         ::testing::Values(BlendCase{true, 1, false}, BlendCase{true, 2, true},
                                           BlendCase{true, 30, true}, BlendCase{false, 30, false}),
                         [](const ::testing::TestParamInfo<BlendCase>& info) {
                             return std::string(info.param.blendKey ? "On" : "Off") + "Layers" +
                                    std::to_string(info.param.layers);
                         });

// ---- Matrices and texture mapping ------------------------------------------------------

Matrix4 TranslatedDown(const Matrix4& view)
{
    // Builds view * translate(0, -4, 0). Such a product changes only the fourth column, which
    // gains -4 times the second column, elements 4 to 7. With an identity view, element 13 becomes
    // -4 and the rest stays as it was.
    Matrix4 expected = view;
    for (int r = 0; r < 4; ++r)
        expected.m[12 + r] = view.m[12 + r] - 4.0f * view.m[4 + r];
    return expected;
}

TEST_F(FurSceneTest, ModelViewIsTheViewLoweredByFour)
{
    ASSERT_TRUE(SceneInit());
    // Moves the camera away from the start pose, so that the lowering is tested with a turned view
    // and not just the opening one.
    CameraTranslate(0.5f, 0.25f, -2.0f);
    CameraRotateY(0.3f);
    // The terrain comes first because it is the model the camera was moved for. Switching to the
    // torus brings back the torus's own pose, so the expected matrix is built from ViewMatrix as
    // it stands after the frame.
    for (int model : {1, 0}) {
        SCOPED_TRACE(model);
        Frame(0.01f, {model == 0 ? '1' : '2'});
        ASSERT_EQ(CurrentModel, model);
        // Read after the whole frame, so this also requires the overlay drawn at its end to leave
        // the model-view matrix as the scene set it.
        const Matrix4 modelView = ReadMatrix(GL_MODELVIEW_MATRIX);
        EXPECT_TRUE(Near(modelView, TranslatedDown(ViewMatrix), 1e-5f))
            << "got\n"
            << Show(modelView) << "view\n"
            << Show(ViewMatrix);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
}

TEST_F(FurSceneTest, TextureMappingPerModel)
{
    ASSERT_TRUE(SceneInit());

    // Terrain frames leave the texture matrix alone and set the object planes.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // A matrix other than the identity is needed here: with the identity, a terrain frame that
    // reset the texture matrix would pass unnoticed.
    glTranslatef(0.25f, 0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    const Matrix4 marker = ReadMatrix(GL_TEXTURE_MATRIX);
    Frame(0.2f, {'Y'});  // fur size 0.5 - 0.1
    EXPECT_TRUE(Near(ReadMatrix(GL_TEXTURE_MATRIX), marker, 0.0f))
        << "terrain frames keep the texture matrix";
    // The planes can be read back although texture generation is disabled. They carry the mapping
    // to the terrain program, with s = furSize * x and t = furSize * z in object space.
    GLfloat s[4], t[4];
    glGetTexGenfv(GL_S, GL_OBJECT_PLANE, s);
    glGetTexGenfv(GL_T, GL_OBJECT_PLANE, t);
    const float size = FurModels[1].furSize;
    EXPECT_NEAR(size, 0.4f, 1e-6);
    const float expectedS[4] = {size, 0, 0, 0};
    const float expectedT[4] = {0, 0, size, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s[k], expectedS[k]) << "plane S " << k << ": the changed size is used";
        EXPECT_EQ(t[k], expectedT[k]) << "plane T " << k;
    }

    // Torus frames load the scale (furSize, 4 furSize, 1).
    Frame(0.1f, {'1', 'A'});  // fur size 1 + 0.05
    // Key 1 takes effect before the parameter keys within a frame, so A already acts on the torus:
    // 1 + 0.5 * 0.1 = 1.05. The terrain's 0.4 is left alone.
    ASSERT_EQ(CurrentModel, 0);
    const float torusSize = FurModels[0].furSize;
    EXPECT_NEAR(torusSize, 1.05f, 1e-6);
    // Only the diagonal is filled, so it does not matter whether the constructor takes rows or
    // columns. At a size of 1.05 the second entry is 4.2.
    const Matrix4 scale(torusSize, 0, 0, 0, 0, 4.0f * torusSize, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_TRUE(Near(ReadMatrix(GL_TEXTURE_MATRIX), scale, 0.0f))
        << Show(ReadMatrix(GL_TEXTURE_MATRIX));

    for (GLenum gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
        EXPECT_FALSE(glIsEnabled(gen)) << "fixed-function texture generation stays off";
    Frame(0.0f, {'2'});
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
}

TEST_F(FurSceneTest, EachModelBindsItsProgram)
{
    ASSERT_TRUE(SceneInit());
    Frame(0.01f, {'1'});
    EXPECT_EQ(ProgramBinding(), SurfaceProgram);
    Frame(0.01f, {'2'});
    EXPECT_EQ(ProgramBinding(), TerrainProgram);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "both data programs draw";
}

TEST_F(FurSceneTest, WHeldDrawsWireFrame)
{
    ASSERT_TRUE(SceneInit());
    // The query returns two values, the mode of front faces and that of back faces, so the array
    // must hold both.
    GLint mode[2] = {0, 0};
    Frame(0.01f, {'W'});
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    EXPECT_EQ(mode[1], GL_LINE);
    Frame(0.01f);
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL) << "wire frame lasts only while W is held";
    EXPECT_EQ(mode[1], GL_FILL);
}

// ---- Anisotropy ------------------------------------------------------------------------

TEST_F(FurSceneTest, QHeldGivesTheHighestAnisotropy)
{
    ASSERT_TRUE(SceneInit());
    SKIP_WITHOUT_GL_FEATURE(ExtensionFlags.GL_EXT_texture_filter_anisotropic,
                            "anisotropic filtering");
    GLfloat highest = 0;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &highest);
    // If the limit were 1, the values with and without Q would be the same and the test would show
    // nothing.
    ASSERT_GT(highest, 1.0f);
    GLfloat value = 0;

    Frame(0.01f, {'Q'});
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
    EXPECT_EQ(value, highest);
    Frame(0.01f);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
    EXPECT_EQ(value, 1.0f) << "back to 1 once Q is released";
}

// The scene of one frame as it stands just before the overlay, read from the back buffer.
std::vector<unsigned char> SceneReadBack;
// Installed as BeforeFinishFrame, which has no parameters, so the picture is handed over in a
// global. Reading before the overlay keeps the frame-rate line, which can differ from frame to
// frame, out of the comparison.
void ReadSceneBeforeOverlay()
{
    SceneReadBack.assign(std::size_t(ClientWidth) * std::size_t(ClientHeight) * 4, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, ClientWidth, ClientHeight, GL_RGBA, GL_UNSIGNED_BYTE, SceneReadBack.data());
}

TEST_F(FurSceneTest, QGivesTheTextureLevelsOnlyWhileHeld)
{
    ASSERT_TRUE(SceneInit());
    SKIP_WITHOUT_GL_FEATURE(ExtensionFlags.GL_EXT_texture_filter_anisotropic,
                            "anisotropic filtering");
    SKIP_WITHOUT_GL_FEATURE(ExtensionFlags.GL_SGIS_generate_mipmap, "mipmap level generation");
    GLint filter = 0, baseWidth = 0, levelWidth = 0;
    // A frame without keys gives the filter to return to; the two releases below, one by a frame
    // and one by ReleaseAnisotropy, are held against it.
    Frame(0.01f);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR) << "without Q only the base level is filtered";

    Frame(0.01f, {'Q'});
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR_MIPMAP_LINEAR)
        << "anisotropy at the base level alone costs llvmpipe seconds a frame";
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &baseWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelWidth);
    EXPECT_EQ(levelWidth, baseWidth / 2) << "the texture has its mipmap levels";

    Frame(0.01f);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR) << "released, the base level's filter is back";

    // Released between frames (the benchmark's peers draw with the texture next).
    Frame(0.01f, {'Q'});
    // With another texture bound, ReleaseAnisotropy has to bind the fur texture itself. The
    // queries below read whichever texture is bound, so they speak about the fur texture only if
    // the binding check holds as well.
    glBindTexture(GL_TEXTURE_2D, 0);
    ReleaseAnisotropy();
    GLint bound = 0;
    GLfloat anisotropy = 0.0f;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_EQ(GLuint(bound), FurTexture) << "the fur texture is bound again";
    EXPECT_EQ(filter, GL_LINEAR) << "without a frame, the base level's filter is back";
    EXPECT_EQ(anisotropy, 1.0f) << "and no anisotropy is left for what draws next";
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(FurSceneTest, QChangesThePictureAndReleasedLeavesItAsItWas)
{
    ASSERT_TRUE(SceneInit());
    SKIP_WITHOUT_GL_FEATURE(ExtensionFlags.GL_EXT_texture_filter_anisotropic,
                            "anisotropic filtering");
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The picture has to show the models as a viewer sees them, so this test sets up a perspective
    // projection.
    SetPerspective(45.0f, float(ClientWidth) / float(ClientHeight), 0.1f, 100.0f);
    glMatrixMode(GL_MODELVIEW);
    BeforeFinishFrame = ReadSceneBeforeOverlay;
    for (int model : {1, 0}) {
        // The model is set directly and not by its key, so no camera pose is saved or restored and
        // both models are seen from the same place.
        CurrentModel = model;
        // All three frames last 0 seconds, so nothing but the state of Q can make their pictures
        // differ.
        Frame(0.0f);
        const std::vector<unsigned char> before = SceneReadBack;
        Frame(0.0f, {'Q'});
        const std::vector<unsigned char> withQ = SceneReadBack;
        Frame(0.0f);
        const std::vector<unsigned char> after = SceneReadBack;
        // Counts pixels in which red, green or blue differs; alpha is ignored. More than one pixel
        // in a hundred must change, so a few stray pixels are not enough to pass.
        long changed = 0;
        for (std::size_t i = 0; i < before.size(); i += 4)
            changed += std::equal(&before[i], &before[i] + 3, &withQ[i]) ? 0 : 1;
        const long pixels = long(before.size() / 4);
        EXPECT_GT(changed, pixels / 100) << "model " << model << ": Q changes what is drawn ("
                                         << changed << " of " << pixels << " pixels)";
        EXPECT_TRUE(before == after) << "model " << model << ": without Q the picture is as before";
    }
    // The hook is a global and would otherwise run in the frames of later tests. The checks in the
    // loop are not fatal, so this line is reached even when one of them fails.
    BeforeFinishFrame = nullptr;
}

TEST_F(FurSceneTest, WithoutAnisotropyQDoesNothing)
{
    ASSERT_TRUE(SceneInit());
    // The parameter cannot be read back without the extension.
    SKIP_WITHOUT_GL_FEATURE(IsGlExtensionSupported("GL_EXT_texture_filter_anisotropic"),
                            "anisotropic filtering");
    // A marker that differs from the value 1 a frame without Q would set, so the scene writing
    // either of its usual values would normally be noticed.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 2.0f);
    // Cleared after SceneInit and just before the frame, so it is the frame's own look at the flag
    // that is tested.
    ExtensionFlags.GL_EXT_texture_filter_anisotropic = 0;
    Frame(0.01f, {'Q'});
    GLfloat value = 0;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
    EXPECT_EQ(value, 2.0f) << "the scene sets no anisotropy without the flag";
}

// ---- The overlay lines of a frame ------------------------------------------------------

class FurSceneTextTest : public FurSceneTest {
protected:
    void SetUp() override
    {
        // Has to be set before the base set-up runs, since that is where the width is put to use.
        width = 800;  // wide enough that no help line wraps
        FurSceneTest::SetUp();
    }

    // The scene's lines of one frame, read back from the drawn glyphs; the frame-rate line
    // comes last and is returned apart.
    std::vector<std::string> LinesOfFrame(float dt, const std::vector<int>& keys, std::string* fps)
    {
        // Runs one frame in feedback mode and turns the glyphs drawn back into text. It needs the
        // recording font installed, and empty meshes, so that the capture holds little besides the
        // text. If nothing was drawn, the result is empty and *fps keeps its old value.
        LogLines.clear();  // only this frame's lines are drawn
        const FeedbackCapture frame = CaptureFeedback([&] { Frame(dt, keys); });
        EXPECT_FALSE(frame.overflow);
        std::vector<std::string> lines = ScreenLines(frame);
        if (!lines.empty()) {
            *fps = lines.back();
            lines.pop_back();
        }
        return lines;
    }
};

TEST_F(FurSceneTextTest, HelpLinesShowValuesBeforeTheFrameChanges)
{
    ASSERT_TRUE(SceneInit());
    // Without the flag the help has no line for Q, whose number depends on the driver, so the
    // expected lists can be written out in full.
    ExtensionFlags.GL_EXT_texture_filter_anisotropic = 0;
    InstallRecordingFont();
    UseEmptyMeshes();
    std::string fps;

    // A very long frame with A, S and D held: the lines show the values it started from.
    std::vector<std::string> lines = LinesOfFrame(5.0f, {'A', 'S', 'D'}, &fps);
    const std::vector<std::string> first = {
        "1 and 2 change models",
        "A/Y change fur size, currently 0.500000",
        "S/X change fur height, currently 0.500000",
        "D/C change number of fur layers, currently 30",
        "F/V en-/disable blending",
    };
    EXPECT_EQ(lines, first) << "without the anisotropy extension the help starts with the models";
    // Searching backwards from position 0 finds the text only at the very start, so this is a test
    // for the prefix; the number behind it varies.
    EXPECT_EQ(fps.rfind("FPS: ", 0), 0u) << fps;

    // The next frame shows what that one did: +2.5 each and one layer more.
    lines = LinesOfFrame(0.0f, {}, &fps);
    // Size and height change by 0.5 a second, so 5 seconds add 2.5 to each 0.5. The layers
    // accumulate 20 a second, which makes 100 here, yet one frame adds a single layer.
    const std::vector<std::string> second = {
        "1 and 2 change models",
        "A/Y change fur size, currently 3.000000",
        "S/X change fur height, currently 3.000000",
        "D/C change number of fur layers, currently 31",
        "F/V en-/disable blending",
    };
    EXPECT_EQ(lines, second);

    // Key 1 switches before the values are printed: the torus's own values.
    lines = LinesOfFrame(0.0f, {'1'}, &fps);
    const std::vector<std::string> torus = {
        "1 and 2 change models",
        "A/Y change fur size, currently 1.000000",
        "S/X change fur height, currently 0.300000",
        "D/C change number of fur layers, currently 30",
        "F/V en-/disable blending",
    };
    EXPECT_EQ(lines, torus);
}

TEST_F(FurSceneTextTest, AnisotropyLineComesFirst)
{
    ASSERT_TRUE(SceneInit());
    SKIP_WITHOUT_GL_FEATURE(ExtensionFlags.GL_EXT_texture_filter_anisotropic,
                            "anisotropic filtering");
    GLfloat highest = 0;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &highest);
    // The expected line is formatted with the driver's own limit, so the test does not depend on a
    // particular value.
    char expected[64];
    std::snprintf(expected, sizeof expected, "Q for anisotropy of %.2f", double(highest));
    InstallRecordingFont();
    UseEmptyMeshes();
    std::string fps;
    const std::vector<std::string> lines = LinesOfFrame(0.0f, {}, &fps);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], expected);
    EXPECT_EQ(lines[1], "1 and 2 change models");
    EXPECT_EQ(lines[5], "F/V en-/disable blending");
}

std::vector<std::string> hudAtFrameEnd;
// Installed as BeforeFinishFrame, it copies the text of the queued lines at a point where the
// frame has queued them and the end of the frame has not yet dealt with them.
void KeepHudLines()
{
    hudAtFrameEnd.clear();
    for (const TextLine& line : HudLines)
        hudAtFrameEnd.push_back(line.text);
}

// The lines the benchmark queues for the frames the scene does not draw are the scene's own.
TEST_F(FurSceneTextTest, QueuedHelpIsTheFramesHelp)
{
    ASSERT_TRUE(SceneInit());
    UseEmptyMeshes();
    for (int model : {0, 1}) {
        CurrentModel = model;
        BeforeFinishFrame = KeepHudLines;
        Frame(0.0f, {});
        BeforeFinishFrame = nullptr;
        // Lines still queued from the frame would otherwise be counted as lines from
        // QueueSceneHelp. The queue is emptied again after the copy, so the next model starts
        // without them.
        HudLines.clear();
        QueueSceneHelp(FurModels[model]);
        std::vector<std::string> queued;
        for (const TextLine& line : HudLines)
            queued.push_back(line.text);
        HudLines.clear();
        EXPECT_EQ(queued, hudAtFrameEnd) << "model " << model;
        // Two empty lists would be equal as well; this makes sure there was something to compare.
        EXPECT_GE(queued.size(), 5u);
    }
}

// ---- The parameter keys ----------------------------------------------------------------

struct KeyFrame {
    float dt;
    std::vector<int> keys;
};

// One row of the key table: a starting state, the frames to run and the full state expected
// afterwards. Both models are listed, so a key that also changed the hidden model would be caught.
struct KeyRule {
    const char* name;
    unsigned startLayers;  // of the terrain; 0 keeps the set-up value
    bool entryLineOpen;
    std::vector<KeyFrame> frames;
    // Expected after the last frame.
    int model;
    // A and Y move the size by 0.5 a second, S and X the height, so 0.1 seconds make 0.05. Nothing
    // limits them at zero: 3 seconds of Y take the terrain from 0.5 to -1.
    float furSize[2];
    float furHeight[2];
    // The count moves by at most one a frame and does not fall below 1.
    unsigned layers[2];
    // D adds 20 a second and C takes off 20. Once the sum is past 1 in either direction a layer is
    // added or removed and the sum returns to 0: two frames of 0.03 seconds give 0.6 and then 1.2,
    // hence one layer and 0. Exactly 1 is not yet past. The sum is shared by both models and
    // survives a switch.
    float accumulator;
    bool blend;
};

void PrintTo(const KeyRule& rule, std::ostream* out) { *out << rule.name; }

class FurSceneKeyTest : public FurSceneTest, public ::testing::WithParamInterface<KeyRule> {};

TEST_P(FurSceneKeyTest, KeysChangeTheShownModel)
{
    const KeyRule& rule = GetParam();
    ASSERT_TRUE(SceneInit());
    if (rule.startLayers)
        FurModels[1].layerCount = rule.startLayers;
    // Puts the program in the state of an open entry line, in which the camera keys are off. The
    // fur keys are expected to work all the same.
    if (rule.entryLineOpen) {
        CameraKeysEnabled = false;
        EntryLineOpen = true;
    }
    for (const KeyFrame& frame : rule.frames)
        Frame(frame.dt, frame.keys);

    EXPECT_EQ(CurrentModel, rule.model);
    // Both models are checked, the hidden one too.
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        EXPECT_NEAR(FurModels[m].furSize, rule.furSize[m], 1e-6);
        EXPECT_NEAR(FurModels[m].furHeight, rule.furHeight[m], 1e-6);
        EXPECT_EQ(FurModels[m].layerCount, rule.layers[m]);
    }
    EXPECT_NEAR(LayerAccumulator, rule.accumulator, 1e-6);
    EXPECT_EQ(BlendLayers, rule.blend);
}

const int Key1 = '1', Key2 = '2';

// Set-up values: torus size 1, height 0.3; terrain size 0.5, height 0.5; 30 layers each.
// A row: its name; the terrain's layer count to start from (0 keeps the set-up value) and
// whether the entry line is open; the frames as {seconds, keys held}; then what holds after
// them: the model shown, the fur size, height and layer count of {torus, terrain}, the layer
// accumulator and blending.
// clang-format off
const KeyRule KeyRules[] = {
//   name                              start  entry  frames                                  model  furSize        furHeight      layers    accumulator    blend
    {"ARaisesSize",                    0,     false, {{0.1f, {'A'}}},                        1,     {1, 0.55f},    {0.3f, 0.5f},  {30, 30}, 0,             false},
    {"YLowersSize",                    0,     false, {{0.1f, {'Y'}}},                        1,     {1, 0.45f},    {0.3f, 0.5f},  {30, 30}, 0,             false},
    {"AWithYCancel",                   0,     false, {{0.1f, {'A', 'Y'}}},                   1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 30}, 0,             false},
    {"SizeGoesBelowZero",              0,     false, {{3.0f, {'Y'}}},                        1,     {1, -1.0f},    {0.3f, 0.5f},  {30, 30}, 0,             false},
    {"SRaisesHeight",                  0,     false, {{0.1f, {'S'}}},                        1,     {1, 0.5f},     {0.3f, 0.55f}, {30, 30}, 0,             false},
    {"XLowersHeight",                  0,     false, {{0.1f, {'X'}}},                        1,     {1, 0.5f},     {0.3f, 0.45f}, {30, 30}, 0,             false},
    {"SWithXCancel",                   0,     false, {{0.1f, {'S', 'X'}}},                   1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 30}, 0,             false},
    {"HeightGoesBelowZero",            0,     false, {{2.0f, {'X'}}},                        1,     {1, 0.5f},     {0.3f, -0.5f}, {30, 30}, 0,             false},
    {"LongFrameAddsOneLayer",          0,     false, {{5.0f, {'D'}}},                        1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 31}, 0,             false},
    {"ShortFrameOnlyAccumulates",      0,     false, {{0.03f, {'D'}}},                       1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 30}, 0.6f,          false},
    {"SecondShortFrameAddsLayer",      0,     false, {{0.03f, {'D'}}, {0.03f, {'D'}}},       1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 31}, 0,             false},
    {"ExactlyOneIsNotPast",            0,     false, {{0.05f, {'D'}}},                       1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 30}, 20.0f * 0.05f, false},
    {"CRemovesLayer",                  0,     false, {{0.06f, {'C'}}},                       1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 29}, 0,             false},
    {"LongFrameRemovesOneLayer",       0,     false, {{5.0f, {'C'}}},                        1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 29}, 0,             false},
    {"CAtOneLayerAccumulates",         1,     false, {{0.03f, {'C'}}},                       1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 1},  -0.6f,         false},
    {"CAtOneLayerKeepsOneAndResets",   1,     false, {{0.03f, {'C'}}, {0.03f, {'C'}}},       1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 1},  0,             false},
    {"DWithCCancel",                   0,     false, {{1.0f, {'D', 'C'}}},                   1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 30}, 0,             false},
    {"AccumulatorIsShared",            0,     false, {{0.03f, {'D'}}, {0.03f, {'D', Key1}}}, 0,     {1, 0.5f},     {0.3f, 0.5f},  {31, 30}, 0,             false},
    {"KeysActOnTheShownModelOnly",     0,     false, {{0.1f, {Key1, 'A', 'S'}}},             0,     {1.05f, 0.5f}, {0.35f, 0.5f}, {30, 30}, 0,             false},
    {"KeysActWhileEntryLineOpen",      0,     true,  {{0.1f, {'A'}}},                        1,     {1, 0.55f},    {0.3f, 0.5f},  {30, 30}, 0,             false},
    {"ZeroDurationChangesNothing",     0,     false, {{0.0f, {'A', 'S', 'D'}}},              1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 30}, 0,             false},
    {"FTurnsBlendingOnToStay",         0,     false, {{0.1f, {'F'}}, {0.1f, {}}},            1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 30}, 0,             true},
    {"FWithVLeavesBlendingOff",        0,     false, {{0.1f, {'F', 'V'}}},                   1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 30}, 0,             false},
    {"VTurnsBlendingOff",              0,     false, {{0.1f, {'F'}}, {0.1f, {'V'}}},         1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 30}, 0,             false},
    {"OneShowsTheTorus",               0,     false, {{0.1f, {Key1}}},                       0,     {1, 0.5f},     {0.3f, 0.5f},  {30, 30}, 0,             false},
    {"OneAndTwoEndOnTerrain",          0,     false, {{0.1f, {Key1, Key2}}},                 1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 30}, 0,             false},
    {"OneAndTwoFromTorusEndOnTerrain", 0,     false, {{0.1f, {Key1}}, {0.1f, {Key1, Key2}}}, 1,     {1, 0.5f},     {0.3f, 0.5f},  {30, 30}, 0,             false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Keys, FurSceneKeyTest, ::testing::ValuesIn(KeyRules),
                         [](const ::testing::TestParamInfo<KeyRule>& info) {
                             // The row's name becomes part of the test name, so it must be unique
                             // in the table and made of letters and digits.
                             return std::string(info.param.name);
                         });

// ---- Model switches and camera poses ---------------------------------------------------

TEST_F(FurSceneTest, EachModelKeepsItsCameraPose)
{
    ASSERT_TRUE(SceneInit());
    const Matrix4 start = GetCameraPose();

    Frame(0.01f, {'1'});
    ASSERT_EQ(CurrentModel, 0);
    // Poses are compared with a small tolerance, because saving and restoring goes through the
    // inverse of the view matrix and costs some rounding.
    EXPECT_TRUE(Near(GetCameraPose(), start, 1e-5f)) << "the torus opens from the same camera pose";
    EXPECT_TRUE(Near(FurModels[1].pose, start, 1e-5f));

    // Each model is now moved in a different way, so that a pose saved for the wrong model or
    // restored from it would show up.
    CameraTranslate(3.0f, 0.0f, 1.0f);
    const Matrix4 torusPose = GetCameraPose();
    // Makes sure the move was large enough to tell the two poses apart, since the later checks
    // would pass trivially with equal ones.
    ASSERT_FALSE(Near(torusPose, start, 1e-3f));
    Frame(0.01f, {'2'});
    ASSERT_EQ(CurrentModel, 1);
    EXPECT_TRUE(Near(FurModels[0].pose, torusPose, 1e-5f)) << "leaving the torus saves its pose";
    EXPECT_TRUE(Near(GetCameraPose(), start, 1e-5f)) << "the terrain's pose comes back";

    CameraRotateY(0.4f);
    CameraTranslate(0.0f, 2.0f, 0.0f);
    const Matrix4 terrainPose = GetCameraPose();
    Frame(0.01f, {'1'});
    ASSERT_EQ(CurrentModel, 0);
    EXPECT_TRUE(Near(GetCameraPose(), torusPose, 1e-5f)) << "back to where the torus was left\n"
                                                         << Show(GetCameraPose());
    EXPECT_TRUE(Near(FurModels[1].pose, terrainPose, 1e-5f));

    Frame(0.01f, {'2'});
    EXPECT_TRUE(Near(GetCameraPose(), terrainPose, 1e-5f)) << "back to where the terrain was left";
}

TEST_F(FurSceneTest, HeldModelKeySwitchesOnce)
{
    ASSERT_TRUE(SceneInit());
    const Matrix4 start = GetCameraPose();
    Frame(0.01f, {'1'});
    ASSERT_EQ(CurrentModel, 0);

    // Keep 1 held while the camera moves between frames: no further switch restores a pose.
    for (int frame = 0; frame < 10; ++frame) {
        CameraTranslate(0.5f, 0.0f, 0.0f);
        // The view is taken after the move and must come through the frame bit for bit. A repeated
        // switch would restore the saved pose and undo the move, or at least pass the view through
        // an inversion.
        const Matrix4 before = ViewMatrix;
        Frame(0.01f, {'1'});
        EXPECT_EQ(CurrentModel, 0);
        EXPECT_TRUE(Near(ViewMatrix, before, 0.0f)) << "frame " << frame;
    }
    EXPECT_TRUE(Near(FurModels[1].pose, start, 1e-5f)) << "saved once, at the switch";
    // The camera has moved ten times by now, yet the torus's stored pose is still the start pose,
    // so it must not be read as the current camera while the torus is shown.
    EXPECT_TRUE(Near(FurModels[0].pose, start, 1e-5f))
        << "the shown model's pose is saved only on leaving";

    // The key of the model already shown does nothing.
    Frame(0.01f, {'2'});
    const Matrix4 terrainView = ViewMatrix;
    CameraTranslate(0.0f, 1.0f, 0.0f);
    const Matrix4 moved = ViewMatrix;
    Frame(0.01f, {'2'});
    EXPECT_EQ(CurrentModel, 1);
    EXPECT_TRUE(Near(ViewMatrix, moved, 0.0f));
    // The view must differ from the one the terrain opened with. This confirms that the camera
    // really moved, so that the check before it has something to show.
    EXPECT_FALSE(Near(ViewMatrix, terrainView, 1e-3f));
}

}  // namespace
