// The platform layer's lifetime: its one state record, the start of the window system, and
// the shutdown that gives back what the record holds and then resets it in one place.
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/PlatformInternal.h"

PlatformState platformState;

namespace {

bool Given(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

}  // namespace

void SetPlatformError(const std::string& message) { platformState.lastError = message; }
const char* PlatformLastError() { return platformState.lastError.c_str(); }

bool PlatformInit()
{
    if (platformState.sdlReady)
        return true;
    // Without a capture, motion and a release outside the window must not be seen: SDL does
    // not grab the pointer itself, and what the X server's own grab during a drag delivers
    // from outside is told apart by the position the server reports (EnableReportedPointer).
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Outside a Wayland session the X display is the only one there is: SDL tries no other
    // window system then (whose library would add lines of its own about a missing session),
    // and a display that cannot be opened is named. A video driver the user chose stays chosen.
    const bool onlyX11 = !Given("SDL_VIDEODRIVER") && !Given("WAYLAND_DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, onlyX11 ? "x11" : nullptr);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (onlyX11)
            SetPlatformError(X11CannotOpenDisplay());
        else
            SetPlatformError(std::string("no display: ") + SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; that is no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SetPlatformError(std::string("no display: only SDL's ") + driver +
                         " video driver is available");
        SDL_Quit();
        return false;
    }
    EnableReportedPointer();
    platformState.sdlReady = true;
    HandleLostDisplay();
    return true;
}

void PlatformShutdown()
{
    PlatformState& state = platformState;
    // The window still open, with its queued messages (dropped with the whole queue below).
    if (state.eventWindow) {
        if (state.eventWindow->sdl)
            SDL_DestroyWindow(state.eventWindow->sdl);
        delete state.eventWindow;
    }
    if (state.font.face)
        FT_Done_Face(state.font.face);
    if (state.font.library)
        FT_Done_FreeType(state.font.library);
    if (state.sdlReady) {
        SDL_SetEventFilter(nullptr, nullptr);
        SDL_Quit();
    }
    if (state.watchDescriptor >= 0)
        close(state.watchDescriptor);
    platformState = {};  // the one reset of the layer's state
}
