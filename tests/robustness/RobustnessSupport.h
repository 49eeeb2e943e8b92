// Fixtures of the robustness tests: hand-made TGA and PNG bytes, a run folder holding the
// demo's data files with one of them replaced, the real demo binary started in such a folder
// and closed the ordinary way, and work done by an unprivileged child process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/DemoProcess.h"

// The 18-byte TGA header with the given fields (little-endian words), no origin offsets.
struct TgaFields {
    int idLength = 0;
    int colorMapType = 0;
    int imageType = 2;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 4;
    int height = 4;
    int pixelBits = 32;
    int descriptor = 8;
};
std::string TgaHeader(const TgaFields& fields);
// A complete uncompressed 32-bit true-colour image of width x height, every byte `fill`.
std::string SolidTga(int width, int height, char fill = '\x40');
// A complete 4 x 4 RGBA PNG.
std::string SmallPng();

// How a run of the demo ended.
struct DemoOutcome {
    bool windowSeen = false;  // its window showed up on the display
    bool framesSeen = false;  // a frame of the scene replaced the white loading screen
    bool exited = false;      // it ended by itself (after the close), with exitCode
    int exitCode = -1;
    int signal = 0;                      // the signal that ended it, if one did
    bool closedByWindowManager = false;  // the close went through the window manager
    std::string errors;                  // what it wrote to standard error
    std::string frameProblem;            // why no frame was seen, when none was
};
// Copies furdemo's data files into `folder` unless the folder already holds a file (or
// directory) of that name, starts the real binary there on this test process's private
// display, lets it draw for `seconds` after its first frame replaces the loading screen, then
// closes the window through the window manager, falling back to SIGTERM, which SDL turns into
// the same close. A run that does not end in time is killed and reported as not exited. With
// `unprivileged`, the demo runs as user nobody from a copy of the binary in `folder`;
// `environment` ("NAME=value" entries) is added to the demo's environment.
DemoOutcome RunDemoIn(const std::string& folder, double seconds, bool unprivileged = false,
                      const std::vector<std::string>& environment = {});
// Copies the demo's three data files into `folder` (all but `except`).
void CopyDemoData(const std::string& folder, const std::string& except = "");

// Runs `work` in a forked child as user nobody (when running as root) and returns its exit
// code, or -1 when the child could not drop its privileges, 128 + n when signal n ended it.
int RunUnprivileged(const std::function<int()>& work);
// True when this process ignores file modes (runs as root).
bool IgnoresFileModes();
