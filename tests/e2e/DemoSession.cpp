// Starting, watching and ending the demo binary for the end-to-end stories.
#include "tests/e2e/DemoSession.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs one demo process per test on a private X display and gives the stories ways to wait on what
// it draws. SetUp brings up the folder and display, StartDemo launches the demo and finds its
// window, and TearDown ends them in reverse. The waiting methods have no channel into the demo:
// NextFrame takes a change in the text strip at the bottom of the picture as proof of a new frame,
// and Steady and Hold build on it. StartDemo must come before anything that captures or sends
// keys.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

// The binary is linked, not copied, while the data files are real copies less those in `omit`. An
// existing `furdemo` in the folder makes symlink fail, and then no data is copied.
bool MakeRunFolder(const std::string& folder, const std::vector<std::string>& omit)
{
    if (symlink((DemoRunDir() + "/furdemo").c_str(), (folder + "/furdemo").c_str()) != 0)
        return false;
    return CopyDemoDataFiles(folder, omit);
}

void DemoTest::SetUp()
{
    temp = std::make_unique<TempDir>();
    x = std::make_unique<PrivateDisplay>(screenWidth, screenHeight, true, serverArguments);
    ASSERT_TRUE(x->Ok()) << "private X server with window manager: " << x->Error();
}

// Also runs when SetUp or StartDemo failed, so `demo` may be null here.
void DemoTest::TearDown()
{
    if (demo && demo->Running()) {
        demo->Signal(SIGTERM);
        demo->WaitForExit(5);
    }
    if (HasFailure() && demo) {
        const std::string err = demo->StandardError();
        if (!err.empty())
            std::fprintf(stderr, "demo's standard error:\n%s\n", err.c_str());
    }
    // The demo is a client of the display and was given the folder's path, so it goes first.
    demo.reset();
    x.reset();
    temp.reset();
}

void DemoTest::StartDemo(const DemoOptions& options)
{
    Font();  // made before the demo runs, so that its helper window is gone by then
    demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
    ASSERT_GT(demo->Pid(), 0) << "fork failed";
    window = x->WaitForClientByClass("glclass", demo->Pid(), 30);
    ASSERT_NE(window, 0u) << "no window of class glclass appeared; stderr: "
                          << demo->StandardError();
    const auto start = Clock::now();
    while (!x->IsShown(window) && SecondsSince(start) < 10)
        SleepMs(10);
    ASSERT_TRUE(x->IsShown(window)) << "the demo window was never shown";
    ASSERT_TRUE(x->Focus(window)) << "the demo window did not get the keyboard focus";
    x->SetKeyboardTarget(window);
}

// The background must fill over 5% of the picture, which rules out a window that is mapped but not
// yet drawn. On failure the last capture is returned, possibly empty.
Picture DemoTest::WaitForFirstFrame()
{
    const auto start = Clock::now();
    Picture picture;
    while (SecondsSince(start) < 60) {
        picture = Capture();
        if (!picture.Empty() &&
            ClassFraction(picture, picture.Whole(), PixelClass::Background) > 0.05)
            return picture;
        if (!demo->Running())
            break;
        SleepMs(20);
    }
    ADD_FAILURE() << "no frame with the dark red background appeared";
    return picture;
}

namespace {

// Compares the bottom strip exactly: with a line height of 13 it is 26 rows high and up to 390
// pixels wide. Pictures of different sizes count as different, so a resize passes for a new frame.
bool SameFrameRateLine(const Picture& a, const Picture& b, int lineHeight)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    const int rows = std::min(a.height, 2 * lineHeight);
    const Area line{0, a.height - rows, std::min(a.width, 30 * lineHeight), rows};
    return SimilarFraction(a, line, b, line, 0) == 1.0;
}

}  // namespace

// On a timeout or when the demo exits, this returns the latest capture, which may be empty or
// still the frame already seen; a caller that needs a new one must check.
Picture DemoTest::NextFrame(const Picture& seen, double seconds)
{
    const int lineHeight = Font().height;
    const auto start = Clock::now();
    Picture current = Capture();
    while (SecondsSince(start) < seconds && demo->Running() &&
           (current.Empty() || SameFrameRateLine(seen, current, lineHeight))) {
        SleepMs(15);
        current = Capture();
    }
    return current;
}

Picture DemoTest::Steady()
{
    const auto start = Clock::now();
    // Two frames are let go by first, so that input sent just before the call can reach the
    // picture.
    Picture previous = NextFrame(NextFrame(Capture()));
    while (SecondsSince(start) < 60) {
        Picture current = NextFrame(previous);
        if (!previous.Empty() && current.width == previous.width &&
            current.height == previous.height) {
            // The bottom strip is left out because its text changes even when the scene is still.
            const Area all{0, 0, current.width, std::max(0, current.height - 2 * Font().height)};
            if (SimilarFraction(previous, all, current, all, 0) > 0.9995)
                return current;
        }
        previous = std::move(current);
    }
    ADD_FAILURE() << "the picture did not settle";
    return previous;
}

void DemoTest::Hold(const std::vector<std::string>& keys, int milliseconds, int frames)
{
    for (const std::string& key : keys) {
        x->PressKey(key);
        SleepMs(20);
    }
    // Each of the frames must really be a new one: a frame slower than NextFrame's usual
    // bound (a busy machine) would otherwise let the keys go before any frame polled them.
    const auto start = Clock::now();
    Picture frame = Capture();
    for (int seen = 0; seen < frames; ++seen) {
        Picture next = NextFrame(frame, 60);
        if (next.Empty() || SameFrameRateLine(frame, next, Font().height)) {
            ADD_FAILURE() << "no new frame within 60 s while holding the keys";
            break;
        }
        frame = std::move(next);
    }
    // `milliseconds` is a minimum counted from after the presses: if the frames took 200 ms of a
    // 300 ms hold, 100 ms are slept; if they took 400, none.
    const double left = milliseconds / 1000.0 - SecondsSince(start);
    if (left > 0)
        SleepMs(int(left * 1000));
    // Released in reverse, so with Shift_L and Down the modifier outlasts the key it modifies.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        x->ReleaseKey(*it);
        SleepMs(20);
    }
}

// Kept for the whole test process, so later tests reuse it. The first call needs a running
// display, and a failed load is tried again on the next call.
const OverlayFont& DemoTest::Font()
{
    static OverlayFont font;
    static bool loaded = false;
    if (!loaded) {
        std::string error;
        loaded = LoadOverlayFont(x->Name(), &font, &error);
        if (!loaded)
            ADD_FAILURE() << "cannot render the demo's font: " << error;
    }
    return font;
}

std::vector<std::string> DemoTest::Overlay(const Picture& picture, int lines)
{
    return ReadOverlay(picture, Font(), lines);
}

// An empty result means either that no line has the prefix or that nothing follows it.
std::string DemoTest::OverlayValue(const Picture& picture, const std::string& prefix)
{
    for (const std::string& line : Overlay(picture, 12))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line.substr(prefix.size());
    return std::string();
}

Area DemoTest::Scene(const Picture& picture, int overlayLines)
{
    return SceneRegion(picture, Font().height, overlayLines);
}

void DemoTest::KeepPicture(const Picture& picture, const std::string& name)
{
    const char* dir = std::getenv("FUR_E2E_PICTURES");
    if (!dir || !*dir)
        return;
    EXPECT_TRUE(picture.WritePpm(std::string(dir) + "/" + name + ".ppm"))
        << "cannot write " << name;
}

::testing::AssertionResult LookAlike(const Picture& a, const Picture& b, Area region,
                                     double fraction, int tolerance)
{
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << "sizes differ: " << a.width << "x" << a.height
                                             << " and " << b.width << "x" << b.height;
    const double same = SimilarFraction(a, region, b, region, tolerance);
    if (same >= fraction)
        return ::testing::AssertionSuccess() << same * 100 << "% of the scene alike";
    return ::testing::AssertionFailure()
           << "only " << same * 100 << "% of the scene alike (wanted " << fraction * 100 << "%)";
}
