// Shared between the files of the platform layer only: the records behind the opaque
// handles of the public header, the layer's one state record and the pure event translation.
#pragma once

#ifndef FUR_PLATFORM_INTERNAL
#error "PlatformInternal.h belongs to platform/; include platform/Platform.h instead"
#endif

#include <bitset>
#include <deque>
#include <string>
#include <vector>

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H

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
    // Why the window was made without OpenGL (SDL refuses an OpenGL window on a display
    // without GLX); empty when it has OpenGL. No context can then be made on it.
    std::string withoutOpenGl;
    PlatformDeviceContext dc;
};

struct PlatformGlContext {
    SDL_GLContext sdl = nullptr;
    PlatformWindow* window = nullptr;
};

// The bitmap font's face, looked up and opened on first use.
struct PlatformFont {
    bool tried = false;  // the lookup has run, whether it found a face or not
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string path;
    TEXTMETRIC metrics{};
};

// Where the window system put the pointer for the X event SDL is turning into its own events,
// in client pixels; not known for events without a pointer position.
struct ReportedPointer {
    bool known = false;
    int x = 0;
    int y = 0;
};

// Everything the platform layer keeps between calls. Written and read only inside platform/;
// PlatformShutdown releases what the fields hold and then resets the whole record, so a second
// PlatformInit in the same process starts from nothing left over.
struct PlatformState {
    bool sdlReady = false;
    std::string lastError;
    std::string className;                  // the registered window class
    WindowProcFn classProc = nullptr;       // its window procedure
    PlatformWindow* eventWindow = nullptr;  // the window SDL's events are translated for
    std::deque<MSG> messages;               // translated messages not yet handed out
    ReportedPointer reportedPointer;        // of the X event whose SDL events come next
    // While Pump runs: where the messages of its events start in `messages`.
    bool pumping = false;
    std::size_t pumpStart = 0;
    SDL_threadID eventThread = 0;  // the thread that pumps: the one that started the layer
    MessageBoxHookFn messageBoxHook = nullptr;
    std::bitset<256> keysHeldByTest;  // by virtual-key code
    TickSourceFn tickSource = nullptr;
    PlatformFont font;
    SwapHookFn swapHook = nullptr;
    int watchDescriptor = -1;  // the inotify instance of WatchFiles, -1 until the first call
    struct WatchedFile {
        int folderWatch;       // inotify watch of the file's folder; -1 while it is gone
        std::string folder;    // the folder's name, by which it is followed
        std::string baseName;  // the name within that folder
        std::string name;      // as given to WatchFiles
    };
    std::vector<WatchedFile> watchedFiles;
    std::string displayLostNote;  // what the line about a lost display says happens then
};
extern PlatformState platformState;

// Asks SDL for the X events it reads (SDL_SYSWMEVENT), each just before the events it makes of it.
void EnableReportedPointer();
// The pointer position an SDL_SYSWMEVENT carries; not known for any other event.
ReportedPointer ReportedPointerOf(const SDL_Event& event);
// The mouse event with the position the window system reported in place of SDL's, which SDL
// clamps to the window while a held button makes X deliver the pointer from outside. Other
// events, and any event when the position is not known, are returned as they are.
SDL_Event WithReportedPointer(const SDL_Event& event, const ReportedPointer& reported);

// Turns one SDL event for `window` into the messages the window procedure expects (none for
// events it has no use for). clientWidth/clientHeight bound the mouse: without a capture, a
// pointer event outside the client area is not seen (the event's position must be the one the
// window system reported: see WithReportedPointer).
void TranslateSdlEvent(const SDL_Event& event, PlatformWindow* window, int clientWidth,
                       int clientHeight, std::vector<MSG>& out);

// The SDL keycode a virtual-key code stands for (SDLK_UNKNOWN when none; Shift is special).
SDL_Keycode KeycodeForVirtualKey(int virtualKey);

void SetPlatformError(const std::string& message);

// Why no X display could be opened: "cannot open the display NAME" (NAME from DISPLAY), or
// that DISPLAY is not set.
std::string X11CannotOpenDisplay();

// Makes a lost connection to the X server end the demo with one line of its own on standard
// error and status 1, in place of Xlib's two lines.
void HandleLostDisplay();

// While one lives, a request the X server refuses is kept as text (the first one) instead of
// ending the process in Xlib's default error handler. Sync waits for the server's answers to
// everything sent on the window's connection, so that a refusal has arrived before Refusal.
class X11RefusalTrap {
public:
    X11RefusalTrap();
    ~X11RefusalTrap();
    X11RefusalTrap(const X11RefusalTrap&) = delete;
    X11RefusalTrap& operator=(const X11RefusalTrap&) = delete;
    void Sync(SDL_Window* window);
    // Empty when nothing was refused; else "the X server refused request M.m: <error>".
    std::string Refusal() const;
};

// SDL_ShowSimpleMessageBox, with SIGTERM and SIGINT ending the box as its close would, and
// the process SDL shows it in ending with the demo.
void ShowMessageBoxEndedBySignals(const char* caption, const char* text, SDL_Window* parent);
