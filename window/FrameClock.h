// The frame clock: the previous frame's duration and the sliding window of recent durations.
// The main loop measures every timed frame into it; the scene scales its keys by it and the
// overlay's frame-rate line averages it.
#pragma once

#include <cstdint>

constexpr int FrameHistorySize = 20;

// The previous frame's duration, and the last durations (oldest first, FrameTimeCount of them
// valid, a count that only grows to FrameHistorySize).
extern float& FrameSeconds;  // written by RenderFrame; read by the camera keys and the scene
extern float (
    &FrameTimeHistory)[FrameHistorySize];  // written by RecordFrameTime; read by FinishFrame
extern int& FrameTimeCount;                // written by RecordFrameTime; read by FinishFrame
// Puts the three above back to their start values, as a fresh process has them.
void ResetFrameClock();

float GetFrameSeconds();
// Appends one duration to the sliding window, dropping the oldest once it is full.
void RecordFrameTime(float seconds);
// Elapsed milliseconds between two tick readings, right across a wrap of the counter.
std::uint32_t TickDifference(std::uint32_t start, std::uint32_t end);
