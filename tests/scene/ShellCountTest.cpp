// The shell count from the screen: the nearest visible root or tip sets it, so that adjacent
// shells lie at most half a pixel apart there on the screen and one shell fewer would not; it
// stays within its range; and in the scene it follows the camera and shows on the help line.
#include <cmath>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "math/Camera.h"
#include "math/Matrix4.h"
#include "overlay/Overlay.h"
#include "scene/FurLook.h"
#include "scene/FurScene.h"
#include "scene/ShellCount.h"
#include "tests/support/GlTestContext.h"
#include "window/FrameClock.h"
#include "window/Window.h"

namespace {

constexpr int ViewportHeight = 360;
constexpr float Aspect = 640.0f / 360.0f;

// The projection of the demo's window at 640 x 360: 45 degrees vertically, near 0.1.
Matrix4 Projection()
{
    const double f = 1.0 / std::tan(22.5 * 3.14159265358979 / 180.0);
    const double n = 0.1, far = 250.0;
    Matrix4 p(float(f / Aspect), 0, 0, 0, 0, float(f), 0, 0, 0, 0, float((far + n) / (n - far)), -1,
              0, 0, float(2 * far * n / (n - far)), 0);
    return p;
}

// One surface point at (x, y, -depth) in front of an eye at the origin looking along -z, its
// normal across the view (along +y), so its strands stand side-on.
std::vector<MeshVertex> PointAt(float x, float y, float depth)
{
    MeshVertex v;
    v.position = Vec3(x, y, -depth);
    v.normal = Vec3(0, 1, 0);
    return {v};
}

// The screen distance in pixels between shells i and i + 1 of count over the point, seen by
// the identity view.
double ShellGapInPixels(const MeshVertex& v, float height, unsigned count, unsigned i)
{
    const Matrix4 p = Projection();
    auto screenY = [&](unsigned shell) {
        const double h = double(height) * double(ShellFraction(shell, count));
        const double y = double(v.position.y) + double(v.normal.y) * h;
        const double z = double(v.position.z);
        const double clipY = double(p.m[5]) * y;
        const double clipW = -z;
        return clipY / clipW * 0.5 * ViewportHeight;
    };
    return std::fabs(screenY(i + 1) - screenY(i));
}

}  // namespace

TEST(ShellCount, AdjacentShellsLieAtMostHalfAPixelApartAndOneFewerWouldNot)
{
    Matrix4 view;
    view.SetIdentity();
    const Matrix4 projection = Projection();
    for (float depth : {40.0f, 8.0f, 2.0f, 0.9f}) {
        for (float height : {0.3f, 0.5f}) {
            const std::vector<MeshVertex> point = PointAt(0.0f, -0.1f, depth);
            const unsigned n =
                ScreenShellCount(point, height, view.m, projection.m, ViewportHeight);
            ASSERT_GE(n, 2u) << "depth " << depth;
            EXPECT_LE(ShellGapInPixels(point[0], height, n, 0), AutoShellGap + 1e-4)
                << "depth " << depth << ", height " << height << ": " << n << " shells";
            EXPECT_GT(ShellGapInPixels(point[0], height, n - 1, 0), AutoShellGap)
                << "depth " << depth << ", height " << height << ": " << n - 1
                << " shells would do";
        }
    }
}

TEST(ShellCount, TheNearestVisiblePointSetsIt)
{
    Matrix4 view;
    view.SetIdentity();
    const Matrix4 projection = Projection();
    auto count = [&](const std::vector<MeshVertex>& samples) {
        return ScreenShellCount(samples, 0.3f, view.m, projection.m, ViewportHeight);
    };
    const std::vector<MeshVertex> far = PointAt(0, 0, 10);
    std::vector<MeshVertex> both = far;
    both.push_back(PointAt(0.2f, 0, 2)[0]);
    EXPECT_GT(count(both), count(far)) << "a nearer point in view raises the count";
    EXPECT_EQ(count(both), count(PointAt(0.2f, 0, 2)));

    const struct {
        const char* what;
        std::vector<MeshVertex> extra;
    } ignored[] = {
        {"behind the eye", PointAt(0, 0, -1)},
        {"nearer than the near plane", PointAt(0, 0, 0.05f)},
        {"left of the view", PointAt(-5, 0, 2)},
        {"above the view", PointAt(0, 3, 2)},
    };
    for (const auto& c : ignored) {
        std::vector<MeshVertex> samples = far;
        samples.insert(samples.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(count(samples), count(far)) << c.what << " does not count";
    }
    EXPECT_EQ(count({}), LeastAutoShells) << "nothing in view";
    EXPECT_EQ(ScreenShellCount(far, 0.0f, view.m, projection.m, ViewportHeight), LeastAutoShells)
        << "no fur";
    EXPECT_EQ(ScreenShellCount(PointAt(0, 0, 0.11f), 0.3f, view.m, projection.m, 1440),
              MostAutoShells)
        << "at most the most shells";
    EXPECT_EQ(ScreenShellCount(far, -0.3f, view.m, projection.m, ViewportHeight), count(far))
        << "fur turned inwards counts by its height as well";
}

// In the scene: the count follows the camera from frame to frame and is on the help line.
class ShellCountSceneTest : public RunFolderTest {
protected:
    void TearDown() override
    {
        BeforeFinishFrame = nullptr;
        SceneShutdown();
        RunFolderTest::TearDown();
    }
};

// The help lines of the frame being finished.
std::vector<std::string> helpLines;
void KeepHelpLines()
{
    helpLines.clear();
    for (const TextLine& line : HudLines)
        helpLines.push_back(line.text);
}

TEST_F(ShellCountSceneTest, FollowsTheCameraAndShowsOnTheHelpLine)
{
    ASSERT_TRUE(SceneInit());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    SetPerspective(45.0f, float(ClientWidth) / float(ClientHeight), 0.1f, 250.0f);
    glMatrixMode(GL_MODELVIEW);
    SceneLook.autoShells = true;
    BeforeFinishFrame = KeepHelpLines;
    CurrentModel = 0;
    FrameSeconds = 0.0f;
    SceneRender();
    const unsigned atStart = FurModels[0].layerCount;
    bool shown = false;
    for (const std::string& line : helpLines)
        shown = shown || line.find("currently " + std::to_string(atStart) +
                                   " (auto: from the screen)") != std::string::npos;
    EXPECT_TRUE(shown) << "the help line shows the count and that it is automatic";

    CameraTranslate(0.0f, 0.0f, 6.0f);  // towards the torus
    SceneRender();
    EXPECT_GT(FurModels[0].layerCount, atStart) << "nearer, more shells";
    CameraTranslate(0.0f, 0.0f, -30.0f);
    SceneRender();
    EXPECT_LT(FurModels[0].layerCount, atStart) << "further away, fewer";
    SceneLook.autoShells = false;
}
