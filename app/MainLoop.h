// The entry point's spine: start-up, the message loop that doubles as the frame loop, frame
// timing, and the held-key test every frame polls.
#pragma once

#include <cstdint>

#include "platform/Platform.h"

constexpr int FrameHistorySize = 20;

// Written once per timed frame by the loop; read by the keys of the next frame and the scene.
extern float FrameSeconds;
// Sliding window of the last durations, oldest first; written by RecordFrameTime, read by
// the overlay's frame-rate line.
extern float FrameTimeHistory[FrameHistorySize];
extern int FrameTimeCount;
// Cleared and set by the window procedure's entry line; read by the loop.
extern bool CameraKeysEnabled;
// Ends the loop. Set by the loop (quit message), start-up (no context), window procedure
// (scene set-up failed).
extern bool QuitRequested;
// The top-level window; the render context takes its device context from it.
extern HWND MainWindow;

extern const float CameraMoveSpeed;  // units per second
extern const float CameraTurnSpeed;  // radians per second

bool KeyDown(int virtualKey);
float GetFrameSeconds();

// One timed frame: the camera keys (or the entry line), the scene, the measurement.
void RenderFrame();
// The held camera keys, scaled by the previous frame's duration.
void ApplyCameraKeys();
// Appends one duration to the sliding window.
void RecordFrameTime(float seconds);
// Elapsed milliseconds between two tick readings, right across a wrap of the counter.
std::uint32_t TickDifference(std::uint32_t start, std::uint32_t end);

// The program: returns its exit code (-1 when no window can be made).
int AppMain();
