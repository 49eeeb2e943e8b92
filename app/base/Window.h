// The program's one top-level window as every floor sees it: its handle, the client size of
// the last resize, and the held-key test (the keyboard reaches the program through it).
#pragma once

#include "platform/Platform.h"

// Written by the entry point (set after creation, cleared at the end of the run); read by the
// render context, which takes its device context from it.
extern HWND MainWindow;
// Client size in pixels of the last resize; written only by the window procedure's resize;
// read by the overlay's layout and pixel projection.
extern int ClientWidth;
extern int ClientHeight;

// True while the key with this virtual-key code is held: level-triggered, no edge detection,
// no repeat, no buffering. Polled by the main loop's camera keys and the scene.
bool KeyDown(int virtualKey);
