// The entry point's spine: start-up, the message loop that doubles as the frame loop, the
// measurement of each frame into the frame clock, and the camera keys.
#pragma once

#include "app/CommandLine.h"
#include "platform/Platform.h"
#include "window/FrameClock.h"
#include "window/Window.h"

// Whether held camera keys act, and whether the loop ends.
extern bool& CameraKeysEnabled;  // written by the window procedure's entry line; read by the loop
extern bool& QuitRequested;      // written by the loop, start-up and first paint; read by the loop
// Puts the two above back to their start values, as a fresh process has them.
void ResetMainLoopState();

extern const float CameraMoveSpeed;  // units per second
extern const float CameraTurnSpeed;  // radians per second

// One timed frame: the camera keys (or the entry line), the scene, the measurement.
void RenderFrame();
// The held camera keys, scaled by the previous frame's duration.
void ApplyCameraKeys();

// The program: returns its exit code (-1 when no window can be made, 1 when a screenshot
// asked for was not written). Default options run the demo as it always runs.
int AppMain(const CommandLineOptions& options = CommandLineOptions());
