// The start-up order seen from inside the program, on a private X server with and without a
// window manager: showing the window delivers its size before its first paint, so the scene is
// set up and its first frame drawn with the real client size and projection.
#include <cmath>
#include <cstdlib>
#include <string>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/MainLoop.h"
#include "app/ProgramState.h"
#include "app/WindowProc.h"
#include "scene/FurScene.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/PrivateDisplay.h"
#include "window/RenderContext.h"

namespace {

// Not square, so that the identity projection of a window never resized differs from the
// perspective of the real size.
constexpr int CreatedWidth = 480;
constexpr int CreatedHeight = 320;

struct FirstPaintSeen {
    bool seen = false;
    bool resizedBefore = false;  // a WM_SIZE had reached the window procedure
    int clientWidth = 0;         // ClientWidth and ClientHeight as the paint found them
    int clientHeight = 0;
    int realWidth = 0;  // the drawable's size at that moment
    int realHeight = 0;
    GLint viewport[4] = {};
    GLfloat projection[16] = {};  // the projection the first frame was drawn with
};

FirstPaintSeen firstPaint;
bool resizeSeen = false;

// The demo's window procedure, watched from the outside.
LRESULT WatchingProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE)
        resizeSeen = true;
    if (message != WM_PAINT || firstPaint.seen)
        return MainWindowProc(window, message, wParam, lParam);
    firstPaint.seen = true;
    firstPaint.resizedBefore = resizeSeen;
    firstPaint.clientWidth = ClientWidth;
    firstPaint.clientHeight = ClientHeight;
    GetClientSize(window, &firstPaint.realWidth, &firstPaint.realHeight);
    glGetIntegerv(GL_VIEWPORT, firstPaint.viewport);
    const LRESULT result = MainWindowProc(window, message, wParam, lParam);
    glGetFloatv(GL_PROJECTION_MATRIX, firstPaint.projection);
    return result;
}

}  // namespace

class FirstPaintSize : public ::testing::TestWithParam<bool> {};

TEST_P(FirstPaintSize, ResizeComesFirstAndTheFirstFrameHasTheRealClientSize)
{
    const bool windowManager = GetParam();
    PrivateDisplay x(1024, 768, windowManager);
    ASSERT_TRUE(x.Ok()) << x.Error();
    ScopedEnvironment display("DISPLAY", x.Name());
    WorkingDirectory runFolder(DemoRunDir());
    ASSERT_TRUE(runFolder.Ok()) << "FUR_RUN_DIR names the folder with the data files";

    firstPaint = FirstPaintSeen();
    resizeSeen = false;
    ASSERT_TRUE(RegisterWindowClass("glclass", WatchingProc)) << PlatformLastError();
    MainWindow = CreateMainWindow("glclass", "glwin", CreatedWidth, CreatedHeight);
    ASSERT_NE(MainWindow, nullptr) << PlatformLastError();
    ASSERT_TRUE(InitRenderContext()) << PlatformLastError();
    ShowWindowMaximized(MainWindow);

    // As the main loop does, up to the first paint: that paint sets the scene up and draws
    // its first frame. Showing queued the paint, so no wait for the X server is needed.
    MSG msg;
    while (!firstPaint.seen && PeekMessage(&msg))
        DispatchMessage(&msg);

    ASSERT_TRUE(firstPaint.seen) << "showing the window queues a paint";
    EXPECT_TRUE(SceneReady) << "the first paint set the scene up";
    EXPECT_TRUE(firstPaint.resizedBefore) << "the resize reaches the window before the first paint";
    EXPECT_GT(firstPaint.realWidth, 0);
    EXPECT_EQ(firstPaint.clientWidth, firstPaint.realWidth)
        << "the first paint knows the real width";
    EXPECT_EQ(firstPaint.clientHeight, firstPaint.realHeight)
        << "the first paint knows the real height";
    EXPECT_EQ(firstPaint.viewport[2], firstPaint.realWidth)
        << "the viewport covers the client area";
    EXPECT_EQ(firstPaint.viewport[3], firstPaint.realHeight)
        << "the viewport covers the client area";
    // Wider than high: a vertical field of 45 degrees and the client's aspect.
    const double aspect = double(firstPaint.realWidth) / firstPaint.realHeight;
    ASSERT_GT(aspect, 1.0);
    EXPECT_NEAR(firstPaint.projection[5], 1.0 / std::tan(22.5 * M_PI / 180.0), 1e-4)
        << "the first frame's projection is the perspective, not the identity";
    EXPECT_NEAR(firstPaint.projection[5] / firstPaint.projection[0], aspect, 1e-4)
        << "the first frame's projection has the real client's aspect";
    if (!windowManager) {
        EXPECT_EQ(firstPaint.realWidth, CreatedWidth)
            << "nothing maximises without a window manager";
        EXPECT_EQ(firstPaint.realHeight, CreatedHeight);
    }

    if (SceneReady)
        SceneShutdown();
    ReleaseRenderContext();
    DestroyMainWindow(MainWindow);
    PlatformShutdown();
    ResetProgramState();
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, FirstPaintSize, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithWindowManager" : "WithoutWindowManager";
                         });
