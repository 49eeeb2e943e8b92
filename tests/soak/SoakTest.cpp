// The soak: the real demo, built with the per-frame OpenGL error check, on a private X server
// with a window manager, under random input for a long time (every scene and camera key, text
// entry, drags, resizes down to a single pixel, minimise and restore), then closed through
// the window manager. Its resident memory is sampled every few seconds; it fails on any
// "GL error" line, on an end before the close, on an exit code other than 0 after the close,
// and on a growth of the resident memory after the warm-up beyond a bound.
//   FUR_SOAK_MINUTES       how long the input runs (no soak without it: the story is skipped)
//   FUR_SOAK_MAX_GROWTH_MB the bound on the growth after the warm-up (default 64)
//   FUR_SOAK_SEED          the seed of the input (default: from the clock, printed)
// A crash leaves its core dump in the run folder, which is kept with the logs, and a
// backtrace when gdb is at hand.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>

#include "tests/e2e/DemoSession.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double EnvNumber(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end && *end == '\0' && value >= 0 ? value : fallback;
}

long ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

int CountLines(const std::string& text, const std::string& needle)
{
    int count = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        count += line.find(needle) != std::string::npos;
    return count;
}

std::string LastLines(const std::string& text, int n)
{
    size_t at = text.size();
    for (int i = 0; i <= n && at > 0; ++i)
        at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

// The newest core file in the folder, empty when there is none.
std::string CoreFile(const std::string& folder)
{
    std::string found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::strncmp(entry->d_name, "core", 4) == 0)
                found = folder + "/" + entry->d_name;
        closedir(dir);
    }
    return found;
}

struct Sample {
    double seconds;
    long kb;
};

// The demo binary with the per-frame GL error check, built beside this test.
std::string GlCheckDemo() { return DemoRunDir() + "/../tests/soak/furdemo-glcheck"; }

class SoakDemo : public DemoTest {
protected:
    SoakDemo()
    {
        screenWidth = 1024;
        screenHeight = 768;
    }

    // How the demo ended, what it last wrote, and where its core dump is.
    std::string HowItEnded(const std::string& runDir)
    {
        std::ostringstream out;
        const int status = demo->WaitForExit(0);
        if (demo->TerminatingSignal() != 0)
            out << "ended by signal " << demo->TerminatingSignal() << " ("
                << strsignal(demo->TerminatingSignal()) << ")";
        else
            out << "exited with code " << status;
        out << "; last lines of its standard error:\n" << LastLines(demo->StandardError(), 20);
        const std::string core = CoreFile(runDir);
        if (core.empty()) {
            if (demo->TerminatingSignal() != 0)
                out << "no core dump was written (core limit or core_pattern of this machine)\n";
            return out.str();
        }
        out << "core dump: " << core << "\n";
        const std::string trace = runDir + "/backtrace.txt";
        const std::string gdb = "gdb -batch -nx -ex bt -ex 'thread apply all bt' '" +
                                GlCheckDemo() + "' '" + core + "' >'" + trace + "' 2>&1";
        if (std::system("command -v gdb >/dev/null 2>&1") == 0 && std::system(gdb.c_str()) == 0)
            out << "backtrace:\n" << ReadWholeFile(trace);
        return out.str();
    }

    std::mt19937 random;
    int Pick(int n) { return int(random() % unsigned(n)); }
    void Pause() { SleepMs(100 * (Pick(4) + 1)); }

    std::string RandomText()
    {
        static const std::string chars = "abcXYZ019%%%s%n%d %% !@#$^&*()_+-=[]{};:,.<>/?|~";
        std::string text;
        for (int n = Pick(40) + 1; n > 0; --n)
            text += chars[size_t(Pick(int(chars.size())))];
        return text;
    }

    // One thing a person does to the window, at random.
    void Act()
    {
        static const std::vector<std::string> keys = {
            "1",     "2",  "q",    "w",     "a",    "y", "s", "x", "d", "c", "f", "v",      "Left",
            "Right", "Up", "Down", "Prior", "Next", "j", "l", "i", "k", "u", "o", "Shift_L"};
        const int kind = Pick(10);
        if (kind <= 3) {  // hold one scene or camera key, sometimes with Shift
            std::vector<std::string> held;
            if (Pick(4) == 0)
                held.push_back("Shift_L");
            held.push_back(keys[size_t(Pick(int(keys.size())))]);
            x->HoldKeys(held, 100 * (Pick(4) + 1));
        } else if (kind == 4) {  // text entry: open, type, sometimes erase, close
            x->TapKey("Return");
            x->TypeText(RandomText());
            if (Pick(2) == 0) {
                x->TapKey("BackSpace");
                x->TapKey("BackSpace");
            }
            x->TapKey(Pick(2) == 0 ? "Return" : "Escape");
        } else if (kind <= 6) {  // left-button drag
            int width = 0, height = 0;
            x->ClientSize(window, &width, &height);
            const int fromX = Pick(std::max(width - 10, 10)) + 5;
            const int fromY = Pick(std::max(height - 10, 10)) + 5;
            x->Drag(window, fromX, fromY, std::max(0, fromX + Pick(1000) - 500),
                    std::max(0, fromY + Pick(1000) - 500), 5);
        } else if (kind <= 8) {  // resize from a single pixel up, then maximise again
            x->Unmaximise(window);
            x->Resize(window, Pick(900) + 1, Pick(700) + 1);
            Pause();
            x->Maximise(window);
        } else {  // minimise and restore
            x->Minimise(window);
            SleepMs(500);
            x->Focus(window);
        }
    }
};

TEST_F(SoakDemo, RandomInputForLongLeavesMemoryBoundedAndClosesCleanly)
{
    const double minutes = EnvNumber("FUR_SOAK_MINUTES", 0);
    if (minutes <= 0)
        GTEST_SKIP() << "no soak without FUR_SOAK_MINUTES (scripts/soak.sh sets it)";
    const double maxGrowthMb = EnvNumber("FUR_SOAK_MAX_GROWTH_MB", 64);
    const unsigned seed =
        unsigned(EnvNumber("FUR_SOAK_SEED", double(std::time(nullptr) & 0xffffff)));
    random.seed(seed);

    // The run folder is kept when the story fails: the logs and any core dump stay there.
    const std::string runDir = temp->Path();
    ASSERT_TRUE(CopyDemoDataFiles(runDir, {}));
    rlimit core{RLIM_INFINITY, RLIM_INFINITY};
    if (setrlimit(RLIMIT_CORE, &core) != 0)
        std::fprintf(stderr, "core dumps are limited here: a crash leaves none\n");
    DemoOptions options;
    options.runDir = runDir;
    options.binary = GlCheckDemo();
    StartDemo(options);
    WaitForFirstFrame();

    const double total = minutes * 60;
    double warmup = std::max(total / 5, 20.0);
    if (warmup >= total)
        warmup = total / 2;
    std::printf("soaking for %.1f minute(s) on %s (warm-up %.0f s, seed %u), run folder %s\n",
                minutes, x->Name().c_str(), warmup, seed, runDir.c_str());
    std::vector<Sample> samples;
    int actions = 0;
    const auto start = Clock::now();
    double nextSample = 0;
    while (SecondsSince(start) < total) {
        if (!demo->Running()) {
            temp->Keep();
            FAIL() << "the demo ended by itself after " << int(SecondsSince(start))
                   << " s of the soak (logs in " << runDir << "): " << HowItEnded(runDir);
        }
        if (SecondsSince(start) >= nextSample) {
            samples.push_back({SecondsSince(start), ResidentKb(demo->Pid())});
            nextSample = samples.back().seconds + 5;
        }
        Act();
        ++actions;
    }
    samples.push_back({SecondsSince(start), ResidentKb(demo->Pid())});

    // Still drawing after all that: back in its maximised window, a new frame (the frame-rate
    // line changes) comes within the time.
    x->ReleaseKey("Shift_L");
    x->Focus(window);
    x->Maximise(window);
    SleepMs(1000);
    const Picture before = Capture();
    const Picture after = NextFrame(before, 30);
    const int rows = 2 * Font().height;
    ASSERT_FALSE(before.Empty() || after.Empty()) << "the demo's window cannot be captured";
    const Area line{0, std::max(0, before.height - rows), before.width,
                    std::min(rows, before.height)};
    EXPECT_TRUE(before.width != after.width || before.height != after.height ||
                SimilarFraction(before, line, after, line, 0) < 1.0)
        << "the demo drew no new frame within 30 s at the end of the soak";

    // Release anything still held, then the ordinary close through the window manager.
    x->ReleaseKey("Shift_L");
    x->RequestClose(window);
    const int code = demo->WaitForExit(60);
    if (code == -1) {
        demo->Signal(SIGTERM);
        demo->WaitForExit(10);
    }

    long base = 0, peak = 0;
    for (const Sample& s : samples) {
        if (base == 0 && s.seconds >= warmup)
            base = s.kb;
        peak = std::max(peak, s.kb);
    }
    const long last = samples.back().kb;
    double nextMinute = 0;
    for (const Sample& s : samples)
        if (s.seconds >= nextMinute) {
            std::printf("%5.0f s: %ld kB\n", s.seconds, s.kb);
            nextMinute += 60;
        }
    const std::string err = demo->StandardError();
    const int glErrors = CountLines(err, "GL error");
    std::printf("actions: %d, resident memory samples: %zu\n", actions, samples.size());
    std::printf(
        "resident memory at the first sample %ld kB, after warm-up %ld kB, peak %ld kB, "
        "at the end %ld kB: growth after warm-up %ld kB\n",
        samples.front().kb, base, peak, last, last - base);
    std::printf("GL error lines: %d; exit code: %d\n", glErrors, code);

    EXPECT_NE(code, -1) << "the demo did not end within 60 s of the close";
    EXPECT_EQ(code, 0) << HowItEnded(runDir);
    EXPECT_EQ(glErrors, 0) << err;
    EXPECT_LE(double(last - base), maxGrowthMb * 1024)
        << "resident memory grew by more than " << maxGrowthMb << " MB after the warm-up";
    if (HasFailure()) {
        temp->Keep();
        std::printf("run folder kept: %s\n", runDir.c_str());
    }
}

}  // namespace
