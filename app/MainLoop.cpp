// Start-up, the message loop that renders a frame whenever no message is pending, the timing
// of each frame, and the camera keys applied once per frame.
#include "app/MainLoop.h"

#include <cstdio>

#include <GL/gl.h>

#include "app/Launch.h"
#include "app/WindowProc.h"
#include "files/DataFolder.h"
#include "math/Camera.h"
#include "overlay/Overlay.h"
#include "scene/FurScene.h"
#include "window/RenderContext.h"

const float CameraMoveSpeed = 2.0f;
const float CameraTurnSpeed = 3.1415927f / 4.0f;

void ApplyCameraKeys()
{
    float s = CameraMoveSpeed * FrameSeconds;
    if (KeyDown(VK_SHIFT))
        s = s * 10.0f;
    const float a = CameraTurnSpeed * FrameSeconds;

    // Tested in this order; each held key changes the view at once, relative to the camera.
    if (KeyDown(VK_LEFT))
        CameraTranslate(s, 0, 0);
    if (KeyDown(VK_RIGHT))
        CameraTranslate(-s, 0, 0);
    if (KeyDown(VK_UP))
        CameraTranslate(0, 0, s);
    if (KeyDown(VK_DOWN))
        CameraTranslate(0, 0, -s);
    if (KeyDown(VK_PRIOR))
        CameraTranslate(0, -s, 0);
    if (KeyDown(VK_NEXT))
        CameraTranslate(0, s, 0);
    if (KeyDown('J'))
        CameraRotateY(-a);
    if (KeyDown('L'))
        CameraRotateY(a);
    if (KeyDown('I'))
        CameraRotateX(-a);
    if (KeyDown('K'))
        CameraRotateX(a);
    if (KeyDown('U'))
        CameraRotateZ(-a);
    if (KeyDown('O'))
        CameraRotateZ(a);
}

namespace {

void ReportGlErrors()
{
#ifdef FUR_GL_DEBUG
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        std::fprintf(stderr, "GL error 0x%04x after a frame\n", unsigned(error));
#endif
}

}  // namespace

void RenderFrame()
{
    const std::uint32_t t0 = GetTickCount();
    if (RunOptions.frames > 0)
        LaunchFrameStarts();
    if (CameraKeysEnabled)
        ApplyCameraKeys();
    else
        HudPrint("%s", InputLine.c_str());  // typed text is an argument, never the format
    SceneRender();
    const std::uint32_t elapsed = TickDifference(t0, GetTickCount());
    FrameSeconds = float(double(elapsed) / 1000.0);
    RecordFrameTime(FrameSeconds);
    if (RunOptions.frames > 0)
        LaunchFrameTimed(elapsed);
    ReportGlErrors();
}

int AppMain(const CommandLineOptions& options)
{
    RunOptions = options;
    SetDataFolder(options.dataFolder);
    LaunchBeforeWindow();
    if (!RegisterWindowClass("glclass", MainWindowProc)) {
        std::fprintf(stderr, "furdemo: %s\n", PlatformLastError());
        return -1;
    }
    HWND window = RunOptions.size ? CreateMainWindow("glclass", "glwin", RunOptions.size->width,
                                                     RunOptions.size->height)
                                  : CreateMainWindow("glclass", "glwin", 400, 400);
    if (!window) {
        std::fprintf(stderr, "furdemo: %s\n", PlatformLastError());
        PlatformShutdown();
        return -1;
    }
    MainWindow = window;

    QuitRequested = !InitRenderContext();  // while the window is still hidden
    if (QuitRequested && *PlatformLastError())
        std::fprintf(stderr, "furdemo: %s\n", PlatformLastError());  // why, beside the box
    // Before the window shows: a display lost while it maps already knows about the screenshot.
    LaunchStart();
    if (RunOptions.size)
        ShowWindowNormal(MainWindow);
    else
        ShowWindowMaximized(MainWindow);
    if (QuitRequested)
        MessageBox(MainWindow, "OpenGL couldn't be set up", "ARGH!!!");

    WPARAM exitCode = 0;
    while (!QuitRequested) {
        MSG msg;
        if (PeekMessage(&msg)) {
            if (msg.message == WM_QUIT)
                QuitRequested = true;
            exitCode = msg.wParam;
            DispatchMessage(&msg);
        } else {
            if (SceneReady)
                LaunchPollWatchedFiles();
            RenderFrame();
        }
    }

    const bool launchDone = LaunchFinish();
    SceneShutdown();
    ReleaseRenderContext();
    PlatformShutdown();
    MainWindow = nullptr;
    return launchDone ? int(exitCode) : 1;
}
