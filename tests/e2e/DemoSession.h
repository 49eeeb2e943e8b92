// The demo as a person meets it: the real binary started from a run folder on a private X
// server with a window manager, its window found by class, its first frame awaited, its
// overlay read, its exit status collected. DemoTest is the fixture of every story.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include "tests/e2e/OverlayText.h"
#include "tests/support/DemoProcess.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/Picture.h"
#include "tests/support/PrivateDisplay.h"

// Fills `folder` as a run folder: the demo binary linked in, the data files copied except the
// named ones.
bool MakeRunFolder(const std::string& folder, const std::vector<std::string>& omit);

class DemoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the demo, waits for its window (managed, viewable) and gives it the focus.
    void StartDemo(const DemoOptions& options = DemoOptions());
    // Waits until a frame of the scene is on screen (the dark red clear colour appears) and
    // returns it.
    Picture WaitForFirstFrame();
    // Waits for a frame drawn after the one in `seen` and returns it. Frames are told apart
    // by the frame-rate line, which changes with nearly every frame; when it stays the same
    // for `seconds`, the latest capture is returned.
    Picture NextFrame(const Picture& seen, double seconds = 5);
    // Waits until two successive frames show the same scene (the frame-rate line aside) and
    // returns the later one.
    Picture Steady();
    // Holds the keys for at least the time and at least `frames` new frames (each one seen
    // to change the frame-rate line), so that frames which poll the keys see them held
    // however slow the frames are.
    void Hold(const std::vector<std::string>& keys, int milliseconds = 300, int frames = 2);
    Picture Capture() { return x->Capture(window); }
    const OverlayFont& Font();
    std::vector<std::string> Overlay(const Picture& picture, int lines = 10);
    // The overlay line that starts with `prefix`, without the prefix; empty when none does.
    std::string OverlayValue(const Picture& picture, const std::string& prefix);
    // The part of the picture where only the scene is drawn (the value lines above it and
    // the frame-rate line below it left out).
    Area Scene(const Picture& picture, int overlayLines = 9);
    // Writes the picture as PPM into FUR_E2E_PICTURES when that is set.
    void KeepPicture(const Picture& picture, const std::string& name);

    int screenWidth = 640;
    int screenHeight = 480;
    std::vector<std::string> serverArguments;  // for the private X server's Xvfb
    std::unique_ptr<TempDir> temp;
    std::unique_ptr<PrivateDisplay> x;
    std::unique_ptr<DemoProcess> demo;
    Window window = 0;
};

// Both scene regions look alike: at least `fraction` of the pixels within `tolerance`.
::testing::AssertionResult LookAlike(const Picture& a, const Picture& b, Area region,
                                     double fraction = 0.97, int tolerance = 24);
