// A request the X server refuses while the window and its OpenGL context are made. Xlib's
// default error handler prints the failed request and exits from inside the library call
// (a driver that refuses a GLX context does that inside SDL_CreateWindow); in the trap the
// first refusal is kept as text instead, and the call returns to the caller, who reports it.
#include <cstdio>

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "platform/PlatformInternal.h"

namespace {

int trapDepth = 0;
XErrorHandler previousHandler = nullptr;
std::string firstRefusal;

int KeepRefusal(Display* display, XErrorEvent* error)
{
    if (!firstRefusal.empty())
        return 0;
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    char request[64];
    std::snprintf(request, sizeof request, "request %u.%u", unsigned(error->request_code),
                  unsigned(error->minor_code));
    firstRefusal = std::string("the X server refused ") + request + ": " + text;
    return 0;
}

}  // namespace

X11RefusalTrap::X11RefusalTrap()
{
    if (trapDepth++ == 0) {
        firstRefusal.clear();
        previousHandler = XSetErrorHandler(KeepRefusal);
    }
}

X11RefusalTrap::~X11RefusalTrap()
{
    if (--trapDepth == 0)
        XSetErrorHandler(previousHandler);
}

void X11RefusalTrap::Sync(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display)
        XSync(info.info.x11.display, False);
}

std::string X11RefusalTrap::Refusal() const { return firstRefusal; }
