// Shared between the files of the platform layer only: the records behind the opaque
// handles of Platform.h and the pure event translation.
#pragma once

#ifndef FUR_PLATFORM_INTERNAL
#error "PlatformInternal.h belongs to platform/; include platform/Platform.h instead"
#endif

#include <string>
#include <vector>

#include <SDL.h>

#include "platform/Platform.h"

struct PlatformDeviceContext {
    PlatformWindow* window = nullptr;
    bool formatSet = false;
    unsigned fontListBase = 0;  // lists made by UseFontBitmaps for this device context
    int fontListCount = 0;
};

struct PlatformWindow {
    SDL_Window* sdl = nullptr;
    WindowProcFn proc = nullptr;
    bool destroyed = false;  // the program has seen WM_DESTROY; the SDL window lives on hidden
    PlatformDeviceContext dc;
};

struct PlatformGlContext {
    SDL_GLContext sdl = nullptr;
    PlatformWindow* window = nullptr;
};

// Turns one SDL event for `window` into the messages the window procedure expects (none for
// events it has no use for). clientWidth/clientHeight bound the mouse: without a capture, a
// pointer event outside the client area is not seen.
void TranslateSdlEvent(const SDL_Event& event, PlatformWindow* window, int clientWidth,
                       int clientHeight, std::vector<MSG>& out);

// The SDL keycode a virtual-key code stands for (SDLK_UNKNOWN when none; Shift is special).
SDL_Keycode KeycodeForVirtualKey(int virtualKey);

void SetPlatformError(const std::string& message);
