// The window procedure: resize, first paint and later paints, the text-entry line, the
// left-button drag and the end of the run.
#pragma once

#include <string>

#include "platform/Platform.h"
#include "window/Window.h"

// Written only by MainWindowProc (which also writes ClientWidth and ClientHeight) and put back
// by ResetWindowProcState.
extern bool& SceneReady;        // read by the window procedure's paint and by the main loop, which
                                // reloads watched program files only once the scene is set up
extern bool& EntryLineOpen;     // read by the window procedure's entry line
extern std::string& InputLine;  // read by the main loop, which shows it while the line is open
extern bool& DragActive;        // read by the window procedure's drag
extern int& DragLastX;          // read by the window procedure's drag
extern int& DragLastY;          // read by the window procedure's drag
// Whether held camera keys act, and whether the loop ends; kept here, below the loop that reads
// them, because the window procedure writes them too.
extern bool& CameraKeysEnabled;  // written by the entry line; read by the loop
extern bool& QuitRequested;      // written by the loop, start-up and first paint; read by the loop
// Puts the eight above back to their start values, as a fresh process has them.
void ResetWindowProcState();

LRESULT MainWindowProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);
