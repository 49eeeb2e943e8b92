// The window-system layer: the few desktop services the demo is written against
// (window class and window, message queue, window procedure, key state, tick counter,
// message boxes, device and rendering contexts, bitmap font lists, buffer swap),
// provided on Linux over SDL2, FreeType and Fontconfig. This header is the whole contract;
// nothing outside platform/ includes a window-system header.
//
// What stands in for what:
//   [x] window class "glclass" + window "glwin"   -> SDL window, class name as WM_CLASS
//   [x] PeekMessage / Dispatch / DefWindowProc    -> own FIFO of translated SDL events
//   [x] WM_SIZE, WM_PAINT, WM_CHAR, mouse, close  -> SDL window, text and mouse events
//   [x] no mouse capture (nothing seen outside)   -> X's reported pointer position, unclamped
//   [x] GetAsyncKeyState                          -> SDL_GetKeyboardState via the keymap
//   [x] GetTickCount                              -> SDL_GetTicks
//   [x] MessageBoxA                               -> SDL_ShowSimpleMessageBox + stderr
//   [x] GetDC / pixel format / wglCreateContext   -> SDL GL attributes + SDL_GL_CreateContext
//   [x] wglGetProcAddress                         -> SDL_GL_GetProcAddress
//   [ ] wglGetExtensionsString{ARB,EXT}           -> not available: always null
//   [x] wglUseFontBitmaps + GetTextMetrics        -> Fontconfig monospace + FreeType glBitmap lists
//   [x] DrawTextA of the loading text             -> GL front-buffer paint with the font lists
//   [x] SwapBuffers                               -> SDL_GL_SwapWindow
//   [x] ShowWindow(SW_SHOWNORMAL)                 -> SDL show without maximising
//   [x] FindFirstChangeNotification on files      -> inotify on their folders
//   [x] a lost display ending the program         -> Xlib's I/O error handler, one line of ours
//   [x] GetModuleFileName (executable's folder)   -> /proc/self/exe
//   [x] standard handles that may be missing      -> /dev/null on closed 0-2, SIGPIPE ignored
//   [ ] icons, cursors, brushes, menus            -> not needed; SDL defaults
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- Message codes and packing ----------------------------------------------------------

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_SIZE = 0x0005;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_QUIT = 0x0012;
constexpr unsigned WM_CHAR = 0x0102;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;
constexpr unsigned WM_MBUTTONUP = 0x0208;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes ('A', '1').
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;

inline unsigned LowWord(std::uintptr_t v) { return unsigned(v & 0xFFFF); }
inline unsigned HighWord(std::uintptr_t v) { return unsigned((v >> 16) & 0xFFFF); }
inline int SignedLowWord(std::uintptr_t v) { return int(std::int16_t(v & 0xFFFF)); }
inline int SignedHighWord(std::uintptr_t v) { return int(std::int16_t((v >> 16) & 0xFFFF)); }
inline LPARAM MakeLParam(int low, int high)
{
    return LPARAM((std::uint32_t(std::uint16_t(low))) | (std::uint32_t(std::uint16_t(high)) << 16));
}

// ---- The process -------------------------------------------------------------------------

// The first call of the program, before anything opens a file: opens /dev/null onto each of
// the standard descriptors 0, 1 and 2 that is closed, and makes a write into a pipe without a
// reader fail with EPIPE instead of ending the process (SIGPIPE ignored).
void PlatformPrepareProcess();
// True when PlatformPrepareProcess found descriptor `fd` (0, 1 or 2) closed: what is written to
// it goes nowhere, which a program whose whole output is that text must report.
bool PlatformStandardDescriptorClosedAtStart(int fd);
// Writes the text to standard output and flushes it, so that a full disk, a pipe without a
// reader or a standard output closed at start is seen here; false with the reason in *error
// (the system's words: "No space left on device", "Broken pipe", "Bad file descriptor").
bool PlatformWriteStandardOutput(const std::string& text, std::string* error);

// ---- Window, messages and the window procedure -------------------------------------------

struct PlatformWindow;
struct PlatformDeviceContext;
struct PlatformGlContext;
using HWND = PlatformWindow*;
using HDC = PlatformDeviceContext*;
using HGLRC = PlatformGlContext*;

struct MSG {
    HWND hwnd;
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
};

using WindowProcFn = LRESULT (*)(HWND, unsigned, WPARAM, LPARAM);

// Initialises the window system. False (with the reason in PlatformLastError) when no
// display can be opened. Called by RegisterWindowClass; safe to call again.
bool PlatformInit();
// Gives back the window, the font and the window system, then resets everything the layer
// keeps (queue, class, test keys, tick source, message-box hook, last error), so that a later
// PlatformInit in the same process starts as the first one did.
void PlatformShutdown();
const char* PlatformLastError();
// A lost connection to the display ends the demo at once with status 1 and one line on
// standard error, "furdemo: lost the connection to the display NAME; " and then this note
// ("the demo ends" when it is empty), which says what is lost with it.
void PlatformSetDisplayLostNote(const std::string& note);

// One class is enough for this program: it records the name and the window procedure.
bool RegisterWindowClass(const char* className, WindowProcFn proc);

// Creates the window hidden, with the given client size, and the double-buffered RGBA
// pixel format the renderer asks for (24 colour bits, 16 depth bits, nothing else). On a
// display without OpenGL the window is still made, and CreateGlContext fails on it.
// Null on failure (reason in PlatformLastError, "cannot create the window: ...").
HWND CreateMainWindow(const char* className, const char* title, int clientWidth, int clientHeight);
void DestroyMainWindow(HWND window);

// Shows the window and asks the window manager to maximise it. Queues a WM_SIZE with the
// drawable size then current ahead of every message the showing itself produced, and a WM_PAINT
// after them, as showing a window does on the desktop: the size always comes before the first
// paint, whether a window manager answers or not.
void ShowWindowMaximized(HWND window);

// Shows the window at its own client size, without maximising it, and queues WM_SIZE and
// WM_PAINT as ShowWindowMaximized does.
void ShowWindowNormal(HWND window);

// Takes the next message without ever waiting; false when none is pending.
bool PeekMessage(MSG* msg);
// Calls the window procedure of the message's window (WM_QUIT is never dispatched to it).
LRESULT DispatchMessage(const MSG* msg);
// Default handling: WM_CLOSE destroys the window (the procedure then sees WM_DESTROY).
LRESULT DefWindowProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT with the exit code as wParam.
void PostQuitMessage(int exitCode);
// Appends a message to the queue, as if the window system had produced it.
void PostMessage(HWND window, unsigned message, WPARAM wParam, LPARAM lParam);

void GetClientSize(HWND window, int* width, int* height);

// Modal box with text, caption and OK; the text also goes to standard error.
void MessageBox(HWND owner, const char* text, const char* caption);
// When set, boxes go to the hook instead of the screen (still to standard error): for tests,
// and for runs that nobody watches. A box on the screen ends on SIGTERM or SIGINT as its
// close does, and the process that shows it ends with the demo.
using MessageBoxHookFn = void (*)(const char* text, const char* caption);
void PlatformSetMessageBoxHook(MessageBoxHookFn hook);

// ---- Input and time ---------------------------------------------------------------------

// True while the key with this virtual-key code is held (level-triggered, no buffering).
bool AsyncKeyDown(int virtualKey);
// Milliseconds since start, unsigned 32-bit, wrapping.
std::uint32_t GetTickCount();

// Test seam: keys forced down regardless of the keyboard, and a replacement tick source.
void PlatformHoldKey(int virtualKey, bool held);
void PlatformReleaseAllKeys();
using TickSourceFn = std::uint32_t (*)();
void PlatformSetTickSource(TickSourceFn source);  // null restores the real counter

// ---- Device context, rendering context, font, swap ---------------------------------------

struct PIXELFORMATDESCRIPTOR {
    std::uint16_t nSize;
    std::uint16_t nVersion;
    std::uint32_t dwFlags;
    std::uint8_t iPixelType;
    std::uint8_t cColorBits;
    std::uint8_t cDepthBits;
    std::uint8_t cAlphaBits;
    std::uint8_t cStencilBits;
    std::uint8_t cAccumBits;
};
constexpr std::uint32_t PFD_DRAW_TO_WINDOW = 0x04;
constexpr std::uint32_t PFD_SUPPORT_OPENGL = 0x20;
constexpr std::uint32_t PFD_DOUBLEBUFFER = 0x01;
constexpr std::uint8_t PFD_TYPE_RGBA = 0;

HDC GetDC(HWND window);
void ReleaseDC(HWND window, HDC dc);
// The window's visual is fixed when it is created, so choosing only checks that the
// descriptor asks for what the window was made with; it returns 1 then, else 0.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
bool SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);

// A compatibility-profile context (display lists, immediate mode, ARB programs).
HGLRC CreateGlContext(HDC dc);
// Null dc and context make no context current.
bool MakeGlContextCurrent(HDC dc, HGLRC context);
void DeleteGlContext(HGLRC context);
void* GetGlProcAddress(const char* name);
void SwapBuffers(HDC dc);
// Called by SwapBuffers with the device context just before the buffers are swapped, while
// the back buffer still holds the finished frame; null removes it.
using SwapHookFn = void (*)(HDC dc);
void PlatformSetSwapHook(SwapHookFn hook);

struct TEXTMETRIC {
    int tmHeight;  // cell height in pixels
    int tmAscent;
    int tmDescent;
    int tmAveCharWidth;  // average advance in pixels
    int tmMaxCharWidth;
};

// Fills `count` consecutive display lists from `listBase` with the bitmaps of the
// character codes first .. first + count - 1 (Latin-1) of the context's font. Codes without
// a glyph still get a list that advances the raster position. Needs the context current.
bool UseFontBitmaps(HDC dc, int first, int count, unsigned listBase);
bool GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
// The font file that UseFontBitmaps and GetTextMetrics draw from (empty if none found).
std::string PlatformFontPath();

// Paints black text centred on a white client area straight into the front buffer with
// the font lists made by UseFontBitmaps; restores every matrix, the clear colour and the
// draw buffer. A paint, not a frame: the buffers are not swapped.
void DrawLoadingText(HWND window, HDC dc, const char* text);

// ---- Files changed on disk --------------------------------------------------------------

// Starts watching the named files (relative names against the working directory) for being
// written or replaced. Each file's folder is watched, so a file that an editor replaces by
// renaming a new one over it is still seen. A folder is followed by its name: removed or
// renamed away, it is said in one line on standard error, and a folder made with its name
// later is watched in its place (said too; its files count as changed). False (reason in
// PlatformLastError) when the system refuses; files watched before stay watched.
bool WatchFiles(const std::vector<std::string>& fileNames);
// The watched files (as they were named to WatchFiles) written, replaced, created or removed
// since the last call, each once, in the order they were named; after the system's queue of
// changes overflowed, every watched file, since the changes it dropped are unknown. Never waits.
std::vector<std::string> ChangedWatchedFiles();

// ---- The executable ---------------------------------------------------------------------

// The absolute path of the running executable and its folder, symbolic links resolved; empty
// when the system does not say.
std::string PlatformExecutablePath();
std::string PlatformExecutableFolder();
