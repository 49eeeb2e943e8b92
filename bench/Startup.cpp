// Opening and closing one window size the way the demo starts, and the set-up split.
#include "bench/Startup.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/ProgramState.h"
#include "app/WindowProc.h"
#include "glext/Extensions.h"
#include "overlay/Overlay.h"
#include "scene/FurScene.h"
#include "window/FrameClock.h"
#include "window/RenderContext.h"
#include "window/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

// Fractional milliseconds from a to b, so 1500 microseconds give 1.5; the result is negative if b
// is earlier than a.
double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

// Subtracts the process's start time from the present time, both counted from boot. CLOCK_BOOTTIME
// is used because it includes time spent suspended, as starttime does; CLOCK_MONOTONIC would fall
// behind after a suspend.
double ExecToNowMs()
{
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name sits in parentheses and may itself hold spaces or ')', so counting fields
    // is only reliable after the last ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Skips the ')' and the space after it, so the first word read is field 3.
    std::stringstream fields(text.substr(close + 2));
    std::string field;
    // After the command come state (field 3) ... starttime (field 22), in clock ticks since boot.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            const double ticks = std::strtod(field.c_str(), nullptr);
            const long hz = sysconf(_SC_CLK_TCK);
            timespec now;
            if (hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
                return -1;
            const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
            // With 100 ticks a second, a start at tick 12345 is 123450 ms; if now is 123500 ms,
            // the result is 50.
            return nowMs - ticks * 1000.0 / double(hz);
        }
    }
    // Reached when the text ends before field 22.
    return -1;
}

// Each of SceneInit's steps in its order, timed to a glFinish; what they
// create is deleted again and the scene's texture rebound.
void MeasureSetupSplit(int reps, SetupSplit& split)
{
    // Every pass appends one sample to each of the five lists, so equal indices belong to the same
    // pass.
    for (int rep = 0; rep < reps; ++rep) {
        Clock::time_point t0 = Clock::now();
        const unsigned torusList = MakeTorusList();
        // GL may return before its work is done; without this wait the list's cost would leak into
        // a later step's time.
        glFinish();
        Clock::time_point t1 = Clock::now();
        split.tessellation.push_back(Ms(t0, t1));

        t0 = Clock::now();
        FillSceneNoise();
        t1 = Clock::now();
        split.noise.push_back(Ms(t0, t1));

        t0 = Clock::now();
        const unsigned terrainList = MakeTerrainList();
        glFinish();
        t1 = Clock::now();
        split.terrain.push_back(Ms(t0, t1));

        // Each compilation adds a persistent overlay line; those are taken back afterwards
        // so that later frames draw the same overlay as before.
        const std::size_t logLines = LogLines.size();
        t0 = Clock::now();
        unsigned p1 = LoadModelProgram(0);
        unsigned p2 = LoadModelProgram(1);
        glFinish();
        t1 = Clock::now();
        split.programs.push_back(Ms(t0, t1));
        LogLines.resize(logLines);

        t0 = Clock::now();
        GLuint texture = LoadSharedFurTexture();
        glFinish();
        t1 = Clock::now();
        split.texture.push_back(Ms(t0, t1));

        glDeleteLists(torusList, 1);
        glDeleteLists(terrainList, 1);
        glext::glDeleteProgramsARB(1, &p1);
        glext::glDeleteProgramsARB(1, &p2);
        glDeleteTextures(1, &texture);
        // Deleting a bound texture resets the binding to 0, so later frames would otherwise draw
        // without the fur texture.
        glBindTexture(GL_TEXTURE_2D, FurTexture);
    }
}

// The steps depend on each other in this order. A failure returns at once with `error` set and
// leaves the earlier steps in place, and `startup` is written only on success.
bool OpenSize(const Size& size, Startup& startup, std::string& error)
{
    if (!RegisterWindowClass("glclass", MainWindowProc)) {
        error = std::string("cannot register the window class: ") + PlatformLastError();
        return false;
    }
    MainWindow = CreateMainWindow("glclass", "glwin", size.width, size.height);
    if (!MainWindow) {
        error = std::string("cannot create the window: ") + PlatformLastError();
        return false;
    }
    if (!InitRenderContext()) {
        error = "OpenGL couldn't be set up";
        return false;
    }
    int w = 0, h = 0;
    // A window can come out smaller than requested, and timings for another pixel count would be
    // filed under the wrong size.
    GetClientSize(MainWindow, &w, &h);
    if (w != size.width || h != size.height) {
        error = "the drawable is " + std::to_string(w) + "x" + std::to_string(h) + ", not " +
                size.Name() + " (is the screen big enough?)";
        return false;
    }
    // Calls the window procedure directly, since the benchmark's frame loop takes queued messages
    // without dispatching them.
    MainWindowProc(MainWindow, WM_SIZE, 0, MakeLParam(size.width, size.height));
    DrawLoadingText(MainWindow, WindowDC, "Loading...");

    const Clock::time_point t0 = Clock::now();
    if (!SceneInit()) {
        error = "SceneInit failed (no GL_ARB_vertex_program)";
        return false;
    }
    // Makes SceneInit's queued GL work count towards sceneInit rather than firstFrame.
    glFinish();
    const Clock::time_point t1 = Clock::now();
    SceneRender();
    glFinish();
    const Clock::time_point t2 = Clock::now();
    startup.sceneInit = Ms(t0, t1);
    startup.firstFrame = Ms(t1, t2);
    return true;
}

void CloseSize()
{
    // Scene objects are released while their context still exists, and the context before its
    // window.
    SceneShutdown();
    ReleaseRenderContext();
    if (MainWindow)
        DestroyMainWindow(MainWindow);
    PlatformShutdown();
    // The next size starts from the state a fresh process has.
    ResetProgramState();
}
