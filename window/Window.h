// The program's one top-level window as every floor sees it: its handle, the client size of
// the last resize, and the held-key test (the keyboard reaches the program through it).
#pragma once

#include "platform/Platform.h"

// Written by AppMain's start-up; read there, by the render context for its device context and
// by the launch, which closes the window after the last frame asked for.
extern HWND& MainWindow;
// The client size in pixels of the last resize: written by the window procedure's resize; read
// by the overlay's layout and projection and by the launch's screenshot of the last frame.
extern int& ClientWidth;
extern int& ClientHeight;
// Puts the three above back to their start values, as a fresh process has them; the window
// itself is destroyed by whoever made it.
void ResetWindowState();

// True while the key with this virtual-key code is held: level-triggered, no edge detection,
// no repeat, no buffering. Polled by the main loop's camera keys and the scene.
bool KeyDown(int virtualKey);
