// The order in which the camera's moves and turns are applied, where it matters: held keys in
// the order of the main loop's key table, and a diagonal drag turning about the vertical axis
// before the horizontal one. Moves and turns act in camera space and do not commute.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MainLoop.h"
#include "app/WindowProc.h"
#include "math/Camera.h"
#include "tests/support/GlTestContext.h"

namespace {

constexpr double Pi = 3.1415927;

Matrix4 FromIdentity(const std::vector<std::function<void()>>& steps)
{
    ViewMatrix.SetIdentity();
    for (const auto& step : steps)
        step();
    return ViewMatrix;
}

double LargestDifference(const Matrix4& a, const Matrix4& b)
{
    double largest = 0.0;
    for (int i = 0; i < 16; ++i)
        largest = std::max(largest, std::fabs(double(a.m[i]) - double(b.m[i])));
    return largest;
}

}  // namespace

TEST(CameraKeyOrder, HeldKeysActInTheOrderOfTheKeyTable)
{
    // A frame of half a second: moves of 1 unit, turns of pi / 8, large enough that the two
    // orders of each pair end far apart.
    const float dt = 0.5f;
    const float s = CameraMoveSpeed * dt;
    const float a = CameraTurnSpeed * dt;
    struct Case {
        const char* name;
        int first, second;  // in the table's order
        std::function<void()> firstStep, secondStep;
    } cases[] = {
        {"Up, then J", VK_UP, 'J', [=] { CameraTranslate(0, 0, s); }, [=] { CameraRotateY(-a); }},
        {"Left, then L", VK_LEFT, 'L', [=] { CameraTranslate(s, 0, 0); },
         [=] { CameraRotateY(a); }},
        {"Page Down, then O", VK_NEXT, 'O', [=] { CameraTranslate(0, s, 0); },
         [=] { CameraRotateZ(a); }},
        {"L, then I", 'L', 'I', [=] { CameraRotateY(a); }, [=] { CameraRotateX(-a); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix4 inOrder = FromIdentity({c.firstStep, c.secondStep});
        const Matrix4 reversed = FromIdentity({c.secondStep, c.firstStep});
        ASSERT_GT(LargestDifference(inOrder, reversed), 0.05) << "the two orders differ visibly";

        ViewMatrix.SetIdentity();
        FrameSeconds = dt;
        PlatformReleaseAllKeys();
        PlatformHoldKey(c.first, true);
        PlatformHoldKey(c.second, true);
        ApplyCameraKeys();
        EXPECT_LT(LargestDifference(ViewMatrix, inOrder), 1e-6) << "applied in the table's order";
    }
    PlatformReleaseAllKeys();
    FrameSeconds = 0.0f;
    ViewMatrix.SetIdentity();
}

TEST(DragOrder, DiagonalDragTurnsAboutTheVerticalAxisFirst)
{
    GlTestContext gl(400, 300);
    ASSERT_TRUE(gl.Ok()) << PlatformLastError();
    // 100 pixels right in a client 400 wide and 75 down in one 300 high: a quarter turn each.
    const float yaw = float(double(2.0f * float(Pi)) * 100 / 400);
    const float pitch = float(double(2.0f * float(Pi)) * 75 / 300);
    const Matrix4 yawFirst =
        FromIdentity({[=] { CameraRotateY(yaw); }, [=] { CameraRotateX(pitch); }});
    const Matrix4 pitchFirst =
        FromIdentity({[=] { CameraRotateX(pitch); }, [=] { CameraRotateY(yaw); }});
    ASSERT_GT(LargestDifference(yawFirst, pitchFirst), 0.5)
        << "quarter turns about two axes do not commute";

    ViewMatrix.SetIdentity();
    DragActive = false;
    MainWindowProc(gl.window, WM_LBUTTONDOWN, 1, MakeLParam(50, 40));
    MainWindowProc(gl.window, WM_MOUSEMOVE, 1, MakeLParam(150, 115));
    MainWindowProc(gl.window, WM_LBUTTONUP, 0, MakeLParam(150, 115));
    EXPECT_LT(LargestDifference(ViewMatrix, yawFirst), 1e-6)
        << "CameraRotateY for the horizontal movement, then CameraRotateX for the vertical one";
    ViewMatrix.SetIdentity();
}
