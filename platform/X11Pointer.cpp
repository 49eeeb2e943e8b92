// The pointer position the X server reported with an event, before SDL clamps it to the
// window. While a button is held, X's implicit grab sends the window the pointer's motion and
// the release also from outside it; SDL then moves their positions onto the window's edge, so
// its own events cannot tell an edge from outside. SDL hands over every X event it reads as an
// SDL_SYSWMEVENT just before the events it makes of it, and that carries the real position for
// all of them: a release outside becomes SDL's release and a move on the edge.
#include <SDL_syswm.h>

#include "platform/PlatformInternal.h"

void EnableReportedPointer() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

ReportedPointer ReportedPointerOf(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return ReportedPointer{};
    const XEvent& x = event.syswm.msg->msg.x11.event;
    switch (x.type) {
    case MotionNotify: return ReportedPointer{true, x.xmotion.x, x.xmotion.y};
    case ButtonPress:
    case ButtonRelease: return ReportedPointer{true, x.xbutton.x, x.xbutton.y};
    case EnterNotify:
    case LeaveNotify: return ReportedPointer{true, x.xcrossing.x, x.xcrossing.y};
    default: return ReportedPointer{};
    }
}
