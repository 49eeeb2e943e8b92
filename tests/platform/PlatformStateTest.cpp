// The platform layer's one state record: after PlatformShutdown nothing of a first run is left,
// so a second start in the same process behaves as the first one did.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define FUR_PLATFORM_INTERNAL 1
#include "platform/PlatformInternal.h"
#include "tests/support/GlTestContext.h"

namespace {

constexpr std::uint32_t FrozenTicks = 0xDEADBEEFu;
std::uint32_t FrozenTickSource() { return FrozenTicks; }
void SilentBox(const char*, const char*) {}

}  // namespace

TEST(PlatformState, ShutdownResetsEveryFieldAndASecondStartIsClean)
{
    // A first run that leaves something in every field the layer keeps.
    {
        GlTestContext first(200, 150);
        ASSERT_TRUE(first.Ok()) << PlatformLastError();
        TEXTMETRIC metrics{};
        ASSERT_TRUE(GetTextMetrics(first.dc, &metrics)) << "the font is loaded in the first run";
        PlatformHoldKey('J', true);
        PlatformSetTickSource(FrozenTickSource);
        PlatformSetMessageBoxHook(SilentBox);
        PostMessage(first.window, WM_CHAR, 'x', 0);
        PostQuitMessage(7);
        SetPlatformError("left over from the first run");
        ASSERT_TRUE(AsyncKeyDown('J'));
        ASSERT_EQ(GetTickCount(), FrozenTicks);
    }  // the context's end runs PlatformShutdown

    EXPECT_FALSE(platformState.sdlReady);
    EXPECT_EQ(platformState.lastError, "");
    EXPECT_EQ(platformState.className, "") << "the window class is registered anew";
    EXPECT_EQ(platformState.classProc, nullptr);
    EXPECT_EQ(platformState.eventWindow, nullptr);
    EXPECT_TRUE(platformState.messages.empty()) << "no message of the first run is handed out";
    EXPECT_EQ(platformState.messageBoxHook, nullptr);
    EXPECT_TRUE(platformState.keysHeldByTest.none());
    EXPECT_EQ(platformState.tickSource, nullptr);
    EXPECT_FALSE(platformState.font.tried) << "the font is looked up again";
    EXPECT_EQ(platformState.font.face, nullptr);
    EXPECT_EQ(platformState.font.library, nullptr);
    EXPECT_EQ(platformState.font.path, "");

    // The second start, seen from outside the layer.
    GlTestContext second(200, 150);
    ASSERT_TRUE(second.Ok()) << PlatformLastError();
    EXPECT_FALSE(AsyncKeyDown('J')) << "a key held in the first run is not held now";
    EXPECT_NE(GetTickCount(), FrozenTicks) << "the real counter is back";
    EXPECT_STREQ(PlatformLastError(), "");
    std::vector<unsigned> stale;
    MSG msg;
    while (PeekMessage(&msg)) {
        if ((msg.message == WM_CHAR && msg.wParam == 'x') || msg.message == WM_QUIT)
            stale.push_back(msg.message);
    }
    EXPECT_TRUE(stale.empty()) << "the first run's queued character or quit came back";
    TEXTMETRIC metrics{};
    EXPECT_TRUE(GetTextMetrics(second.dc, &metrics)) << "the font loads again after its release";
    EXPECT_GT(metrics.tmHeight, 0);
    EXPECT_FALSE(PlatformFontPath().empty());
}
