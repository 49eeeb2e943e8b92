// Real contexts for tests: a hidden window of the platform layer with a current OpenGL
// context, or the application shell's whole render-context set-up on such a window.
#include "tests/support/GlTestContext.h"

#include "app/ProgramState.h"
#include "glext/Extensions.h"
#include "window/RenderContext.h"
#include "window/Window.h"

namespace {

LRESULT TestWindowProc(HWND window, unsigned message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

// Each failed step returns early and leaves `context` null, which is what Ok() tests; the
// destructor copes with whatever was made up to then.
GlTestContext::GlTestContext(int width, int height)
{
    if (!RegisterWindowClass("glclass", TestWindowProc))
        return;
    window = CreateMainWindow("glclass", "gltest", width, height);
    if (!window)
        return;
    dc = GetDC(window);
    PIXELFORMATDESCRIPTOR descriptor = {};
    descriptor.nSize = 40;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.cColorBits = 24;
    descriptor.cDepthBits = 16;
    SetPixelFormat(dc, ChoosePixelFormat(dc, &descriptor), &descriptor);
    HGLRC made = CreateGlContext(dc);
    // The context is stored only once it is current, so Ok() promises both; one that can't be made
    // current is deleted here.
    if (made && MakeGlContextCurrent(dc, made))
        context = made;
    else
        DeleteGlContext(made);
}

GlTestContext::~GlTestContext()
{
    // The context is released before it is deleted, and the window it draws to outlives it; the
    // platform layer closes last.
    MakeGlContextCurrent(nullptr, nullptr);
    DeleteGlContext(context);
    if (window)
        DestroyMainWindow(window);
    PlatformShutdown();
}

void GlTest::SetUp()
{
    gl = new GlTestContext();
    ASSERT_TRUE(gl->Ok()) << "no OpenGL context (is DISPLAY set?): " << PlatformLastError();
}

void GlTest::TearDown()
{
    delete gl;
    gl = nullptr;
}

void ArbGlTest::SetUp()
{
    GlTest::SetUp();
    // A failed ASSERT leaves only the base SetUp, not this one, so the failure must be checked
    // before the loader runs without a context.
    if (HasFatalFailure())
        return;
    ExtensionLoaderInit();
    ASSERT_EQ(ExtensionFlags.GL_ARB_vertex_program, 1)
        << "the driver offers no ARB vertex programs";
}

void RenderContextTest::SetUp()
{
    ASSERT_TRUE(RegisterWindowClass("glclass", windowProc ? windowProc : TestWindowProc))
        << PlatformLastError();
    MainWindow = CreateMainWindow("glclass", "gltest", width, height);
    ASSERT_NE(MainWindow, nullptr) << PlatformLastError();
    // InitRenderContext works on MainWindow, so the window must exist first.
    ASSERT_TRUE(InitRenderContext()) << "render context set-up failed: " << PlatformLastError();
    GetClientSize(MainWindow, &ClientWidth, &ClientHeight);
}

void RunFolderTest::SetUp()
{
    // Checked before any window is made, so a missing run folder is reported as such and not as a
    // later failure to load data.
    ASSERT_TRUE(runFolder.Ok())
        << "FUR_RUN_DIR names the folder with p1.vsh, p2.vsh and grass2.tga";
    RenderContextTest::SetUp();
}

void RenderContextTest::TearDown()
{
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so MainWindow may still be
    // null here. ResetProgramState comes last, once nothing needs the globals, and gives the next
    // test a fresh start.
    ReleaseRenderContext();
    if (MainWindow)
        DestroyMainWindow(MainWindow);
    PlatformShutdown();
    ResetProgramState();
}
