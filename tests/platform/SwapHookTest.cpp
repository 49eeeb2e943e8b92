// The swap hook: SwapBuffers calls it with the device context while the back buffer still
// holds the finished frame, once per swap; PlatformShutdown removes it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#define FUR_PLATFORM_INTERNAL 1
#include "platform/PlatformInternal.h"
#include "tests/support/GlTestContext.h"

namespace {

int hookCalls = 0;
HDC hookDc = nullptr;
unsigned char backBufferRed = 0;

void RecordingHook(HDC dc)
{
    ++hookCalls;
    hookDc = dc;
    unsigned char pixel[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    backBufferRed = pixel[0];
}

TEST(SwapHook, RunsBeforeEachSwapWithTheFinishedFrame)
{
    hookCalls = 0;
    {
        GlTestContext gl(64, 64);
        ASSERT_TRUE(gl.Ok()) << PlatformLastError();
        PlatformSetSwapHook(RecordingHook);
        glDrawBuffer(GL_BACK);
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SwapBuffers(gl.dc);
        EXPECT_EQ(hookCalls, 1);
        EXPECT_EQ(hookDc, gl.dc);
        EXPECT_EQ(backBufferRed, 255) << "the hook sees the frame before it is swapped away";
        SwapBuffers(nullptr);
        EXPECT_EQ(hookCalls, 1) << "no swap, no call";
        PlatformSetSwapHook(nullptr);
        SwapBuffers(gl.dc);
        EXPECT_EQ(hookCalls, 1) << "a removed hook is not called";
        PlatformSetSwapHook(RecordingHook);
    }  // the context's end runs PlatformShutdown
    EXPECT_EQ(platformState.swapHook, nullptr) << "the shutdown removes the hook";
}

}  // namespace
