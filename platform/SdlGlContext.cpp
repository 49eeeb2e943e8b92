// Device context, pixel format, rendering context, entry-point lookup and buffer swap.
// SDL fixes the window's visual at creation, so the pixel-format calls only check that the
// request matches what the window was made with.
#include "platform/PlatformInternal.h"

// Takes a window from its device context to a current OpenGL context and the swap that ends a
// frame. The HDC points at the record embedded in the window, so it lives as long as the window
// and ReleaseDC has nothing to free. SetPixelFormat must succeed before CreateGlContext, which
// leaves a reason for PlatformLastError whenever it returns null.
HDC GetDC(HWND window)
{
    if (!window || !window->sdl)
        return nullptr;
    return &window->dc;
}

void ReleaseDC(HWND, HDC) {}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor)
{
    if (!dc || !descriptor)
        return 0;
    const std::uint32_t needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    // Both flags must be present: a descriptor with PFD_SUPPORT_OPENGL alone masks to something
    // other than needed and gets 0, which SetPixelFormat refuses.
    if ((descriptor->dwFlags & needed) != needed || descriptor->iPixelType != PFD_TYPE_RGBA)
        return 0;
    return 1;  // the one format the window was created with
}

bool SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor)
{
    if (!dc || format != 1 || !descriptor)
        return false;
    dc->formatSet = true;
    return true;
}

HGLRC CreateGlContext(HDC dc)
{
    if (!dc || !dc->formatSet || !dc->window || !dc->window->sdl) {
        SetPlatformError("no pixel format set on the device context");
        return nullptr;
    }
    if (!dc->window->withoutOpenGl.empty()) {
        SetPlatformError("cannot create the OpenGL context: " + dc->window->withoutOpenGl);
        return nullptr;
    }
    // X errors arrive asynchronously, so the trap must exist before the request and outlive Sync;
    // a refusal arriving outside it would reach Xlib's default handler and end the process.
    X11RefusalTrap trap;
    SDL_GLContext sdl = SDL_GL_CreateContext(dc->window->sdl);
    trap.Sync(dc->window->sdl);
    if (!sdl) {
        const std::string why = *SDL_GetError() ? SDL_GetError() : trap.Refusal();
        SetPlatformError("cannot create the OpenGL context: " + why);
        return nullptr;
    }
    auto* context = new PlatformGlContext;
    context->sdl = sdl;
    context->window = dc->window;
    return context;
}

bool MakeGlContextCurrent(HDC dc, HGLRC context)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    // Two nulls release the current context; a single null is refused below without setting an
    // error text.
    if (!dc && !context)
        return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    if (!dc || !context || !dc->window || !dc->window->sdl)
        return false;
    X11RefusalTrap trap;
    const bool made = SDL_GL_MakeCurrent(dc->window->sdl, context->sdl) == 0;
    trap.Sync(dc->window->sdl);
    if (made)
        return true;
    SetPlatformError(std::string("cannot make the OpenGL context current: ") + SDL_GetError());
    return false;
}

void DeleteGlContext(HGLRC context)
{
    if (!context)
        return;
    SDL_GL_DeleteContext(context->sdl);
    delete context;
}

void* GetGlProcAddress(const char* name)
{
    if (!name || !SDL_WasInit(SDL_INIT_VIDEO))
        return nullptr;
    return SDL_GL_GetProcAddress(name);
}

void SwapBuffers(HDC dc)
{
    if (!dc || !dc->window || !dc->window->sdl)
        return;
    // The hook runs before the swap because the back buffer still holds the finished frame; its
    // contents are undefined afterwards.
    if (platformState.swapHook)
        platformState.swapHook(dc);
    SDL_GL_SwapWindow(dc->window->sdl);
}

// Null removes the hook, as does the state reset in PlatformShutdown.
void PlatformSetSwapHook(SwapHookFn hook) { platformState.swapHook = hook; }
