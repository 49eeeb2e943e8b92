// Two roads to a frame, through the real scene and overlay: the main loop's timed frame, which
// queues the typed line ahead of the scene's own lines, and a later paint's frame, which is
// neither timed nor moves the camera.
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/MainLoop.h"
#include "app/WindowProc.h"
#include "math/Camera.h"
#include "overlay/Overlay.h"
#include "scene/FurScene.h"
#include "tests/support/Feedback.h"
#include "tests/support/GlObjects.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/RecordingFont.h"
#include "window/RenderContext.h"

namespace {

std::uint32_t tickNow = 0;
std::uint32_t SteppingTicks()  // 16 ms on every reading
{
    const std::uint32_t now = tickNow;
    tickNow += 16;
    return now;
}

// The text a draw sends through the font lists, under the recording font: the overlay's
// characters in the order drawn. False when the draw sent anything but the font's markers and
// bitmaps, or more than the buffer holds.
bool DrawnCharacters(void (*draw)(), std::string* text)
{
    InstallRecordingFont();
    const FeedbackCapture capture = CaptureFeedback(draw);
    if (capture.overflow ||
        capture.otherTokens != int(capture.markers.size() + capture.glyphs.size()))
        return false;
    *text += MarkedText(capture);
    return true;
}

}  // namespace

// The demo after its first paint: scene set up, first frame drawn.
class FrameRoad : public RunFolderTest {
protected:
    void SetUp() override
    {
        width = 800;  // wide enough that no line wraps
        RunFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        MainWindowProc(MainWindow, WM_PAINT, 0, 0);
        ASSERT_TRUE(SceneReady) << "the first paint set the scene up";
        // Nothing of the meshes reaches the feedback buffer.
        emptyList.Record(NoCalls);
        for (int m = 0; m < 2; ++m) {
            meshes[m] = FurModels[m].displayList;
            FurModels[m].displayList = emptyList.Name();
        }
    }

    void TearDown() override
    {
        PlatformSetTickSource(nullptr);
        PlatformReleaseAllKeys();
        if (SceneReady) {
            for (int m = 0; m < 2; ++m)
                FurModels[m].displayList = meshes[m];
            emptyList.Release();
            SceneShutdown();
        }
        RunFolderTest::TearDown();
    }

    DisplayList emptyList;
    GLuint meshes[2] = {0, 0};
};

TEST_F(FrameRoad, TypedLineIsTheFirstOverlayLineOfTheFrameAndNeverAFormat)
{
    // Typed into the open entry line: conversions that would format something else, or
    // nothing at all, if the text were ever used as a format.
    const std::string typed = "50%% of %s";
    MainWindowProc(MainWindow, WM_CHAR, 13, 0);
    for (char c : typed)
        MainWindowProc(MainWindow, WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 0);
    ASSERT_EQ(InputLine, typed);
    ASSERT_FALSE(CameraKeysEnabled);

    std::string logged;
    for (const TextLine& line : LogLines)
        logged += line.text;
    std::string drawn;
    ASSERT_TRUE(DrawnCharacters(RenderFrame, &drawn)) << "only glyphs reach the feedback buffer";

    ASSERT_EQ(drawn.compare(0, logged.size(), logged), 0) << "the persistent lines come first";
    EXPECT_EQ(drawn.substr(logged.size(), typed.size()), typed)
        << "the typed line, exactly as typed, is the frame's first line: " << drawn;
    const std::string afterTyped = drawn.substr(logged.size() + typed.size());
    const bool sceneLineFollows = afterTyped.rfind("Q for anisotropy of ", 0) == 0 ||
                                  afterTyped.rfind("1 and 2 change models", 0) == 0;
    EXPECT_TRUE(sceneLineFollows) << "the scene's first help line follows it: " << afterTyped;
}

TEST_F(FrameRoad, LaterPaintDrawsAFrameButLeavesTheClockAndTheCameraAlone)
{
    FrameTimeCount = 0;
    for (float seconds : {0.5f, 0.25f, 0.125f})
        RecordFrameTime(seconds);
    FrameSeconds = 0.25f;
    tickNow = 1000;
    PlatformSetTickSource(SteppingTicks);  // a timed frame would measure 16 ms
    PlatformHoldKey(VK_UP, true);
    PlatformHoldKey('J', true);
    const Matrix4 view = ViewMatrix;
    HudPrint("queued before the paint");

    MainWindowProc(MainWindow, WM_PAINT, 0, 0);

    EXPECT_TRUE(HudLines.empty()) << "the paint drew a frame: its end took the queued line";
    EXPECT_EQ(FrameSeconds, 0.25f) << "a paint's frame is not measured";
    ASSERT_EQ(FrameTimeCount, 3) << "a paint's frame adds nothing to the history";
    EXPECT_EQ(FrameTimeHistory[0], 0.5f);
    EXPECT_EQ(FrameTimeHistory[1], 0.25f);
    EXPECT_EQ(FrameTimeHistory[2], 0.125f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ViewMatrix.m[i], view.m[i]) << "a paint's frame applies no camera keys";

    // The same state through the main loop's frame does all three, so the checks above can fail.
    RenderFrame();
    EXPECT_FLOAT_EQ(FrameSeconds, 0.016f);
    EXPECT_EQ(FrameTimeCount, 4);
    EXPECT_NE(ViewMatrix.m[14], view.m[14]) << "Up held moves the camera in a timed frame";
}
