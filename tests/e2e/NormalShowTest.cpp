// Showing the window at its own size (the command line's --size) on a private X server, with
// and without a window manager: the window keeps the client size it was made with, and the
// show queues one resize of that size, marked as a restored window, ahead of one paint.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/GlTestContext.h"
#include "tests/support/PrivateDisplay.h"
#include "window/RenderContext.h"
#include "window/Window.h"

namespace {

LRESULT PlainProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

class NormalShow : public ::testing::TestWithParam<bool> {};

TEST_P(NormalShow, KeepsTheSizeAndQueuesOneResizeBeforeOnePaint)
{
    const bool windowManager = GetParam();
    PrivateDisplay x(1024, 768, windowManager);
    ASSERT_TRUE(x.Ok()) << x.Error();
    ScopedEnvironment display("DISPLAY", x.Name());

    ASSERT_TRUE(RegisterWindowClass("glclass", PlainProc)) << PlatformLastError();
    MainWindow = CreateMainWindow("glclass", "glwin", 500, 300);
    ASSERT_NE(MainWindow, nullptr) << PlatformLastError();
    ASSERT_TRUE(InitRenderContext()) << PlatformLastError();
    ShowWindowNormal(MainWindow);

    std::vector<MSG> shown;
    MSG msg;
    while (PeekMessage(&msg))
        shown.push_back(msg);
    int resizes = 0, paints = 0;
    std::size_t resizeAt = 0, paintAt = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].message == WM_SIZE) {
            ++resizes;
            resizeAt = i;
            EXPECT_EQ(shown[i].wParam, 0u) << "SIZE_RESTORED: the window is not maximised";
            EXPECT_EQ(LowWord(std::uintptr_t(shown[i].lParam)), 500u);
            EXPECT_EQ(HighWord(std::uintptr_t(shown[i].lParam)), 300u);
        } else if (shown[i].message == WM_PAINT) {
            ++paints;
            paintAt = i;
        }
    }
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(paints, 1);
    EXPECT_LT(resizeAt, paintAt) << "the resize comes before the paint";
    int width = 0, height = 0;
    GetClientSize(MainWindow, &width, &height);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 300);

    ReleaseRenderContext();
    DestroyMainWindow(MainWindow);
    MainWindow = nullptr;
    PlatformShutdown();
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, NormalShow, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithWindowManager" : "WithoutWindowManager";
                         });
