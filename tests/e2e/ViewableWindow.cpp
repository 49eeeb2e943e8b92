// A look at another X server than the story's own display, through a connection of its own
// that is closed again at once, so that the server may go away afterwards.
#include "tests/e2e/ViewableWindow.h"

#include <chrono>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

// Polls the root window's direct children, asking for a fresh list each round because windows come
// and go, until one has the class or the time is up. A client reparented into a window manager's
// frame is no longer a direct child, so it is not matched.
bool WaitForClassWindow(const std::string& displayName, const char* windowClass, double seconds,
                        bool viewable)
{
    // A display that cannot be opened ends the wait at once; `seconds` covers only the polling.
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return false;
    bool found = false;
    const auto start = std::chrono::steady_clock::now();
    while (!found &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
               seconds) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                XClassHint hint{nullptr, nullptr};
                // Zero means the window has no class hint, so there are no strings to free.
                if (!XGetClassHint(display, children[i], &hint))
                    continue;
                XWindowAttributes attributes;
                // The order matters: `attributes` is read only after the call that fills it has
                // succeeded.
                found = hint.res_class && std::strcmp(hint.res_class, windowClass) == 0 &&
                        (!viewable || (XGetWindowAttributes(display, children[i], &attributes) &&
                                       attributes.map_state == IsViewable));
                XFree(hint.res_name);
                XFree(hint.res_class);
            }
            if (children)
                XFree(children);
        }
        // Sleeps 100 ms between rounds for a viewable window, 2 ms for mere existence.
        if (!found)
            usleep(viewable ? 100 * 1000 : 2 * 1000);
    }
    XCloseDisplay(display);
    return found;
}

bool WaitForViewableClass(const std::string& displayName, const char* windowClass, double seconds)
{
    return WaitForClassWindow(displayName, windowClass, seconds, true);
}
