// The window procedure: resize, first paint and later paints, the text-entry line, the
// left-button drag and the end of the run.
#pragma once

#include <string>

#include "app/base/Window.h"
#include "platform/Platform.h"

// All written only by MainWindowProc, which also writes ClientWidth and ClientHeight.
// InputLine is read by the main loop; the others only by the window procedure itself.
extern bool SceneReady;
extern bool EntryLineOpen;
extern std::string InputLine;
extern bool DragActive;
extern int DragLastX;
extern int DragLastY;

LRESULT MainWindowProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);
