// The program's one top-level window as every floor sees it: its handle, the client size of
// the last resize, and the held-key test (the keyboard reaches the program through it).
#pragma once

#include "platform/Platform.h"

extern HWND MainWindow;  // written by the entry point; read by the render context
// The client size in pixels of the last resize.
extern int ClientWidth;   // written by the window procedure's resize; read by the overlay
extern int ClientHeight;  // written by the window procedure's resize; read by the overlay

// True while the key with this virtual-key code is held: level-triggered, no edge detection,
// no repeat, no buffering. Polled by the main loop's camera keys and the scene.
bool KeyDown(int virtualKey);
