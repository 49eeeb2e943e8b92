// The previous frame's duration and the sliding window of the last durations.
#include "context/FrameClock.h"

float FrameSeconds = 0.0f;
float FrameTimeHistory[FrameHistorySize] = {};
int FrameTimeCount = 0;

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
