// The X display that cannot be opened at start, and the end of the program when the X server
// goes away. Xlib calls its I/O error handler when
// the connection breaks, from whichever call noticed it (SDL's event pump, the GL driver's
// swap); by default that prints two lines of Xlib's own and exits. Ours says it in one line,
// with what is lost with the display, and exits with status 1. The handler must not return
// (Xlib would exit itself) and must not call into X again.
#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>
#include <unistd.h>

#include "platform/PlatformInternal.h"

namespace {

int DisplayLost(Display* display)
{
    const char* name = display ? DisplayString(display) : nullptr;
    const std::string& note = platformState.displayLostNote;
    std::fprintf(stderr, "furdemo: lost the connection to the display %s; %s\n",
                 name && *name ? name : "(unknown)", note.empty() ? "the demo ends" : note.c_str());
    std::fflush(stderr);
    _exit(1);  // no exit handlers: they would talk to the server that is gone
}

}  // namespace

std::string X11CannotOpenDisplay()
{
    const char* name = XDisplayName(nullptr);  // DISPLAY, without connecting
    if (!name || !*name)
        return "cannot open a display: DISPLAY is not set";
    return std::string("cannot open the display ") + name;
}

void HandleLostDisplay() { XSetIOErrorHandler(DisplayLost); }

void PlatformSetDisplayLostNote(const std::string& note) { platformState.displayLostNote = note; }
