// The top-level window's handle and client size, and the held-key test.
#include "window/Window.h"

namespace {

// The window's whole state with its start values: the names of the header refer into it, and
// ResetWindowState puts it back as the program starts.
struct WindowState {
    HWND mainWindow = nullptr;
    int clientWidth = 0;
    int clientHeight = 0;
};
WindowState windowState;

}  // namespace

HWND& MainWindow = windowState.mainWindow;
int& ClientWidth = windowState.clientWidth;
int& ClientHeight = windowState.clientHeight;

void ResetWindowState() { windowState = {}; }

bool KeyDown(int virtualKey) { return AsyncKeyDown(virtualKey); }
