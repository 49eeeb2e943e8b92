// Drawing the unblended shells outermost first must show what the shells drawn one by one from
// the innermost show: the scene's frame is read back against the shells drawn innermost first,
// with the depth test and the 16-bit depth buffer of the window, for both models at several
// shell counts, fur heights and poses (the start view, a view grazing along the surface, the eye
// inside the fur). At the start values the two pictures are the same pixel for pixel. Elsewhere
// single pixels may differ, and at most 0.01 % of the frame (23 pixels at 640 x 360): where a
// tall lifted shell folds through itself, two of its own triangles can meet a pixel at one
// depth, and that tie goes to the earlier triangle innermost first but, under GL_LEQUAL, to the
// later one outermost first (at 1280 x 1005, one pixel of the terrain at fur heights 3, 4, 6
// and 10).
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include "app/WindowProc.h"
#include "geometry/Terrain.h"
#include "glext/Extensions.h"
#include "math/Camera.h"
#include "overlay/Overlay.h"
#include "platform/Platform.h"
#include "scene/FurScene.h"
#include "tests/support/GlFeature.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/OffscreenTarget.h"
#include "window/FrameClock.h"
#include "window/Window.h"

namespace {

// Start keeps the matrix SceneInit leaves in ViewMatrix, the other two are built by PlaceCamera
// for each model.
enum class Pose { Start, Grazing, InsideFur };

struct OrderCase {
    // Index into FurModels. PlaceCamera takes 0 as the torus and any other value as the terrain.
    int model;
    Pose pose;
    GLenum depthFormat;  // the 16 bits the window asks for, or the 24 or more it gets here
};

const char* PoseName(Pose pose)
{
    switch (pose) {
    case Pose::Start: return "StartView";
    case Pose::Grazing: return "Grazing";
    case Pose::InsideFur: return "InsideFur";
    }
    return "";
}

void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << "model " << c.model << ", " << PoseName(c.pose) << ", "
         << (c.depthFormat == GL_DEPTH_COMPONENT16 ? 16 : 24) << "-bit depth";
}

// The world-to-eye matrix of an eye at `eye` looking at `target`, y up.
Matrix4 LookAt(const float eye[3], const float target[3])
{
    // The direction is normalised first because the side vector is built from it. The eye and the
    // target must differ, or the length is 0 and the matrix fills with NaN.
    double f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f)
        v /= fl;
    // With y up the cross product has no y part. A view straight up or down gives a zero vector
    // here, so callers must keep some horizontal distance between eye and target.
    double s[3] = {-f[2], 0.0, f[0]};  // f x (0, 1, 0)
    const double sl = std::sqrt(s[0] * s[0] + s[2] * s[2]);
    s[0] /= sl;
    s[2] /= sl;
    // The true up vector, s x f, of length 1 because both factors are perpendicular unit vectors.
    // Looking along -z, f = (0, 0, -1) gives s = (1, 0, 0) and u = (0, 1, 0).
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2],
                         s[0] * f[1] - s[1] * f[0]};
    // Returns the negated product, which is the translation for the rows s and u. The third row is
    // -f, so its translation needs the sign turned back: an eye at z = 9 looking along -z gets -9.
    auto dot = [&eye](const double* a) { return -(a[0] * eye[0] + a[1] * eye[1] + a[2] * eye[2]); };
    // The values go in column by column, as OpenGL stores matrices, with the translation in the
    // last four.
    return Matrix4(float(s[0]), float(u[0]), float(-f[0]), 0, float(s[1]), float(u[1]),
                   float(-f[1]), 0, float(s[2]), float(u[2]), float(-f[2]), 0, float(dot(s)),
                   float(dot(u)), float(-dot(f)), 1);
}

// Both models sit 4 below the world's origin: the torus (radii 2.5 and 0.5) around its axis,
// the terrain over a 10 x 10 square.
void PlaceCamera(int model, Pose pose, const Matrix4& startView)
{
    if (pose == Pose::Start) {
        ViewMatrix = startView;
        return;
    }
    if (model == 0) {
        if (pose == Pose::Grazing) {
            // The eye is 0.4 above the torus's centre plane and 9 away, so the line of sight dips
            // by only about 2.5 degrees.
            const float eye[3] = {0.0f, -3.6f, 9.0f}, target[3] = {0.0f, -4.0f, 0.0f};
            ViewMatrix = LookAt(eye, target);
        } else {
            // 3.1 is 0.1 beyond the outer radius 2.5 + 0.5 = 3, so the eye starts just off the
            // bare surface and looks along it.
            const float eye[3] = {3.1f, -4.0f, 0.0f}, target[3] = {2.6f, -4.1f, -3.0f};
            ViewMatrix = LookAt(eye, target);
        }
        return;
    }
    if (pose == Pose::Grazing) {
        // TerrainHeight is relative to the model, which sits at -4, so subtracting 3.7 puts the
        // eye 0.3 above the ground found at z = 4.5. The target is 0.1 above the ground in the
        // same way.
        const float eye[3] = {0.0f, TerrainHeight(0.0f, 4.5f) - 3.7f, 7.0f};
        const float target[3] = {0.0f, TerrainHeight(0.0f, 0.0f) - 3.9f, 0.0f};
        ViewMatrix = LookAt(eye, target);
    } else {
        // The eye is 0.15 above the ground below it and looks only 0.3 down over a distance of
        // about 5.7.
        const float eye[3] = {1.0f, TerrainHeight(1.0f, 1.0f) - 4.0f + 0.15f, 1.0f};
        const float target[3] = {-3.0f, eye[1] - 0.3f, -3.0f};
        ViewMatrix = LookAt(eye, target);
    }
}

std::vector<unsigned char> ReadPicture()
{
    // With four bytes a pixel every row is a multiple of 4 long, so the default pack alignment
    // adds no padding and the size is exact.
    std::vector<unsigned char> pixels(std::size_t(ClientWidth) * std::size_t(ClientHeight) * 4);
    glReadPixels(0, 0, ClientWidth, ClientHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Filled from within SceneRender through the BeforeFinishFrame hook and compared afterwards by the
// test.
std::vector<unsigned char> sceneFrame;
void ReadSceneFrame() { sceneFrame = ReadPicture(); }

// The scene's unblended shells the plain way: innermost first, GL_LESS.
void DrawInnermostFirst(const FurModel& m)
{
    // Has to come before glTranslatef, which multiplies onto the matrix that is current.
    ApplyView();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    // At equal depth the fragment drawn first stays, so here the inner shell wins every tie. The
    // alpha test and the bound vertex program are used as the scene left them.
    glDepthFunc(GL_LESS);
    glTranslatef(0, -4, 0);
    glEnable(GL_VERTEX_PROGRAM_ARB);
    const unsigned n = m.layerCount;
    for (unsigned i = 0; i < n; ++i) {
        // Runs from 0 at the innermost shell to 1 at the outermost: with 30 shells, i = 1 gives
        // 1/29 and i = 29 gives 1. A single shell would divide by zero and takes 0 instead.
        const float f = n < 2 ? 0.0f : float(double(i) / double(n - 1));
        // The threshold rises with the shell: at f = 0 every fragment passes, at f = 1 only those
        // with full alpha, which thins the fur towards its tips.
        glAlphaFunc(GL_GEQUAL, f);
        const float g = float(0.3 + 0.7 * double(f));
        glColor3f(g, g, g);
        const float h = float(double(f) * double(m.furHeight));
        glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, h, h, h, h);
        glCallList(m.displayList);
    }
    glDisable(GL_VERTEX_PROGRAM_ARB);
    glFinish();
}

long CountDiffering(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    // Alpha is left out of the comparison. Both pictures must have the same size, since only the
    // first one bounds the loop.
    long count = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
            ++count;
    return count;
}

class ShellOrderTest : public RunFolderTest, public ::testing::WithParamInterface<OrderCase> {
protected:
    ShellOrderTest()
    {
        width = 640;  // the golden pictures' size
        height = 360;
    }

    void TearDown() override
    {
        // The hook is a global and would still be called by later tests if it were not cleared.
        BeforeFinishFrame = nullptr;
        SceneShutdown();
        RunFolderTest::TearDown();
    }
};

TEST_P(ShellOrderTest, PictureIsTheInnermostFirstOne)
{
    const OrderCase c = GetParam();
    ASSERT_TRUE(SceneInit());
    OffscreenTarget target(ClientWidth, ClientHeight, c.depthFormat);
    SKIP_WITHOUT_GL_FEATURE(target.Ok(), "framebuffer objects");
    MainWindowProc(MainWindow, WM_SIZE, 0, LPARAM((ClientHeight << 16) | ClientWidth));
    glViewport(0, 0, ClientWidth, ClientHeight);
    CurrentModel = c.model;
    FrameSeconds = 0.0f;
    BeforeFinishFrame = ReadSceneFrame;
    const Matrix4 startView = ViewMatrix;
    FurModel& m = FurModels[c.model];
    const float startHeight = m.furHeight;
    const long pixels = long(ClientWidth) * ClientHeight;
    const long bound = pixels / 10000;  // 0.01 %

    long furPixels = 0;
    for (const unsigned layers : {1u, 2u, 30u, 256u}) {
        for (const float furHeight : {startHeight, 1.0f, 3.0f, 10.0f}) {
            SCOPED_TRACE(std::to_string(layers) + " shells, fur height " +
                         std::to_string(furHeight));
            m.layerCount = layers;
            m.furHeight = furHeight;
            PlaceCamera(c.model, c.pose, startView);
            SceneRender();
            ASSERT_EQ(sceneFrame.size(), std::size_t(pixels) * 4);
            DrawInnermostFirst(m);
            const std::vector<unsigned char> reference = ReadPicture();
            const long differing = CountDiffering(sceneFrame, reference);
            if (layers == 30 && furHeight == startHeight)
                EXPECT_EQ(differing, 0) << "start values: the same picture";
            else
                EXPECT_LE(differing, bound) << "only depth ties may differ";
            for (std::size_t i = 0; i + 3 < reference.size(); i += 4)
                furPixels += reference[i + 1] > 0;  // the background has no green
        }
    }
    EXPECT_GT(furPixels, 0) << "the pose shows fur";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

std::vector<OrderCase> OrderCases()
{
    std::vector<OrderCase> cases;
    for (const GLenum depth : {GLenum(GL_DEPTH_COMPONENT24), GLenum(GL_DEPTH_COMPONENT16)})
        for (const int model : {1, 0})
            for (const Pose pose : {Pose::Start, Pose::Grazing, Pose::InsideFur})
                cases.push_back({model, pose, depth});
    return cases;
}

// Test names must be unique and made of letters and digits, so the three parameters are joined as
// in Model1StartViewDepth24.
INSTANTIATE_TEST_SUITE_P(Orders, ShellOrderTest, ::testing::ValuesIn(OrderCases()),
                         [](const ::testing::TestParamInfo<OrderCase>& info) {
                             return "Model" + std::to_string(info.param.model) +
                                    PoseName(info.param.pose) +
                                    (info.param.depthFormat == GL_DEPTH_COMPONENT16 ? "Depth16"
                                                                                    : "Depth24");
                         });

}  // namespace
