// The top-level window's handle and client size, and the held-key test.
#include "context/Window.h"

HWND MainWindow = nullptr;
int ClientWidth = 0;
int ClientHeight = 0;

bool KeyDown(int virtualKey) { return AsyncKeyDown(virtualKey); }
