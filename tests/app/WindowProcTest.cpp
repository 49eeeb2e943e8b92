// The window procedure: projection and viewport on resize, the entry line, the drag, the
// first paint's failure path and the end of the run.
#include <cmath>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/MainLoop.h"
#include "app/ProgramState.h"
#include "app/WindowProc.h"
#include "glext/Extensions.h"
#include "math/Camera.h"
#include "overlay/Overlay.h"
#include "scene/FurScene.h"
#include "tests/support/GlTestContext.h"

namespace {

constexpr double Pi = 3.14159265358979;

// RecordBox has no context argument, so it leaves its findings at file level. The list outlives a
// test and has to be emptied before one counts on it.
std::vector<std::string> boxes;
void RecordBox(const char* text, const char* caption)
{
    boxes.push_back(std::string(caption) + ": " + text);
}

}  // namespace

using Resize = GlTest;

TEST_F(Resize, ProjectionViewportAndClientSize)
{
    // The expected angles follow from a 45 degree field across the shorter side. For 400x800 the
    // vertical field is 2 * atan(tan(22.5°) * 800 / 400) = 79.3 degrees; for 100x1000 the factor
    // is 10, which gives 152.9.
    struct Case {
        int width, height;
        double verticalDegrees;
        double aspect;
    } cases[] = {
        {800, 600, 45.0, 4.0 / 3.0},
        {400, 400, 45.0, 1.0},
        {400, 800, 79.3, 0.5},
        {100, 1000, 152.9, 0.1},
    };
    for (const Case& c : cases) {
        MainWindowProc(gl->window, WM_SIZE, 0, MakeLParam(c.width, c.height));
        GLfloat p[16];
        glGetFloatv(GL_PROJECTION_MATRIX, p);
        // A frustum puts near/top in element 5 and near/right in element 0.
        const double vertical = 2 * std::atan(1.0 / p[5]) * 180 / Pi;
        const double horizontal = 2 * std::atan(1.0 / p[0]) * 180 / Pi;
        EXPECT_NEAR(vertical, c.verticalDegrees, 0.05) << c.width << "x" << c.height;
        // Near cancels in the quotient: (near/top) / (near/right) is right/top, the width over the
        // height.
        EXPECT_NEAR(p[5] / p[0], c.aspect, 1e-5) << c.width << "x" << c.height;
        if (c.height >= c.width) {
            EXPECT_NEAR(horizontal, 45.0, 1e-3) << "the horizontal field holds at 45 degrees";
        }
        // Near 0.1 and far 250 from the depth terms.
        const double n = p[14] / (p[10] - 1), f = p[14] / (p[10] + 1);
        // With p[10] = -(f+n)/(f-n) and p[14] = -2fn/(f-n), subtracting 1 leaves n and adding 1
        // leaves f. The far plane gets the wider tolerance because p[10] + 1 is only about
        // -0.0008, a difference of nearly equal floats that loses digits.
        EXPECT_NEAR(n, 0.1, 1e-4);
        EXPECT_NEAR(f, 250.0, 0.5);

        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
        EXPECT_EQ(ClientWidth, c.width);
        EXPECT_EQ(ClientHeight, c.height);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        // Matrix calls act on the current mode, so a resize that left the projection selected
        // would send later view transforms into the wrong matrix.
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
}

TEST_F(Resize, MinimisedWindowDoesNotFaultAndRestoreRepairs)
{
    // The 1 is SIZE_MINIMIZED, which arrives with a client area of 0 by 0, so the aspect has no
    // usable divisor.
    MainWindowProc(gl->window, WM_SIZE, 1, MakeLParam(0, 0));
    EXPECT_EQ(ClientWidth, 0);
    EXPECT_EQ(ClientHeight, 0);
    // glGetError hands back one recorded error per call, so it takes a loop to discard whatever
    // the zero size raised.
    while (glGetError() != GL_NO_ERROR) {
    }
    MainWindowProc(gl->window, WM_SIZE, 0, MakeLParam(640, 480));
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // An infinity or NaN would survive if the new projection were multiplied onto the old matrix
    // instead of replacing it.
    EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[5]));
    EXPECT_NEAR(2 * std::atan(1.0 / p[5]) * 180 / Pi, 45.0, 1e-3);
}

TEST(EntryLine, MessageSequences)
{
    // Code 13 is Enter, 8 Backspace and 27 Escape. In {13, 'a', 13, 13} the line opens, takes the
    // a, closes with its text kept and opens again empty.
    struct Case {
        const char* name;
        std::vector<WPARAM> typed;
        bool open;
        std::string text;
    } cases[] = {
        {"open, two characters, backspace, close", {13, 'a', 'b', 8, 13}, false, "a"},
        {"Enter again opens an empty line", {13, 'a', 13, 13}, true, ""},
        {"Escape while closed does nothing", {27}, false, ""},
        {"Escape closes and empties", {13, 'x', 27}, false, ""},
        {"Backspace on an empty open line", {13, 8, 8}, true, ""},
        {"characters while closed are dropped", {'q', 13, 'w'}, true, "w"},
        {"percent signs and control bytes are kept",
         {13, '%', 's', '%', 'n', '%', 'x', 9, 0xE4},
         true,
         "%s%n%x\t\xE4"},
        {"only the low byte is appended", {13, 0x1234}, true, "\x34"},
    };
    for (const Case& c : cases) {
        // Enter toggles the line, so each case has to start from the closed state for its first 13
        // to open it.
        ResetProgramState();
        for (WPARAM code : c.typed)
            EXPECT_EQ(MainWindowProc(nullptr, WM_CHAR, code, 0), 0);
        EXPECT_EQ(EntryLineOpen, c.open) << c.name;
        EXPECT_EQ(CameraKeysEnabled, !c.open) << c.name;
        EXPECT_EQ(InputLine, c.text) << c.name;
    }
    ResetProgramState();
}

TEST(EntryLine, TypedTextIsShownAsTyped)
{
    ResetProgramState();
    // The leading \r is code 13 and opens the line. Going through unsigned char keeps a negative
    // char from being sign-extended in the WPARAM.
    for (char ch : std::string("\r%s%n%d %x"))
        MainWindowProc(nullptr, WM_CHAR, WPARAM((unsigned char)ch), 0);
    HudLines.clear();
    // The typed text goes in as an argument, not as the format; as a format, its %n would write
    // through an argument nobody passed.
    HudPrint("%s", InputLine.c_str());
    ASSERT_EQ(HudLines.size(), 1u);
    EXPECT_EQ(HudLines[0].text, "%s%n%d %x");
    HudLines.clear();
    ResetProgramState();
}

TEST(DragTurn, AngleIsAFullCircleAcrossTheClientArea)
{
    // The first drag covers 100 of 400 pixels, a quarter turn. The second goes up 50 of 800,
    // giving -2 * Pi / 16 = -Pi / 8; divided by the width instead, it would be -Pi / 4. One angle
    // is zero in each row, so each matrix element checked below depends on a single angle.
    struct Case {
        int width, height;
        int fromX, fromY, toX, toY;
        double yaw, pitch;
    } cases[] = {
        {400, 300, 10, 10, 110, 10, Pi / 2, 0},
        {400, 800, 10, 100, 10, 50, 0, -Pi / 8},
    };
    for (const Case& c : cases) {
        GlTestContext gl(c.width, c.height);
        ASSERT_TRUE(gl.Ok());
        // The view matrix and the drag flag are globals that outlast a case, so both are set back
        // before the first message.
        ViewMatrix.SetIdentity();
        DragActive = false;
        MainWindowProc(gl.window, WM_LBUTTONDOWN, 1, MakeLParam(c.fromX, c.fromY));
        MainWindowProc(gl.window, WM_MOUSEMOVE, 1, MakeLParam(c.toX, c.toY));
        // From the identity, a yaw by a then a pitch by b gives these elements.
        EXPECT_NEAR(ViewMatrix.m[8], std::sin(c.yaw), 1e-6);
        EXPECT_NEAR(ViewMatrix.m[0], std::cos(c.yaw), 1e-6);
        EXPECT_NEAR(ViewMatrix.m[6], std::sin(c.pitch), 1e-6);
        // The last position follows the pointer, so the next move turns by its own step and not
        // again by the whole drag.
        EXPECT_EQ(DragLastX, c.toX);
        EXPECT_EQ(DragLastY, c.toY);
        MainWindowProc(gl.window, WM_LBUTTONUP, 0, MakeLParam(c.toX, c.toY));
    }
}

TEST(DragTurn, OnlyWhileTheButtonIsDownAndAMissedReleaseKeepsItGoing)
{
    GlTestContext gl(400, 400);
    ASSERT_TRUE(gl.Ok());
    ViewMatrix.SetIdentity();
    DragActive = false;
    MainWindowProc(gl.window, WM_LBUTTONDOWN, 1, MakeLParam(0, 0));
    MainWindowProc(gl.window, WM_LBUTTONUP, 0, MakeLParam(0, 0));
    // 200 of 400 pixels is half a circle: a drag still running would turn m[0] from 1 to -1.
    MainWindowProc(gl.window, WM_MOUSEMOVE, 0, MakeLParam(200, 0));
    EXPECT_FLOAT_EQ(ViewMatrix.m[0], 1.0f) << "a move after the release turns nothing";

    MainWindowProc(gl.window, WM_RBUTTONDOWN, 2, MakeLParam(0, 0));
    // A quarter turn here would bring m[0] to 0.
    MainWindowProc(gl.window, WM_MOUSEMOVE, 2, MakeLParam(100, 0));
    EXPECT_FLOAT_EQ(ViewMatrix.m[0], 1.0f) << "the right button starts no drag";

    MainWindowProc(gl.window, WM_LBUTTONDOWN, 1, MakeLParam(100, 100));
    // The release happened outside the window and was never seen; the next move over the
    // window turns by the whole distance since the last step.
    MainWindowProc(gl.window, WM_MOUSEMOVE, 0, MakeLParam(300, 100));
    // The move carries no button flag in its wParam, yet the drag goes on: it hangs on DragActive,
    // which only the release message clears here. The 200 pixels since the press make half a turn.
    EXPECT_TRUE(DragActive);
    EXPECT_NEAR(ViewMatrix.m[0], std::cos(Pi), 1e-6);
    DragActive = false;
}

TEST(Lifecycle, DestroyPostsQuitWithCodeZeroAndCloseGoesThroughIt)
{
    ASSERT_TRUE(RegisterWindowClass("glclass", MainWindowProc)) << PlatformLastError();
    HWND window = CreateMainWindow("glclass", "glwin", 64, 64);
    ASSERT_NE(window, nullptr) << PlatformLastError();
    MSG msg;
    // Creating the window may queue messages of its own; they are taken out before the close is
    // posted.
    while (PeekMessage(&msg)) {
    }
    PostMessage(window, WM_CLOSE, 0, 0);
    // Only the close and what follows from it count; the window system may add its own.
    std::vector<unsigned> taken;
    while (PeekMessage(&msg)) {
        if (msg.message == WM_CLOSE || msg.message == WM_QUIT)
            taken.push_back(msg.message);
        if (msg.message == WM_QUIT) {
            EXPECT_EQ(msg.wParam, 0u);
        }
        // Dispatching the close runs MainWindowProc, and the quit that results is picked up by a
        // later round of this same loop.
        DispatchMessage(&msg);
    }
    EXPECT_EQ(taken, (std::vector<unsigned>{WM_CLOSE, WM_QUIT}));
    DestroyMainWindow(window);
    PlatformShutdown();
}

using FirstPaint = RenderContextTest;

TEST_F(FirstPaint, SceneSetUpFailureShowsTheBoxAndEndsTheRun)
{
    // The context is real, so the set-up is made to fail by reporting a needed extension as
    // absent.
    ExtensionFlags.GL_ARB_vertex_program = 0;
    boxes.clear();
    // With the hook in place the box text lands in the list, where the test can compare it.
    PlatformSetMessageBoxHook(RecordBox);
    QuitRequested = false;
    SceneReady = false;
    EXPECT_EQ(MainWindowProc(MainWindow, WM_PAINT, 0, 0), 0);
    // The hook comes off before the first ASSERT, which returns from the test on failure and would
    // otherwise leave it set for later tests.
    PlatformSetMessageBoxHook(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ARGH!!!: Es ist leider was schiefgelaufen");
    EXPECT_TRUE(QuitRequested);
    EXPECT_FALSE(SceneReady);
}
