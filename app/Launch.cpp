// What the command-line options do while the demo runs.
#include "app/Launch.h"

#include <cstdio>
#include <string>

#include "app/Screenshot.h"
#include "files/DataFolder.h"
#include "scene/SceneStart.h"
#include "window/Window.h"

CommandLineOptions Launch;

namespace {

// The program files under watch, by name.
const char* const WatchedPrograms[] = {"p1.vsh", "p2.vsh"};

// What a run keeps while it goes, with its start values.
struct LaunchState {
    int framesFinished = 0;
    bool screenshotWritten = false;
    std::string screenshotError;
    std::string watchedPaths[2];  // where each watched program was found
    bool boxNotShown = false;
};
LaunchState launchState;

// A run of a fixed number of frames has nobody to dismiss a box: its text goes to standard
// error only (as every box's does) and the run ends, failed.
void NoBoxInUnattendedRun(const char*, const char*) { launchState.boxNotShown = true; }

}  // namespace

void ResetLaunchState()
{
    Launch = {};
    launchState = {};
}

void LaunchStart()
{
    if (Launch.frames > 0) {
        PlatformSetSwapHook(LaunchBeforeSwap);
        PlatformSetMessageBoxHook(NoBoxInUnattendedRun);
    }
    if (!Launch.screenshot.empty())
        PlatformSetDisplayLostNote("the screenshot " + Launch.screenshot + " is not written");
    if (!Launch.watch)
        return;
    for (int i = 0; i < 2; ++i)
        launchState.watchedPaths[i] = DataFilePath(WatchedPrograms[i]);
    if (!WatchFiles({launchState.watchedPaths[0], launchState.watchedPaths[1]}))
        std::fprintf(stderr, "furdemo: --watch: %s\n", PlatformLastError());
}

void LaunchSceneReady() { SceneApplyStartValues(Launch.scene); }

void LaunchPollWatchedFiles()
{
    if (!Launch.watch)
        return;
    for (const std::string& path : ChangedWatchedFiles())
        for (int i = 0; i < 2; ++i)
            if (path == launchState.watchedPaths[i])
                SceneReloadProgram(WatchedPrograms[i]);
}

void LaunchBeforeSwap(HDC)
{
    if (Launch.frames <= 0 || launchState.framesFinished >= Launch.frames)
        return;  // frames drawn while the close is on its way are not counted
    launchState.framesFinished += 1;
    if (launchState.framesFinished < Launch.frames)
        return;
    if (!Launch.screenshot.empty()) {
        const FramePixels pixels = ReadBackBuffer(ClientWidth, ClientHeight);
        launchState.screenshotWritten =
            WritePng(Launch.screenshot, pixels, &launchState.screenshotError);
        if (launchState.screenshotWritten)  // a display lost from here on loses no picture
            PlatformSetDisplayLostNote("the screenshot " + Launch.screenshot + " is written");
    }
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
}

bool LaunchFinish()
{
    PlatformSetSwapHook(nullptr);
    if (Launch.frames > 0)
        PlatformSetMessageBoxHook(nullptr);
    if (launchState.boxNotShown && Launch.screenshot.empty())
        return false;  // the box's text on standard error says what failed
    if (Launch.screenshot.empty() || launchState.screenshotWritten)
        return true;
    if (launchState.framesFinished < Launch.frames)
        std::fprintf(stderr,
                     "furdemo: the window closed after %d of %d frames; no screenshot written\n",
                     launchState.framesFinished, Launch.frames);
    else
        std::fprintf(stderr, "furdemo: %s: cannot write the screenshot: %s\n",
                     Launch.screenshot.c_str(), launchState.screenshotError.c_str());
    return false;
}
