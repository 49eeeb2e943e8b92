// What the command-line options do while the demo runs.
#include "app/Launch.h"

#include <chrono>
#include <cstdio>
#include <string>

#include <GL/gl.h>

#include "app/RunReport.h"
#include "app/Screenshot.h"
#include "files/DataFolder.h"
#include "scene/ProgramReload.h"
#include "scene/SceneStart.h"
#include "window/Window.h"

CommandLineOptions RunOptions;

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
    // The run's frame times and its wall-clock span, for the report.
    RunReport runReport;
    std::chrono::steady_clock::time_point firstFrameStart;
    std::chrono::steady_clock::time_point lastFrameEnd;
};
LaunchState launchState;

std::string GlString(GLenum name)
{
    const char* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// A run of a fixed number of frames has nobody to dismiss a box: its text goes to standard
// error only (as every box's does) and the run ends, failed.
void NoBoxInUnattendedRun(const char*, const char*) { launchState.boxNotShown = true; }

}  // namespace

void ResetLaunchState()
{
    RunOptions = {};
    launchState = {};
}

void LaunchBeforeWindow()
{
    // Said from the start: the display can be lost as soon as there is a connection to it.
    PlatformSetDisplayLostNote(RunOptions.screenshot.empty()
                                   ? std::string()
                                   : "the screenshot " + RunOptions.screenshot + " is not written");
}

void LaunchStart()
{
    if (RunOptions.frames > 0) {
        launchState.runReport.frameMilliseconds.reserve(std::size_t(RunOptions.frames));
        launchState.runReport.arguments = RunOptions.arguments;
        PlatformSetSwapHook(LaunchBeforeSwap);
        PlatformSetMessageBoxHook(NoBoxInUnattendedRun);
    }
    if (!RunOptions.watch)
        return;
    for (int i = 0; i < 2; ++i)
        launchState.watchedPaths[i] = DataFilePath(WatchedPrograms[i]);
    if (!WatchFiles({launchState.watchedPaths[0], launchState.watchedPaths[1]}))
        std::fprintf(stderr, "furdemo: --watch: %s\n", PlatformLastError());
}

void LaunchSceneReady()
{
    SceneApplyStartValues(RunOptions.scene);
    launchState.runReport.renderer = GlString(GL_RENDERER);
    launchState.runReport.glVersion = GlString(GL_VERSION);
}

void LaunchFrameStarts()
{
    if (launchState.runReport.frameMilliseconds.empty())
        launchState.firstFrameStart = std::chrono::steady_clock::now();
}

void LaunchFrameTimed(std::uint32_t milliseconds)
{
    std::vector<std::uint32_t>& times = launchState.runReport.frameMilliseconds;
    if (times.size() >= std::size_t(RunOptions.frames))
        return;  // frames drawn while the close is on its way
    times.push_back(milliseconds);
    launchState.lastFrameEnd = std::chrono::steady_clock::now();
}

namespace {

// The report's line on standard output, or its JSON there instead; the JSON into its file.
bool WriteRunReport()
{
    if (!launchState.runReport.frameMilliseconds.empty())
        launchState.runReport.seconds =
            std::chrono::duration<double>(launchState.lastFrameEnd - launchState.firstFrameStart)
                .count();
    std::string error;
    bool ok = true;
    if (RunOptions.report != "-" &&
        !WriteReportText("-", RunReportLine(launchState.runReport), &error)) {
        std::fprintf(stderr, "furdemo: cannot write the report's line to standard output: %s\n",
                     error.c_str());
        ok = false;
    }
    if (!RunOptions.report.empty() &&
        !WriteReportText(RunOptions.report, RunReportJson(launchState.runReport), &error)) {
        const std::string name = RunOptions.report == "-" ? "standard output" : RunOptions.report;
        std::fprintf(stderr, "furdemo: %s: cannot write the report: %s\n", name.c_str(),
                     error.c_str());
        ok = false;
    }
    return ok;
}

}  // namespace

void LaunchPollWatchedFiles()
{
    if (!RunOptions.watch)
        return;
    for (const std::string& path : ChangedWatchedFiles())
        for (int i = 0; i < 2; ++i)
            if (path == launchState.watchedPaths[i])
                SceneReloadProgram(WatchedPrograms[i]);
}

void LaunchBeforeSwap(HDC)
{
    if (RunOptions.frames <= 0 || launchState.framesFinished >= RunOptions.frames)
        return;  // frames drawn while the close is on its way are not counted
    launchState.framesFinished += 1;
    if (launchState.framesFinished < RunOptions.frames)
        return;
    if (!RunOptions.screenshot.empty()) {
        const FramePixels pixels = ReadBackBuffer(ClientWidth, ClientHeight);
        launchState.screenshotWritten =
            WritePng(RunOptions.screenshot, pixels, &launchState.screenshotError);
        if (launchState.screenshotWritten)  // a display lost from here on loses no picture
            PlatformSetDisplayLostNote("the screenshot " + RunOptions.screenshot + " is written");
    }
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
}

bool LaunchFinish()
{
    PlatformSetSwapHook(nullptr);
    const bool reported = RunOptions.frames <= 0 || WriteRunReport();
    if (RunOptions.frames > 0)
        PlatformSetMessageBoxHook(nullptr);
    if (!reported)
        return false;
    if (launchState.boxNotShown && RunOptions.screenshot.empty())
        return false;  // the box's text on standard error says what failed
    if (RunOptions.screenshot.empty() || launchState.screenshotWritten)
        return true;
    if (launchState.framesFinished < RunOptions.frames)
        std::fprintf(stderr,
                     "furdemo: the window closed after %d of %d frames; no screenshot written\n",
                     launchState.framesFinished, RunOptions.frames);
    else
        std::fprintf(stderr, "furdemo: %s: cannot write the screenshot: %s\n",
                     RunOptions.screenshot.c_str(), launchState.screenshotError.c_str());
    return false;
}
