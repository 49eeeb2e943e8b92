// The program-wide variables put back as a fresh process has them, so that a test leaves
// nothing behind for the next test of the same process (when a whole test program runs at
// once). The window, the render context and the extension flags belong to the fixtures that
// make them; the platform layer resets its own record in PlatformShutdown.
#pragma once

// FrameSeconds, FrameTimeHistory and FrameTimeCount.
void ResetFrameClock();
// LogLines, HudLines, TextColor, ShowFps and the frame-end hook.
void ResetOverlayState();
// FurModels, CurrentModel, BlendLayers, LayerAccumulator, FurTexture and the two programs.
void ResetSceneState();
// The shell's flags and lines: SceneReady, EntryLineOpen, InputLine, the drag, the camera
// keys' switch and QuitRequested.
void ResetShellState();
// All of the above; RenderContextTest runs it after its TearDown.
void ResetProgramState();
