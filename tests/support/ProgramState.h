// The program-wide variables put back as a fresh process has them, so that a test leaves
// nothing behind for the next test of the same process (when a whole test program runs at
// once). Each owner resets its own variables (ResetWindowState, ResetFrameClock,
// ResetOverlayState, ResetSceneState, ResetWindowProcState, ResetMainLoopState). The render
// context and the extension flags are set up and released by the fixtures that make them, and
// the platform layer resets its own record in PlatformShutdown.
#pragma once

// The shell's flags and lines: the window procedure's and the main loop's.
void ResetShellState();
// All of the owners' resets; RenderContextTest runs it after its TearDown.
void ResetProgramState();
