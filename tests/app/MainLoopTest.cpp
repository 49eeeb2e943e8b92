// Frame timing, the sliding frame-time history and the camera keys of the main loop.
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/MainLoop.h"
#include "app/WindowProc.h"
#include "math/Camera.h"
#include "scene/FurScene.h"
#include "tests/support/GlTestContext.h"
#include "window/FrameClock.h"

namespace {

// A tick counter that advances by a fixed step on every reading.
std::uint32_t tickNow = 0;
std::uint32_t tickStep = 0;
// Returns the value from before the step, so the first reading is exactly what a test put in
// tickNow. The addition is unsigned and wraps to 0 past the top.
std::uint32_t SteppingTicks()
{
    const std::uint32_t now = tickNow;
    tickNow += tickStep;
    return now;
}

}  // namespace

TEST(FrameHistory, GrowsToTwentyThenSlidesOldestFirst)
{
    ResetFrameClock();
    for (int frame = 1; frame <= 3; ++frame)
        RecordFrameTime(float(frame));
    EXPECT_EQ(FrameTimeCount, 3);
    EXPECT_EQ(FrameTimeHistory[0], 1.0f);
    EXPECT_EQ(FrameTimeHistory[2], 3.0f);

    // With 25 times recorded and room for 20, the first five have slid out: entry 0 holds frame 6
    // and entry 19 holds frame 25.
    for (int frame = 4; frame <= 25; ++frame)
        RecordFrameTime(float(frame));
    EXPECT_EQ(FrameTimeCount, 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(FrameTimeHistory[i], float(6 + i)) << "entry " << i << " holds frame " << 6 + i;
}

TEST(FrameTiming, TickDifferenceAcrossAWrap)
{
    EXPECT_EQ(TickDifference(100, 116), 16u);
    // From 0xFFFFFFF8 it is 8 ticks to the wrap and 8 more after it, which makes 16. Unsigned
    // subtraction gives this without a special case.
    EXPECT_EQ(TickDifference(0xFFFFFFF8u, 8), 16u);
    EXPECT_EQ(TickDifference(5, 5), 0u);
}

TEST(CameraKeys, StepsScaleWithThePreviousFrame)
{
    // The expected moves come from 2 units a second: 2 * 0.016 s = 0.032, and ten times that,
    // 0.32, with Shift held. Elements 12, 13 and 14 are the x, y and z of the translation.
    struct Case {
        int key;
        bool shift;
        int element;  // ViewMatrix element that the move changes from the identity
        double expected;
    } cases[] = {
        {VK_UP, false, 14, 0.032},   {VK_UP, true, 14, 0.32},     {VK_DOWN, false, 14, -0.032},
        {VK_LEFT, false, 12, 0.032}, {VK_RIGHT, true, 12, -0.32}, {VK_PRIOR, false, 13, -0.032},
        {VK_NEXT, false, 13, 0.032},
    };
    for (const Case& c : cases) {
        // The keys change the matrix already there and held keys stay held, so each case starts
        // again from the identity with no key down.
        ViewMatrix.SetIdentity();
        FrameSeconds = 0.016f;
        PlatformReleaseAllKeys();
        PlatformHoldKey(c.key, true);
        PlatformHoldKey(VK_SHIFT, c.shift);
        ApplyCameraKeys();
        EXPECT_NEAR(ViewMatrix.m[c.element], c.expected, 1e-6)
            << "key " << c.key << " shift " << c.shift;
    }
    PlatformReleaseAllKeys();
}

TEST(CameraKeys, TurnsIgnoreShiftAndOppositeKeysCancel)
{
    // A quarter of pi a second for 0.016 s is about 0.012566 radians, with or without Shift.
    const double turn = 3.1415927 / 4 * 0.016;
    for (bool shift : {false, true}) {
        ViewMatrix.SetIdentity();
        FrameSeconds = 0.016f;
        PlatformReleaseAllKeys();
        PlatformHoldKey('J', true);
        PlatformHoldKey(VK_SHIFT, shift);
        ApplyCameraKeys();
        // A turn by -a about y puts -sin a into element 8.
        EXPECT_NEAR(ViewMatrix.m[8], -std::sin(turn), 1e-6) << "shift " << shift;
        EXPECT_NEAR(ViewMatrix.m[0], std::cos(turn), 1e-6);
    }

    ViewMatrix.SetIdentity();
    PlatformReleaseAllKeys();
    // Each key is held together with its opposite. The result is compared within a tolerance
    // because turning there and back may leave rounding behind. Indices 0, 5, 10 and 15, where i %
    // 5 is 0, are the diagonal of the identity.
    for (int key : std::initializer_list<int>{VK_LEFT, VK_RIGHT, 'U', 'O'})
        PlatformHoldKey(key, true);
    ApplyCameraKeys();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ViewMatrix.m[i], (i % 5 == 0) ? 1.0 : 0.0, 1e-6) << "element " << i;

    // The four keys from the step above are still held here, and Up and L join them. With a frame
    // time of 0 every step and angle is 0, so the matrix must equal the identity exactly.
    ViewMatrix.SetIdentity();
    FrameSeconds = 0.0f;
    PlatformHoldKey(VK_UP, true);
    PlatformHoldKey('L', true);
    ApplyCameraKeys();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(ViewMatrix.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "a frame of 0 s moves nothing";
    }
    PlatformReleaseAllKeys();
}

// Whole frames through the real scene, with a tick counter the test controls.
class TimedFrames : public RunFolderTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base class only returns from that function, so it has to be asked
        // for here before the scene is set up.
        RunFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(SceneInit());
        ResetFrameClock();
    }
    void TearDown() override
    {
        PlatformSetTickSource(nullptr);
        PlatformReleaseAllKeys();
        SceneShutdown();
        RunFolderTest::TearDown();
    }
};

TEST_F(TimedFrames, FirstFrameMovesNothingAndEachFrameIsMeasured)
{
    const Matrix4 start = ViewMatrix;
    // The first reading is 0xFFFFFFF0 and the second is 0, so the very first measured difference
    // already spans the wrap and must still be 16 ms.
    tickNow = 0xFFFFFFF0u;  // the counter wraps during these frames
    tickStep = 16;
    PlatformSetTickSource(SteppingTicks);
    PlatformHoldKey(VK_UP, true);

    // The keys are applied with the time of the frame before, which is 0 after the reset. Only
    // then is this frame's own 16 ms stored, ready to scale the next one.
    RenderFrame();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ViewMatrix.m[i], start.m[i]) << "the first frame's keys are scaled by 0 s";
    EXPECT_FLOAT_EQ(FrameSeconds, 0.016f);
    EXPECT_EQ(FrameTimeCount, 1);
    EXPECT_FLOAT_EQ(FrameTimeHistory[0], 0.016f) << "the first entry is the first frame's own time";

    RenderFrame();
    RenderFrame();
    EXPECT_EQ(FrameTimeCount, 3);
    EXPECT_FLOAT_EQ(FrameTimeHistory[2], 0.016f);
    // Three frames were drawn but only the last two moved the camera, each by 2 * 0.016 = 0.032.
    EXPECT_NEAR(ViewMatrix.m[14] - start.m[14], 2 * 0.032, 1e-5)
        << "two frames of Up after the first";
}

TEST_F(TimedFrames, OpenEntryLineSuspendsTheCameraKeysButNotTheScene)
{
    // Character 13 opens the entry line, and that switches the camera keys off.
    MainWindowProc(MainWindow, WM_CHAR, 13, 0);
    ASSERT_FALSE(CameraKeysEnabled);
    const Matrix4 start = ViewMatrix;
    // A frame time above 0 is needed for the check to mean anything: at 0 s the camera would stand
    // still even with its keys enabled. At 0.1 s, Up would move it by 0.2.
    FrameSeconds = 0.1f;
    PlatformHoldKey(VK_UP, true);
    PlatformHoldKey('J', true);
    PlatformHoldKey('A', true);
    const float sizeBefore = FurModels[CurrentModel].furSize;
    RenderFrame();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ViewMatrix.m[i], start.m[i]) << "camera keys do nothing while the line is open";
    EXPECT_GT(FurModels[CurrentModel].furSize, sizeBefore) << "the scene's own keys still act";
}
