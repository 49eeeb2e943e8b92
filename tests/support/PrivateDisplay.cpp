// Connects to a private server (Xvfb with openbox, started by xserver/PrivateServer) and drives
// windows through it: XTest for keys and the pointer, EWMH client messages for
// what a person asks the window manager to do, XGetImage for what the screen shows.
#include "tests/support/PrivateDisplay.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Windows come and go under the tests (the demo closes, a box is dismissed): a request on a
// vanished window is an expected outcome here, not a reason to end the test process.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

void SleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The display is made on first use and shared by the whole process. A failed one is kept as well,
// so later callers get the same error at once instead of another attempt; DISPLAY is then left as
// it was.
PrivateDisplay& ProcessDisplay()
{
    static PrivateDisplay* display = nullptr;
    if (!display) {
        display = new PrivateDisplay(640, 480);
        if (display->Ok())
            setenv("DISPLAY", display->Name().c_str(), 1);
        // Torn down at exit, after every test, and before the Xlib library is gone.
        std::atexit([] {
            delete display;
            display = nullptr;
        });
    }
    return *display;
}

// Failure isn't thrown but left in `error`: either the server's own message or the one Connect
// set. When only the connection fails, the server is stopped again, since nothing could use it.
PrivateDisplay::PrivateDisplay(int width, int height, bool windowManager,
                               const std::vector<std::string>& serverArguments)
{
    ParseScreenSize(std::getenv("FUR_E2E_SCREEN"), &width, &height);
    server = std::make_unique<PrivateServer>(width, height, windowManager, serverArguments);
    if (!server->Ok())
        error = server->Error();
    else if (!Connect())
        server->Stop();
}

PrivateDisplay::~PrivateDisplay()
{
    // A forked child that exits normally must not close its parent's connection or stop its
    // parent's server (the server's own destructor does nothing there either).
    if (getpid() != ownerPid)
        return;
    // The connection closes here, in the body, while the `server` member is still alive; members
    // are destroyed after it.
    if (display)
        XCloseDisplay(display);
}

bool PrivateDisplay::Connect()
{
    name = server->Name();
    // Xlib's default handler ends the process on an error. The handler is process-wide, so it also
    // covers other connections of this process.
    XSetErrorHandler(IgnoreXError);
    // The server may not accept connections yet: up to 100 tries with 50 ms between them, about
    // five seconds.
    for (int i = 0; i < 100 && !display; ++i) {
        display = XOpenDisplay(name.c_str());
        if (!display)
            SleepMs(50);
    }
    if (!display) {
        error = "cannot open " + name;
        return false;
    }
    int event = 0, errorBase = 0, major = 0, minor = 0;
    // Every key, button and motion below goes through XTest, so a server without it is of no use.
    // Clearing `display` keeps the destructor from closing the connection twice.
    if (!XTestQueryExtension(display, &event, &errorBase, &major, &minor)) {
        error = "no XTest on " + name;
        XCloseDisplay(display);
        display = nullptr;
        return false;
    }
    // A held key stays one key press: the stories hold keys for as many frames as the load
    // of the machine makes them last, and text typed into the demo must not repeat.
    XAutoRepeatOff(display);
    // Waits until the server has handled the request, so auto-repeat is off before the first key
    // is pressed.
    XSync(display, False);
    screenWidth = DisplayWidth(display, DefaultScreen(display));
    screenHeight = DisplayHeight(display, DefaultScreen(display));
    return true;
}

// False asks the server to create the atom if it doesn't exist, so the result can be used without
// a check even before the window manager has used the name.
unsigned long PrivateDisplay::Intern(const char* atomName)
{
    return XInternAtom(display, atomName, False);
}

// Reads the list the window manager keeps on the root window, up to 1024 entries. Without the
// property, or with one of another type, the list is empty.
std::vector<Window> PrivateDisplay::ClientList()
{
    std::vector<Window> windows;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), Intern("_NET_CLIENT_LIST"), 0, 1024,
                           False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands out 32-bit property items as an array of C longs, 8 bytes each on 64-bit
        // Linux, so reading them as 32-bit integers would give wrong ids.
        const unsigned long* ids = reinterpret_cast<unsigned long*>(data);
        windows.assign(ids, ids + count);
    }
    if (data)
        XFree(data);
    return windows;
}

bool PrivateDisplay::IsManaged(Window window)
{
    for (Window w : ClientList())
        if (w == window)
            return true;
    return false;
}

// IsViewable also requires every ancestor to be mapped, so a window inside an unmapped frame
// counts as not shown. A window that no longer exists gives false.
bool PrivateDisplay::IsShown(Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Returns the first listed window whose class matches and, for a pid above 0, whose _NET_WM_PID
// matches too; 0 on timeout. The list is searched at least once, even with 0 seconds.
Window PrivateDisplay::WaitForClientByClass(const char* windowClass, pid_t pid, double seconds)
{
    const Atom pidAtom = Intern("_NET_WM_PID");
    const auto start = Clock::now();
    do {
        for (Window w : ClientList()) {
            XClassHint hint{nullptr, nullptr};
            // The window may have closed since the list was read; it is passed over and the search
            // goes on.
            if (!XGetClassHint(display, w, &hint))
                continue;
            // Compared before the strings are freed just below. Both belong to the caller and need
            // freeing whether or not the class matched.
            const bool classMatches =
                hint.res_class && std::strcmp(hint.res_class, windowClass) == 0;
            if (hint.res_name)
                XFree(hint.res_name);
            if (hint.res_class)
                XFree(hint.res_class);
            if (!classMatches)
                continue;
            if (pid > 0) {
                Atom type = None;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                // Stays -1 when the window carries no pid, which can't equal a pid above 0, so
                // such a window is passed over.
                long windowPid = -1;
                if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type,
                                       &format, &count, &after, &data) == Success &&
                    data && count == 1)
                    windowPid = long(*reinterpret_cast<unsigned long*>(data));
                if (data)
                    XFree(data);
                if (windowPid != long(pid))
                    continue;
            }
            return w;
        }
        SleepMs(10);
    } while (SecondsSince(start) < seconds);
    return 0;
}

// Prefers the UTF-8 title of _NET_WM_NAME and falls back to the older WM_NAME; a window with
// neither gives an empty text.
std::string PrivateDisplay::Title(Window window)
{
    std::string title;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 256 of them allow titles of up to 1024 bytes.
    if (XGetWindowProperty(display, window, Intern("_NET_WM_NAME"), 0, 256, False,
                           Intern("UTF8_STRING"), &type, &format, &count, &after,
                           &data) == Success &&
        data && count > 0)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    if (!title.empty())
        return title;
    char* legacy = nullptr;
    if (XFetchName(display, window, &legacy) && legacy) {
        title = legacy;
        XFree(legacy);
    }
    return title;
}

// The whole title must match, not a part of it. Titles are read anew on each pass, so a window
// that is renamed while waiting is found as well.
Window PrivateDisplay::WaitForClientByTitle(const char* title, double seconds)
{
    const auto start = Clock::now();
    do {
        for (Window w : ClientList())
            if (Title(w) == title)
                return w;
        SleepMs(20);
    } while (SecondsSince(start) < seconds);
    return 0;
}

// Gives the states by name, such as _NET_WM_STATE_MAXIMIZED_VERT; the list is empty when the
// window has none or is gone.
std::vector<std::string> PrivateDisplay::NetWmState(Window window)
{
    std::vector<std::string> names;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, Intern("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        const Atom* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* atomName = XGetAtomName(display, atoms[i]);
            if (atomName) {
                names.push_back(atomName);
                XFree(atomName);
            }
        }
    }
    if (data)
        XFree(data);
    return names;
}

// On failure `width` and `height` keep what the caller put there.
bool PrivateDisplay::ClientSize(Window window, int* width, int* height)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

// Asks the window manager to act on `window`. The event goes to the root window with the two
// substructure masks, because that is where a window manager listens; `window` travels inside the
// event as its subject.
void PrivateDisplay::SendWmMessage(Window window, const char* type, long a0, long a1, long a2,
                                   long a3, long a4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = Intern(type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = a0;
    event.xclient.data.l[1] = a1;
    event.xclient.data.l[2] = a2;
    event.xclient.data.l[3] = a3;
    event.xclient.data.l[4] = a4;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // This only sends the request. The window manager acts in its own time, so a caller that needs
    // the result has to wait for it.
    XFlush(display);
}

// Each round asks the window manager, then looks at the focus ten times at 20 ms intervals. If
// that brings nothing, it sets the focus directly, and the next round checks the outcome. Gives up
// after about five seconds.
bool PrivateDisplay::Focus(Window window)
{
    const auto start = Clock::now();
    while (SecondsSince(start) < 5) {
        // The 2 names a pager as the source, so the request counts as the user's own wish and is
        // less likely to be refused as focus stealing.
        SendWmMessage(window, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0, 0, 0);
        for (int i = 0; i < 10; ++i) {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            if (focus == window)
                return true;
            SleepMs(20);
        }
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
    }
    return false;
}

// XTest keys go to whichever window has the focus, not to a chosen one, so the focus is checked
// before a press. A `keyboardTarget` of 0 turns the check off.
void PrivateDisplay::EnsureFocus()
{
    if (keyboardTarget == 0)
        return;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus != keyboardTarget) {
        std::fprintf(stderr, "keyboard focus was on 0x%lx, not on 0x%lx: focusing again\n", focus,
                     keyboardTarget);
        Focus(keyboardTarget);
    }
}

// Takes X keysym names such as "a" or "Shift_L". The key stays down until ReleaseKey is called
// with the same name.
void PrivateDisplay::PressKey(const std::string& key)
{
    EnsureFocus();
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key.c_str()));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
}

// Unlike PressKey this leaves the focus alone, so the release goes to the window that has it by
// then.
void PrivateDisplay::ReleaseKey(const std::string& key)
{
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key.c_str()));
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

// Keys come up in reverse order, so a modifier listed first covers the others. With {"Shift_L",
// "a"} and 100 ms, Shift goes down at 0 and "a" at 20; the wait runs from 40 to 140, when "a"
// comes up, and Shift follows at 160.
void PrivateDisplay::HoldKeys(const std::vector<std::string>& keys, int milliseconds)
{
    for (const std::string& key : keys) {
        PressKey(key);
        SleepMs(20);
    }
    SleepMs(milliseconds);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        ReleaseKey(*it);
        SleepMs(20);
    }
}

// The pause before the release lets the key be seen as down by a program that looks at key state
// once a frame; the one after it keeps two taps apart.
void PrivateDisplay::TapKey(const std::string& key)
{
    PressKey(key);
    SleepMs(40);
    ReleaseKey(key);
    SleepMs(40);
}

void PrivateDisplay::TypeText(const std::string& text)
{
    for (unsigned char ch : text) {
        const KeySym sym = KeySym(ch);  // printable ASCII keysyms are the character codes
        const KeyCode code = XKeysymToKeycode(display, sym);
        // The first level of a key is what it gives without Shift. For 'a' that is 'a' itself, so
        // no Shift; 'A' sits on the same key, whose first level is still 'a', so Shift is held
        // around it.
        const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != sym;
        // An unshifted character is sent below without PressKey, so the focus has to be checked
        // here.
        EnsureFocus();
        if (shifted)
            PressKey("Shift_L");
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XSync(display, False);
        SleepMs(40);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
        if (shifted)
            ReleaseKey("Shift_L");
        SleepMs(40);
    }
}

// Positions are relative to the window and turned into root coordinates once, at the start, so the
// path doesn't follow a window that moves during the drag. With `steps` 0 the button is pressed
// and released at the starting point.
void PrivateDisplay::Drag(Window window, int fromX, int fromY, int toX, int toY, int steps)
{
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rootX, &rootY,
                          &child);
    // Screen -1 means the one the pointer is on. The pointer gets to the start and rests there
    // before the button goes down, so the press lands on the right spot.
    XTestFakeMotionEvent(display, -1, rootX + fromX, rootY + fromY, CurrentTime);
    XSync(display, False);
    SleepMs(60);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    SleepMs(60);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps the integer steps even and makes the last one exact:
        // from 10 to 110 in 4 steps gives 35, 60, 85 and 110.
        const int x = fromX + (toX - fromX) * i / steps;
        const int y = fromY + (toY - fromY) * i / steps;
        XTestFakeMotionEvent(display, -1, rootX + x, rootY + y, CurrentTime);
        XSync(display, False);
        SleepMs(30);
    }
    SleepMs(60);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    SleepMs(60);
}

// False when the window is gone; otherwise the root coordinates of its top left corner inside the
// frame.
bool PrivateDisplay::ClientOrigin(Window window, int* rootX, int* rootY)
{
    Window child = 0;
    return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, rootX, rootY,
                                 &child) != 0;
}

// Moves from wherever the pointer is now to a point in the window, without touching the buttons,
// so between two LeftButton calls it drags. With 0 steps the pointer stays put.
void PrivateDisplay::MovePointer(Window window, int toX, int toY, int steps)
{
    int rootX = 0, rootY = 0;
    ClientOrigin(window, &rootX, &rootY);
    int fromX = 0, fromY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    Window root = 0, child = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &fromX, &fromY, &winX, &winY,
                  &mask);
    for (int i = 1; i <= steps; ++i) {
        // The start is in root coordinates, the goal relative to the window, hence `rootX` on the
        // goal alone. Pointer at 100, window at 50, `toX` 200: the goal is 250, and 3 steps give
        // 150, 200, 250.
        const int x = fromX + (rootX + toX - fromX) * i / steps;
        const int y = fromY + (rootY + toY - fromY) * i / steps;
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
        SleepMs(30);
    }
    SleepMs(60);
}

// Sends `count` motions with no pause, to flood the window with events.
void PrivateDisplay::MotionStorm(Window window, int x, int y, int count)
{
    int rootX = 0, rootY = 0;
    ClientOrigin(window, &rootX, &rootY);
    for (int i = 1; i <= count; ++i) {
        // Alternates between x and x + 1 so that each event after the first is a real move. The
        // offset counts down to 0, so the pointer ends on x: for a count of 3 it visits x, x + 1,
        // x.
        XTestFakeMotionEvent(display, -1, rootX + x + (count - i) % 2, rootY + y, CurrentTime);
        // Passes the requests on in batches, so the server works on them while the rest are still
        // being made.
        if (i % 1000 == 0)
            XFlush(display);
    }
    // Returns once the server has processed the whole storm; the window's own program may still be
    // reading it.
    XSync(display, False);
}

// The button stays as set until the next call, so each press needs a matching release.
void PrivateDisplay::LeftButton(bool down)
{
    XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
    XSync(display, False);
    SleepMs(60);
}

// One message carries both directions, so the window manager changes them together and not through
// a half-maximised state. The 2 after them marks the request as a pager's.
void PrivateDisplay::Unmaximise(Window window)
{
    SendWmMessage(window, "_NET_WM_STATE", 0 /* remove */,
                  long(Intern("_NET_WM_STATE_MAXIMIZED_VERT")),
                  long(Intern("_NET_WM_STATE_MAXIMIZED_HORZ")), 2, 0);
}

void PrivateDisplay::Maximise(Window window)
{
    SendWmMessage(window, "_NET_WM_STATE", 1 /* add */,
                  long(Intern("_NET_WM_STATE_MAXIMIZED_VERT")),
                  long(Intern("_NET_WM_STATE_MAXIMIZED_HORZ")), 2, 0);
}

// Xlib turns this into a message to the window manager, so the window may still be shown when the
// call returns.
void PrivateDisplay::Minimise(Window window)
{
    XIconifyWindow(display, window, DefaultScreen(display));
    XFlush(display);
}

// The flags come to 1024 + 2048 + 8192 = 11264. The bits that would announce x and y are clear, so
// the two zeros after the flags don't move the window.
void PrivateDisplay::Resize(Window window, int width, int height)
{
    // Gravity from the hints, width and height given (bits 10 and 11), source: a pager.
    SendWmMessage(window, "_NET_MOVERESIZE_WINDOW", (1L << 10) | (1L << 11) | (2L << 12), 0, 0,
                  width, height);
}

// Here the time comes first and the source second, the reverse of _NET_ACTIVE_WINDOW. The window
// manager passes the wish on to the program, which can still react to it, for instance by asking
// the user.
void PrivateDisplay::RequestClose(Window window)
{
    SendWmMessage(window, "_NET_CLOSE_WINDOW", CurrentTime, 2, 0, 0, 0);
}

namespace {

// Turns an X image into packed RGB rows, using the visual's masks to find each channel. Values are
// shifted but not scaled, so the masks are expected to be eight bits wide.
Picture FromImage(XImage* image, const Visual* visual)
{
    Picture picture;
    // Counts the zero bits below a mask: 0xff0000 gives 16, so the pixel 0x4c0000 has red 0x4c =
    // 76. The test for a zero mask keeps the loop from running forever.
    const auto shift = [](unsigned long mask) {
        int s = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++s;
        }
        return s;
    };
    const unsigned long rm = visual->red_mask, gm = visual->green_mask, bm = visual->blue_mask;
    const int rs = shift(rm), gs = shift(gm), bs = shift(bm);
    picture.width = image->width;
    picture.height = image->height;
    picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
    std::uint8_t* out = picture.rgb.data();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // XGetPixel takes care of the image's byte order, pixel size and row padding, so the
            // loop needs to know none of them.
            const unsigned long pixel = XGetPixel(image, x, y);
            *out++ = std::uint8_t((pixel & rm) >> rs);
            *out++ = std::uint8_t((pixel & gm) >> gs);
            *out++ = std::uint8_t((pixel & bm) >> bs);
        }
    return picture;
}

}  // namespace

// Gives an empty picture when the window is gone, hidden or can't be read. The server copies what
// is on the screen, so parts covered by another window don't show this window's own content.
Picture PrivateDisplay::Capture(Window window)
{
    XWindowAttributes attributes;
    // XGetImage is an error on a window that isn't viewable, so that is ruled out first; the
    // window can still vanish in between, hence the check of `image`.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return Picture();
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return Picture();
    // Uses the window's own visual, which may differ from the screen's default.
    Picture picture = FromImage(image, attributes.visual);
    XDestroyImage(image);
    return picture;
}

// Draws white text on black into a pixmap that never appears on screen, as a picture to compare
// with. An unknown font gives an empty picture.
Picture PrivateDisplay::DrawCoreFontText(const char* fontName, const std::string& text)
{
    XFontStruct* font = XLoadQueryFont(display, fontName);
    if (!font)
        return Picture();
    // Two extra columns leave a margin of one pixel on either side, as the text starts at x = 1.
    const int width = XTextWidth(font, text.c_str(), int(text.size())) + 2;
    const int height = font->ascent + font->descent;
    const int screen = DefaultScreen(display);
    const Window root = DefaultRootWindow(display);
    // Has the depth of the screen's default visual, so that visual's masks fit the pixels when
    // they are read back below.
    const Pixmap pixmap = XCreatePixmap(display, root, unsigned(width), unsigned(height),
                                        unsigned(DefaultDepth(display, screen)));
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetForeground(display, gc, BlackPixel(display, screen));
    // A new pixmap holds undefined content, so the background must be painted.
    XFillRectangle(display, pixmap, gc, 0, 0, unsigned(width), unsigned(height));
    XSetForeground(display, gc, WhitePixel(display, screen));
    XSetFont(display, gc, font->fid);
    // The y coordinate is the baseline: placed `ascent` below the top, it leaves `descent` rows
    // beneath, which fills the height exactly.
    XDrawString(display, pixmap, gc, 1, font->ascent, text.c_str(), int(text.size()));
    XImage* image =
        XGetImage(display, pixmap, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    Picture picture;
    if (image) {
        picture = FromImage(image, DefaultVisual(display, screen));
        XDestroyImage(image);
    }
    // Reached with or without an image, so the server's objects are freed in both cases.
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    XFreeFont(display, font);
    return picture;
}
