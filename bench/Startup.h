// The demo's start-up inside furbench: the hidden window of a fixed size, the render context,
// the resize and the first paint, SceneInit and the first frame, timed; and SceneInit's steps
// one by one.
#pragma once

#include <string>

#include "bench/BenchTypes.h"

// The start-up of the demo up to its first frame, with SceneInit's and the first
// SceneRender's times in `startup`; false with the reason in `error`.
bool OpenSize(const Size& size, Startup& startup, std::string& error);

// Releases the scene, the context and the window, and leaves the program-wide state as the
// demo starts with it, for the next size.
void CloseSize();

// The steps of SceneInit that cost time, `reps` times each.
void MeasureSetupSplit(int reps, SetupSplit& split);

// From the start of this process (read from /proc, 10 ms resolution) to now; -1 if unknown.
double ExecToNowMs();
