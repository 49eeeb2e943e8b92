// The window procedure: resize, first paint and later paints, the text-entry line, the
// left-button drag and the end of the run.
#pragma once

#include <string>

#include "platform/Platform.h"

// All written only by MainWindowProc. InputLine is read by the main loop; ClientWidth and
// ClientHeight by the overlay.
extern bool SceneReady;
extern bool EntryLineOpen;
extern std::string InputLine;
extern bool DragActive;
extern int DragLastX;
extern int DragLastY;
extern int ClientWidth;
extern int ClientHeight;

LRESULT MainWindowProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);
