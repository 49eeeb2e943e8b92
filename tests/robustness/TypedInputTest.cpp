// A megabyte typed into the entry line through the real message path: character messages
// posted to the queue and dispatched to the real window procedure, with the whole scene set
// up from a run folder. The line is kept whole, formatted whole, wrapped on screen, and the
// frames that show it complete; their duration is reported, not judged.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/MainLoop.h"
#include "app/WindowProc.h"
#include "overlay/Overlay.h"
#include "scene/FurScene.h"
#include "tests/robustness/RobustnessSupport.h"
#include "tests/support/GlTestContext.h"
#include "window/RenderContext.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 480;

// Every byte that is typed as itself: printable text, percent signs that must stay text, and
// control characters (Enter, Escape and Backspace have their own meaning and are left out;
// a zero byte cannot come from the keyboard).
std::string TypedBytes(std::size_t size)
{
    const std::string pattern = std::string("100% %s%n%d%%x \t\x01\x07\x0b\x1f\x7f\x80\xa0\xff|") +
                                "abcdefghijklmnopqrstuvwxyz";
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() < size)
        bytes += pattern;
    bytes.resize(size);
    for (std::size_t at = 8191; at < size; at += 8192)
        bytes[at] = '\n';  // an occasional line feed, the one byte with a meaning on screen
    return bytes;
}

class TypedInput : public RenderContextTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(DemoRunDir().empty()) << "FUR_RUN_DIR names the demo's data folder";
        CopyDemoData(run.Path());
        inRun = std::make_unique<WorkingDirectory>(run.Path());
        ASSERT_TRUE(inRun->Ok()) << run.Path();

        width = Width;
        height = Height;
        windowProc = MainWindowProc;
        RenderContextTest::SetUp();
        if (HasFatalFailure())
            return;
        // What showing the window delivers: the size, then the first paint (scene set-up).
        PostMessage(MainWindow, WM_SIZE, 0, MakeLParam(Width, Height));
        PostMessage(MainWindow, WM_PAINT, 0, 0);
        DispatchAll();
        ASSERT_TRUE(SceneReady) << "the first paint set the scene up";
    }

    void TearDown() override
    {
        if (SceneReady)
            SceneShutdown();
        RenderContextTest::TearDown();
        inRun.reset();
    }

    // As the main loop does, but only until the queue is empty.
    void DispatchAll()
    {
        MSG msg;
        while (PeekMessage(&msg))
            if (msg.message != WM_QUIT)
                DispatchMessage(&msg);
    }

    TempDir run;
    std::unique_ptr<WorkingDirectory> inRun;
};

TEST_F(TypedInput, AMegabyteLineIsKeptFormattedWrappedAndDrawn)
{
    const std::string typed = TypedBytes(1u << 20);
    PostMessage(MainWindow, WM_CHAR, 13, 1);
    for (unsigned char c : typed)
        PostMessage(MainWindow, WM_CHAR, c, 1);
    DispatchAll();
    ASSERT_TRUE(EntryLineOpen);
    ASSERT_EQ(InputLine.size(), typed.size());
    EXPECT_TRUE(InputLine == typed) << "every byte typed is kept as it is";

    // The line reaches the overlay as a "%s" argument: whole, percent signs as text.
    HudLines.clear();
    HudPrint("%s", InputLine.c_str());
    ASSERT_EQ(HudLines.size(), 1u);
    EXPECT_TRUE(HudLines[0].text == typed) << "formatted without cutting or interpreting";
    HudLines.clear();

    // On screen it wraps at the client width: far more screen lines than line feeds.
    const std::vector<OverlayStep> steps =
        LayoutText({TextLine{typed, {1, 1, 1, 1}}}, ClientWidth, FontMetrics.tmHeight,
                   FontMetrics.tmAveCharWidth);
    std::size_t glyphs = 0, rasterMoves = 0, feeds = 0;
    for (const OverlayStep& step : steps) {
        glyphs += step.kind == OverlayStep::Glyph;
        rasterMoves += step.kind == OverlayStep::RasterPos;
    }
    for (char c : typed)
        feeds += c == '\n';
    EXPECT_EQ(glyphs, typed.size() - feeds) << "every byte but the line feeds is a glyph";
    EXPECT_GT(rasterMoves, feeds + 1000) << "the long runs between line feeds wrap";

    // Real frames with the line open, as the main loop renders them.
    while (glGetError() != GL_NO_ERROR) {
    }
    double slowest = 0, total = 0;
    const int frames = 3;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        RenderFrame();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, seconds);
        total += seconds;
    }
    EXPECT_TRUE(HudLines.empty()) << "each frame ended in FinishFrame";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::printf("frame time with a 1 MiB entry line at %dx%d: mean %.3f s, slowest %.3f s\n",
                ClientWidth, ClientHeight, total / frames, slowest);
    RecordProperty("MeanFrameMilliseconds", int(total / frames * 1000));

    // Backspace still takes the last byte; Escape closes and empties the line.
    PostMessage(MainWindow, WM_CHAR, 8, 1);
    DispatchAll();
    EXPECT_EQ(InputLine.size(), typed.size() - 1);
    PostMessage(MainWindow, WM_CHAR, 27, 1);
    DispatchAll();
    EXPECT_FALSE(EntryLineOpen);
    EXPECT_TRUE(InputLine.empty());
    RenderFrame();
    EXPECT_TRUE(CameraKeysEnabled) << "the camera keys are back";
}

}  // namespace
