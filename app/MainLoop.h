// The entry point's spine: start-up, the message loop that doubles as the frame loop, the
// measurement of each frame into the frame clock, and the camera keys.
#pragma once

#include "app/CommandLine.h"
#include "app/WindowProc.h"
#include "platform/Platform.h"
#include "window/FrameClock.h"
#include "window/Window.h"

extern const float CameraMoveSpeed;  // units per second
extern const float CameraTurnSpeed;  // radians per second

// One timed frame: the camera keys (or the entry line), the scene, the measurement.
void RenderFrame();
// The held camera keys, scaled by the previous frame's duration.
void ApplyCameraKeys();

// The program: returns its exit code (-1 when no window can be made, 1 when a screenshot
// asked for was not written). Default options run the demo as it always runs.
int AppMain(const CommandLineOptions& options = CommandLineOptions());
