// The window, its message queue and the window procedure's dispatch, over SDL2. Messages are
// translated from SDL events into the codes and packing the window procedure is written for.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <GL/gl.h>

#include "platform/PlatformInternal.h"

namespace {

constexpr Uint32 MaximizeWaitMilliseconds = 750;

// Decodes one UTF-8 sequence; malformed input yields one replacement code point per byte.
unsigned NextCodePoint(const unsigned char*& p)
{
    const unsigned c = *p++;
    if (c < 0x80)
        return c;
    int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
    if (extra < 0)
        return 0xFFFD;
    unsigned code = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((*p & 0xC0) != 0x80)
            return 0xFFFD;
        code = (code << 6) | (*p++ & 0x3F);
    }
    return code;
}

bool InsideClient(int x, int y, int width, int height)
{
    return x >= 0 && y >= 0 && x < width && y < height;
}

WPARAM MouseButtonFlags(Uint32 state)
{
    WPARAM flags = 0;
    if (state & SDL_BUTTON_LMASK)
        flags |= 0x0001;  // MK_LBUTTON
    if (state & SDL_BUTTON_RMASK)
        flags |= 0x0002;  // MK_RBUTTON
    if (state & SDL_BUTTON_MMASK)
        flags |= 0x0010;  // MK_MBUTTON
    return flags;
}

// A shown window's background is erased with the class's white brush before its first paint.
// Here that is a white clear of the front buffer: a paint, as the loading text is, so that the
// only buffer swap stays the one at the end of a frame. Right after a maximise Mesa's software
// drivers can still hold the buffers at their earlier size, so this clear may cover less than
// the window (a swap here covers no more); the first paint's loading text clears the whole
// client area again. The draw buffer and the clear colour are left as the program set them.
void EraseBackground(PlatformWindow* window)
{
    if (!window->sdl || SDL_GL_GetCurrentWindow() != window->sdl || !SDL_GL_GetCurrentContext())
        return;
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glDrawBuffer(GL_FRONT);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    glPopAttrib();
}

// The messages of one SDL event at the end of the queue, the pointer's with the position of the
// X event SDL made the event from. Repeated paints of one pump are one paint, the latest (SDL
// drops the earlier of two exposures still in its own queue).
void QueueEvent(const SDL_Event& event)
{
    if (event.type == SDL_SYSWMEVENT) {
        // Every SDL event made from this X event carries its position, until the next X event:
        // a release becomes SDL's release and a move of its own on the window's edge.
        platformState.reportedPointer = ReportedPointerOf(event);
        return;
    }
    if (!platformState.eventWindow)
        return;
    int width = 0, height = 0;
    GetClientSize(platformState.eventWindow, &width, &height);
    std::vector<MSG> translated;
    TranslateSdlEvent(WithReportedPointer(event, platformState.reportedPointer),
                      platformState.eventWindow, width, height, translated);
    std::deque<MSG>& messages = platformState.messages;
    for (const MSG& m : translated) {
        if (m.message == WM_PAINT && platformState.pumping) {
            const auto from = messages.begin() + std::ptrdiff_t(platformState.pumpStart);
            messages.erase(std::remove_if(from, messages.end(),
                                          [&m](const MSG& q) {
                                              return q.hwnd == m.hwnd && q.message == WM_PAINT;
                                          }),
                           messages.end());
        }
        messages.push_back(m);
    }
}

// SDL's event filter: every event pushed on the pumping thread goes into the layer's queue
// and not into SDL's.
int TakeEvent(void*, SDL_Event* event)
{
    if (SDL_ThreadID() != platformState.eventThread)
        return 1;  // left to SDL's queue, which Pump empties
    QueueEvent(*event);
    return 0;
}

// Makes every SDL event, as SDL makes it, a message in the layer's own queue (and X events a
// reported position), so that SDL's bounded queue holds none of them: a storm of X events
// while a frame is drawn cannot overflow it and lose what comes after. Set again by every
// registration; PlatformShutdown takes the filter away.
void TakeEventsIntoQueue()
{
    platformState.eventThread = SDL_ThreadID();
    SDL_SetEventFilter(TakeEvent, nullptr);
}

void Pump()
{
    if (!platformState.sdlReady)
        return;
    platformState.pumping = true;
    platformState.pumpStart = platformState.messages.size();
    platformState.reportedPointer = ReportedPointer{};
    SDL_PumpEvents();
    // What SDL still queued: events of other threads, and the quit of a signal, which SDL
    // delivers past the filter.
    SDL_Event event;
    while (SDL_PollEvent(&event))
        QueueEvent(event);
    platformState.pumping = false;
}

}  // namespace

SDL_Event WithReportedPointer(const SDL_Event& event, const ReportedPointer& reported)
{
    SDL_Event out = event;
    if (!reported.known)
        return out;
    if (event.type == SDL_MOUSEMOTION) {
        out.motion.x = reported.x;
        out.motion.y = reported.y;
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        out.button.x = reported.x;
        out.button.y = reported.y;
    }
    return out;
}

void TranslateSdlEvent(const SDL_Event& event, PlatformWindow* window, int clientWidth,
                       int clientHeight, std::vector<MSG>& out)
{
    auto emit = [&](unsigned message, WPARAM wParam, LPARAM lParam) {
        out.push_back(MSG{window, message, wParam, lParam});
    };
    switch (event.type) {
    case SDL_QUIT:  // also what SIGINT and SIGTERM become
        emit(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            emit(WM_SIZE, 0, MakeLParam(clientWidth, clientHeight));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            emit(WM_SIZE, 1, MakeLParam(0, 0));  // wParam 1: SIZE_MINIMIZED
            break;
        case SDL_WINDOWEVENT_EXPOSED: emit(WM_PAINT, 0, 0); break;
        case SDL_WINDOWEVENT_CLOSE: emit(WM_CLOSE, 0, 0); break;
        default: break;
        }
        break;
    case SDL_TEXTINPUT: {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(event.text.text);
        while (*p) {
            const unsigned code = NextCodePoint(p);
            emit(WM_CHAR, code < 256 ? code : unsigned('?'), 1);
        }
        break;
    }
    case SDL_KEYDOWN:
        switch (event.key.keysym.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: emit(WM_CHAR, 13, 1); break;
        case SDLK_ESCAPE: emit(WM_CHAR, 27, 1); break;
        case SDLK_BACKSPACE: emit(WM_CHAR, 8, 1); break;
        case SDLK_TAB: emit(WM_CHAR, 9, 1); break;
        default: break;
        }
        break;
    case SDL_MOUSEMOTION:
        if (InsideClient(event.motion.x, event.motion.y, clientWidth, clientHeight))
            emit(WM_MOUSEMOVE, MouseButtonFlags(event.motion.state),
                 MakeLParam(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!InsideClient(event.button.x, event.button.y, clientWidth, clientHeight))
            break;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        unsigned message = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: break;
        }
        if (message)
            emit(message, MouseButtonFlags(SDL_GetMouseState(nullptr, nullptr)),
                 MakeLParam(event.button.x, event.button.y));
        break;
    }
    default: break;
    }
}

bool RegisterWindowClass(const char* className, WindowProcFn proc)
{
    if (!className || !*className || !proc) {
        SetPlatformError("cannot register the window class: it needs a name and a procedure");
        return false;
    }
    // The class name becomes the window's WM_CLASS, so that tools can find the window by it;
    // SDL reads it when the video system starts.
    if (!platformState.sdlReady) {
        SDL_SetHint("SDL_VIDEO_X11_WMCLASS", className);
        setenv("SDL_VIDEO_X11_WMCLASS", className, 1);
    }
    if (!PlatformInit())
        return false;
    TakeEventsIntoQueue();
    platformState.className = className;
    platformState.classProc = proc;
    return true;
}

HWND CreateMainWindow(const char* className, const char* title, int clientWidth, int clientHeight)
{
    if (!platformState.sdlReady || platformState.className.empty() ||
        platformState.className != className) {
        SetPlatformError("window class not registered");
        return nullptr;
    }
    // The visual is chosen when the window is made: double-buffered RGBA, 24 colour bits,
    // 16 depth bits, no alpha, stencil or accumulation buffer, legacy GL.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);

    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    // The OpenGL window is where the driver is first asked for a context (SDL makes one to
    // read the GLX extensions): a driver that refuses it must not end the process here. The
    // context made later is refused the same way, and that is where the failure is reported.
    X11RefusalTrap trap;
    SDL_Window* sdl =
        SDL_CreateWindow(title, 0, 0, clientWidth, clientHeight, flags | SDL_WINDOW_OPENGL);
    trap.Sync(sdl);
    // A window, like one on the desktop, does not depend on OpenGL: where SDL refuses an
    // OpenGL window (a display without GLX, no visual of the pixel format), the window is
    // made without, and the rendering context is what fails.
    std::string withoutOpenGl;
    if (!sdl) {
        withoutOpenGl = SDL_GetError();
        sdl = SDL_CreateWindow(title, 0, 0, clientWidth, clientHeight, flags);
    }
    if (!sdl) {
        SetPlatformError(std::string("cannot create the window: ") + SDL_GetError());
        return nullptr;
    }
    auto* window = new PlatformWindow;
    window->sdl = sdl;
    window->withoutOpenGl = withoutOpenGl;
    window->proc = platformState.classProc;
    window->dc.window = window;
    platformState.eventWindow = window;
    SDL_StartTextInput();
    return window;
}

void DestroyMainWindow(HWND window)
{
    if (!window)
        return;
    if (window->sdl)
        SDL_DestroyWindow(window->sdl);
    if (platformState.eventWindow == window)
        platformState.eventWindow = nullptr;
    for (auto it = platformState.messages.begin(); it != platformState.messages.end();)
        it = (it->hwnd == window) ? platformState.messages.erase(it) : it + 1;
    delete window;
}

namespace {

// As on the desktop, showing sizes the window before anything paints it, whatever the window
// manager does. The resizes and paints queued since `queuedBeforeShow` give way to one resize
// of the given kind with the size reached and one paint after everything else: a resize
// translated early in the wait carries a size already left behind, and without a window
// manager the mapping's expose is queued as a paint before any resize.
void QueueShowMessages(HWND window, std::size_t queuedBeforeShow, WPARAM sizeKind, int width,
                       int height)
{
    std::deque<MSG>& messages = platformState.messages;
    const auto fromShow = messages.begin() + std::ptrdiff_t(queuedBeforeShow);
    messages.erase(std::remove_if(fromShow, messages.end(),
                                  [window](const MSG& m) {
                                      return m.hwnd == window &&
                                             (m.message == WM_SIZE || m.message == WM_PAINT);
                                  }),
                   messages.end());
    const MSG resize{window, WM_SIZE, sizeKind, MakeLParam(width, height)};
    messages.insert(messages.begin() + std::ptrdiff_t(queuedBeforeShow), resize);
    messages.push_back(MSG{window, WM_PAINT, 0, 0});
}

}  // namespace

void ShowWindowMaximized(HWND window)
{
    if (!window || !window->sdl)
        return;
    int width = 0, height = 0;
    GetClientSize(window, &width, &height);
    const int createdWidth = width, createdHeight = height;
    // What the show itself produces is queued from here on.
    const std::size_t queuedBeforeShow = platformState.messages.size();
    SDL_ShowWindow(window->sdl);
    SDL_MaximizeWindow(window->sdl);
    // The desktop maximises before showing returns; here a window manager does it a little
    // later. Wait for it, briefly, so that the first paint already has the final size. The
    // events that arrive meanwhile are queued, not lost. Without a window manager nothing
    // answers and the window keeps its size.
    const Uint32 start = SDL_GetTicks();
    while (SDL_GetTicks() - start < MaximizeWaitMilliseconds) {
        Pump();
        GetClientSize(window, &width, &height);
        const bool maximized = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED) != 0;
        if (maximized && (width != createdWidth || height != createdHeight))
            break;
        SDL_Delay(5);
    }
    GetClientSize(window, &width, &height);
    EraseBackground(window);
    QueueShowMessages(window, queuedBeforeShow, 2, width, height);  // 2: SIZE_MAXIMIZED
}

void ShowWindowNormal(HWND window)
{
    if (!window || !window->sdl)
        return;
    const std::size_t queuedBeforeShow = platformState.messages.size();
    SDL_ShowWindow(window->sdl);  // returns once the window is mapped
    Pump();
    int width = 0, height = 0;
    GetClientSize(window, &width, &height);
    EraseBackground(window);
    QueueShowMessages(window, queuedBeforeShow, 0, width, height);  // 0: SIZE_RESTORED
}

void GetClientSize(HWND window, int* width, int* height)
{
    int w = 0, h = 0;
    if (window && window->sdl && !(SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED))
        SDL_GL_GetDrawableSize(window->sdl, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

bool PeekMessage(MSG* msg)
{
    if (platformState.messages.empty())
        Pump();
    if (platformState.messages.empty())
        return false;
    *msg = platformState.messages.front();
    platformState.messages.pop_front();
    return true;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg || !msg->hwnd || msg->message == WM_QUIT)
        return 0;
    PlatformWindow* window = msg->hwnd;
    if (window->destroyed || !window->proc)
        return 0;
    return window->proc(window, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProc(HWND window, unsigned message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE && window && !window->destroyed) {
        // Destroyed as far as the program can tell: gone from the screen, WM_DESTROY seen,
        // no more messages. The native window stays until the context on it is released.
        window->destroyed = true;
        if (window->sdl)
            SDL_HideWindow(window->sdl);
        if (window->proc)
            window->proc(window, WM_DESTROY, 0, 0);
    }
    return 0;
}

void PostQuitMessage(int exitCode)
{
    platformState.messages.push_back(MSG{nullptr, WM_QUIT, WPARAM(exitCode), 0});
}

void PostMessage(HWND window, unsigned message, WPARAM wParam, LPARAM lParam)
{
    platformState.messages.push_back(MSG{window, message, wParam, lParam});
}

void PlatformSetMessageBoxHook(MessageBoxHookFn hook) { platformState.messageBoxHook = hook; }

void MessageBox(HWND owner, const char* text, const char* caption)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (platformState.messageBoxHook) {
        platformState.messageBoxHook(text, caption);
        return;
    }
    SDL_Window* parent = (owner && !owner->destroyed) ? owner->sdl : nullptr;
    ShowMessageBoxEndedBySignals(caption, text, parent);
}
