// What the command-line options do while the demo runs.
#include "app/Launch.h"

#include <cstdio>
#include <string>

#include "app/Screenshot.h"
#include "context/DataFolder.h"
#include "context/Window.h"
#include "scene/SceneStart.h"

CommandLineOptions Launch;

namespace {

int framesFinished = 0;
bool screenshotWritten = false;
std::string screenshotError;
// The program files under watch: each one's name and the path it was found at.
const char* const WatchedPrograms[] = {"p1.vsh", "p2.vsh"};
std::string watchedPaths[2];
bool boxNotShown = false;

// A run of a fixed number of frames has nobody to dismiss a box: its text goes to standard
// error only (as every box's does) and the run ends, failed.
void NoBoxInUnattendedRun(const char*, const char*) { boxNotShown = true; }

}  // namespace

void LaunchBeforeWindow()
{
    // Said from the start: the display can be lost as soon as there is a connection to it.
    PlatformSetDisplayLostNote(Launch.screenshot.empty()
                                   ? std::string()
                                   : "the screenshot " + Launch.screenshot + " is not written");
}

void LaunchStart()
{
    framesFinished = 0;
    screenshotWritten = false;
    screenshotError.clear();
    boxNotShown = false;
    if (Launch.frames > 0) {
        PlatformSetSwapHook(LaunchBeforeSwap);
        PlatformSetMessageBoxHook(NoBoxInUnattendedRun);
    }
    if (!Launch.watch)
        return;
    for (int i = 0; i < 2; ++i)
        watchedPaths[i] = DataFilePath(WatchedPrograms[i]);
    if (!WatchFiles({watchedPaths[0], watchedPaths[1]}))
        std::fprintf(stderr, "furdemo: --watch: %s\n", PlatformLastError());
}

void LaunchSceneReady() { SceneApplyStartValues(Launch.scene); }

void LaunchPollWatchedFiles()
{
    if (!Launch.watch)
        return;
    for (const std::string& path : ChangedWatchedFiles())
        for (int i = 0; i < 2; ++i)
            if (path == watchedPaths[i])
                SceneReloadProgram(WatchedPrograms[i]);
}

void LaunchBeforeSwap(HDC)
{
    if (Launch.frames <= 0 || framesFinished >= Launch.frames)
        return;  // frames drawn while the close is on its way are not counted
    framesFinished += 1;
    if (framesFinished < Launch.frames)
        return;
    if (!Launch.screenshot.empty()) {
        const FramePixels pixels = ReadBackBuffer(ClientWidth, ClientHeight);
        screenshotWritten = WritePng(Launch.screenshot, pixels, &screenshotError);
        if (screenshotWritten)  // a display lost from here on loses no picture
            PlatformSetDisplayLostNote("the screenshot " + Launch.screenshot + " is written");
    }
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
}

bool LaunchFinish()
{
    PlatformSetSwapHook(nullptr);
    if (Launch.frames > 0)
        PlatformSetMessageBoxHook(nullptr);
    if (boxNotShown && Launch.screenshot.empty())
        return false;  // the box's text on standard error says what failed
    if (Launch.screenshot.empty() || screenshotWritten)
        return true;
    if (framesFinished < Launch.frames)
        std::fprintf(stderr,
                     "furdemo: the window closed after %d of %d frames; no screenshot written\n",
                     framesFinished, Launch.frames);
    else
        std::fprintf(stderr, "furdemo: %s: cannot write the screenshot: %s\n",
                     Launch.screenshot.c_str(), screenshotError.c_str());
    return false;
}
