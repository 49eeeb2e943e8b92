// The previous frame's duration and the sliding window of the last durations.
#include "window/FrameClock.h"

namespace {

// The clock's whole state with its start values: the names of the header refer into it, and
// ResetFrameClock puts it back as the program starts.
struct FrameClockState {
    float frameSeconds = 0.0f;
    float frameTimeHistory[FrameHistorySize] = {};
    int frameTimeCount = 0;
};
FrameClockState frameClock;

}  // namespace

float& FrameSeconds = frameClock.frameSeconds;
float (&FrameTimeHistory)[FrameHistorySize] = frameClock.frameTimeHistory;
int& FrameTimeCount = frameClock.frameTimeCount;

void ResetFrameClock() { frameClock = {}; }

float GetFrameSeconds() { return FrameSeconds; }

std::uint32_t TickDifference(std::uint32_t start, std::uint32_t end)
{
    return end - start;  // unsigned arithmetic: right across a wrap of the counter
}

void RecordFrameTime(float seconds)
{
    if (FrameTimeCount < FrameHistorySize) {
        FrameTimeHistory[FrameTimeCount] = seconds;
        FrameTimeCount += 1;
        return;
    }
    for (int i = 0; i + 1 < FrameHistorySize; ++i)
        FrameTimeHistory[i] = FrameTimeHistory[i + 1];
    FrameTimeHistory[FrameHistorySize - 1] = seconds;
}
