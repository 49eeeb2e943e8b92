// The command line's effect on a run: the start values handed to the scene, the program
// files watched for changes, and the frame count after which the window closes, with the
// screenshot of the last frame.
#pragma once

#include <cstdint>

#include "app/CommandLine.h"
#include "platform/Platform.h"

// The options of this run, as the command line gave them. Written once by AppMain before the
// window exists; read by AppMain for the window's size and by the Launch functions below, which the
// loop, the first paint and the swap hook call.
extern CommandLineOptions RunOptions;
// Puts RunOptions and what a run keeps (frames finished, the screenshot's outcome, the watched
// paths) back as a fresh process has them.
void ResetLaunchState();

// Before the window system is started: what a lost display costs is said from then on.
void LaunchBeforeWindow();
// Before the loop: installs the swap hook when a frame count is given, with the failure boxes
// then going to standard error only (an unattended run must end), and starts watching the
// program files when asked to. A watch the system refuses is reported on standard error and
// the run goes on without it.
void LaunchStart();
// Called by the first paint right after SceneInit has succeeded: hands the command line's
// start values to the scene.
void LaunchSceneReady();
// Called by the loop before each frame: reloads the programs whose files have changed.
void LaunchPollWatchedFiles();
// Called around every frame of a run of a fixed number of frames, by RenderFrame and by the
// paint message: the first one's start, and each one's duration in milliseconds of the tick
// counter, kept for the report (as many as the frames asked for, in memory reserved at the
// start).
void LaunchFrameStarts();
void LaunchFrameTimed(std::uint32_t milliseconds);
// The swap hook: counts finished frames; at the last one it writes the screenshot from the
// back buffer and asks the window to close, as the close box does.
void LaunchBeforeSwap(HDC dc);
// After the loop: removes the hooks and, in a run of a fixed number of frames, prints the
// report's line on standard output and writes the report asked for. False, with the reason on
// standard error, when a screenshot or the report was asked for and not written, or a failure
// box was not shown in a run of a fixed number of frames.
bool LaunchFinish();
