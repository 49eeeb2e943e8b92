// A private X server (Xvfb) for one test process, with a window manager (openbox) unless a
// story asks for none, and the things a person does through it: find a window, give it the
// focus, press and hold keys, type, drag the mouse, ask the window manager to resize or close
// a window, look at a window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

#include "tests/support/Picture.h"
#include "xserver/PrivateServer.h"

// Kept free of the X headers, whose macros (None, Status, True) collide with ordinary code.
struct _XDisplay;
using Window = unsigned long;

class PrivateDisplay {
public:
    // Screen size from FUR_E2E_SCREEN ("WIDTHxHEIGHT") when set, else the given size. Without
    // a window manager nothing maximises, decorates or focuses a window.
    // `serverArguments` go to Xvfb (see PrivateServer).
    PrivateDisplay(int width, int height, bool windowManager = true,
                   const std::vector<std::string>& serverArguments = {});
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool Ok() const { return display != nullptr && server->Ok(); }
    const std::string& Error() const { return error; }
    const std::string& Name() const { return name; }  // ":N", for DISPLAY
    _XDisplay* X() const { return display; }
    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }

    // The managed top-level client window whose WM_CLASS class is `windowClass` (and, when
    // pid > 0, whose _NET_WM_PID is pid); 0 when none appears within the time.
    Window WaitForClientByClass(const char* windowClass, pid_t pid, double seconds);
    // The managed client window titled `title`; 0 when none appears within the time.
    Window WaitForClientByTitle(const char* title, double seconds);
    bool IsManaged(Window window);
    bool IsShown(Window window);
    std::string Title(Window window);
    std::vector<std::string> NetWmState(Window window);

    // Client-area size as the X server has it.
    bool ClientSize(Window window, int* width, int* height);
    // Activates the window through the window manager and waits until it has the focus.
    bool Focus(Window window);

    // The window that keys go to: before each key press it is given the focus again if it
    // has lost it.
    void SetKeyboardTarget(Window window) { keyboardTarget = window; }

    // Keys by keysym names as xev spells them ("Up", "Prior", "Shift_L", "a", "1", "Return").
    void PressKey(const std::string& key);
    void ReleaseKey(const std::string& key);
    // Presses the keys in order, holds them for the given time, releases them in reverse.
    void HoldKeys(const std::vector<std::string>& keys, int milliseconds);
    void TapKey(const std::string& key);
    // Types printable ASCII as a person would, with Shift where the keyboard needs it.
    void TypeText(const std::string& text);

    // Left-button drag in client coordinates, moved in `steps` equal steps.
    void Drag(Window window, int fromX, int fromY, int toX, int toY, int steps);
    // The pointer moved to client coordinates of the window (which may lie outside it) in
    // `steps` equal steps from where it is, and the left button pressed or released where
    // it is: the pieces of a drag that leaves the window.
    void MovePointer(Window window, int toX, int toY, int steps = 1);
    void LeftButton(bool down);
    // `count` pointer moves sent at once, without waiting, alternating between the client
    // position and the one a pixel to its right and ending on the position: a storm of motion
    // that piles up while the program draws.
    void MotionStorm(Window window, int x, int y, int count);
    // Where the window's client area starts on the screen.
    bool ClientOrigin(Window window, int* rootX, int* rootY);

    // Window-manager requests: leave or take the maximised state, resize, minimise (restore
    // with Focus), close (WM_DELETE_WINDOW).
    void Unmaximise(Window window);
    void Maximise(Window window);
    void Minimise(Window window);
    void Resize(Window window, int width, int height);
    void RequestClose(Window window);

    // The window's client area as the screen shows it; empty on failure.
    Picture Capture(Window window);
    // The text drawn white on black with the X server's core font of that name, cropped to
    // the font's line; empty when the server has no such font.
    Picture DrawCoreFontText(const char* fontName, const std::string& text);

private:
    bool Connect();
    void SendWmMessage(Window window, const char* type, long a0, long a1, long a2, long a3,
                       long a4);
    std::vector<Window> ClientList();
    unsigned long Intern(const char* atomName);

    void EnsureFocus();

    Window keyboardTarget = 0;
    pid_t ownerPid = getpid();
    std::unique_ptr<PrivateServer> server;
    _XDisplay* display = nullptr;
    std::string name;
    std::string error;
    int screenWidth = 0;
    int screenHeight = 0;
};

// The private display of this test process, started on first use: DISPLAY names it from then
// on, so that everything the process opens or starts
// lands there and never on the display the user has. Check Ok() before use.
PrivateDisplay& ProcessDisplay();

// Milliseconds of wall-clock sleep; the tests wait for what they see, this only paces input.
void SleepMs(int milliseconds);
