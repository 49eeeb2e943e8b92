// The frame clock: the previous frame's duration and the sliding window of recent durations.
// The main loop measures every timed frame into it; the scene scales its keys by it and the
// overlay's frame-rate line averages it.
#pragma once

#include <cstdint>

constexpr int FrameHistorySize = 20;

// Written once per timed frame by the main loop's RenderFrame; read by the camera keys of the
// next frame and, through GetFrameSeconds, by the scene.
extern float FrameSeconds;
// The last durations, oldest first, entries 0 .. FrameTimeCount - 1 valid; written only by
// RecordFrameTime (the main loop's frames); read by the overlay's frame-rate line.
extern float FrameTimeHistory[FrameHistorySize];
// Valid entries of FrameTimeHistory, 0 .. FrameHistorySize, only growing; written by
// RecordFrameTime; read by the overlay's frame-rate line.
extern int FrameTimeCount;

float GetFrameSeconds();
// Appends one duration to the sliding window, dropping the oldest once it is full.
void RecordFrameTime(float seconds);
// Elapsed milliseconds between two tick readings, right across a wrap of the counter.
std::uint32_t TickDifference(std::uint32_t start, std::uint32_t end);
