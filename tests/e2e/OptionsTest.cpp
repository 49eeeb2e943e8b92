// Stories of the command line: help and version on standard output, bad options refused
// with status 2 before any window exists, a normal window of a given size, the model and
// start values shown first, a run of a fixed number of frames with the last one's
// screenshot (the same picture a capture of the window gives), and programs reloaded
// while the demo runs.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/DemoSession.h"
#include "tests/e2e/PngFile.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The frame-rate line's corner, left out where two pictures of the same scene are compared:
// it shows a measurement, not the scene.
Area WithoutFrameRateLine(const Picture& picture, int lineHeight)
{
    return Area{0, 0, picture.width, std::max(0, picture.height - 2 * lineHeight)};
}

long DifferingPixels(const Picture& a, const Picture& b, Area area)
{
    long count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            count += (p.r != q.r || p.g != q.g || p.b != q.b) ? 1 : 0;
        }
    return count;
}

// The terrain program with its colour line replaced: every shell blue, which leaves no green
// fur. Empty when the program no longer has that line.
std::string BlueTerrainProgram(const std::string& original)
{
    std::string blue = original;
    const std::string shading = "MUL result.color.xyz, inColor, lit.x;";
    const std::size_t at = blue.find(shading);
    if (at == std::string::npos)
        return std::string();
    return blue.replace(at, shading.size(), "MOV result.color.xyz, consts.xxyy;");
}

}  // namespace

class Options : public DemoTest {
protected:
    // Room for windows of 640 x 480 with their frame, all on the screen where they can be
    // captured.
    Options()
    {
        screenWidth = 1024;
        screenHeight = 768;
    }

    // Runs the demo with these arguments to its end; its exit status, or -1 if it did not end.
    int RunToEnd(const std::vector<std::string>& args, bool withDisplay = true, double seconds = 60)
    {
        DemoOptions options;
        options.args = args;
        options.unsetDisplay = !withDisplay;
        demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
        return demo->WaitForExit(seconds);
    }
};

TEST_F(Options, HelpAndVersionGoToStandardOutputAndExitZero)
{
    // Without a display: the demo would fail with status 255 had it tried to open a window.
    ASSERT_EQ(RunToEnd({"--help"}, false, 10), 0) << demo->StandardError();
    const std::string help = demo->StandardOutput();
    EXPECT_EQ(help.rfind("usage: furdemo [options]\n", 0), 0u) << help;
    for (const char* option : {"--size WxH", "--model", "--shells", "--fur-height", "--fur-size",
                               "--frames", "--screenshot", "--watch", "--fins", "--gravity G",
                               "--wind S", "--look NAME", "--help", "--version"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_TRUE(demo->StandardError().empty()) << demo->StandardError();

    ASSERT_EQ(RunToEnd({"--version"}, false, 10), 0) << demo->StandardError();
    const std::string version = demo->StandardOutput();
    EXPECT_EQ(version.rfind("furdemo ", 0), 0u) << version;
    EXPECT_EQ(std::count(version.begin(), version.end(), '\n'), 1) << "one line: " << version;
    EXPECT_TRUE(demo->StandardError().empty());

    // The short forms print the same.
    ASSERT_EQ(RunToEnd({"-h"}, false, 10), 0) << demo->StandardError();
    EXPECT_EQ(demo->StandardOutput(), help);
    ASSERT_EQ(RunToEnd({"-V"}, false, 10), 0) << demo->StandardError();
    EXPECT_EQ(demo->StandardOutput(), version);
}

TEST_F(Options, BadOptionsAndValuesExitTwoBeforeAnyWindowOpens)
{
    struct Case {
        std::vector<std::string> args;
        const char* firstLine;
    };
    const Case cases[] = {
        {{"--bogus"}, "furdemo: unknown option '--bogus'"},
        {{"--size", "640x"},
         "furdemo: --size: '640x' is not WIDTHxHEIGHT with each side from 1 to 8192"},
        {{"--size", "0x360"},
         "furdemo: --size: '0x360' is not WIDTHxHEIGHT with each side from 1 to 8192"},
        {{"--model", "cube"}, "furdemo: --model: 'cube' is neither torus nor terrain"},
        {{"--shells", "99999999999999999999"},
         "furdemo: --shells: '99999999999999999999' is not a whole number from 1 to 1000"},
        {{"--shells", "12abc"}, "furdemo: --shells: '12abc' is not a whole number from 1 to 1000"},
        {{"--fur-height", "nan"}, "furdemo: --fur-height: 'nan' is not a number from -10 to 10"},
        {{"--fur-size", "1e999"}, "furdemo: --fur-size: '1e999' is not a number from -100 to 100"},
        {{"--frames", "-1"}, "furdemo: --frames: '-1' is not a whole number from 1 to 1000000"},
        {{"--screenshot", "shot.png"}, "furdemo: --screenshot needs --frames"},
        {{"--frames", "3", "--screenshot", "shot.bmp"},
         "furdemo: --screenshot: 'shot.bmp' is not a file name ending in .png or .PNG"},
        {{"--frames"}, "furdemo: --frames needs a value"},
        {{"--gravity", "-1"}, "furdemo: --gravity: '-1' is not a number from 0 to 10"},
        {{"--wind", "11"}, "furdemo: --wind: '11' is not a number from 0 to 10"},
        {{"--fins=yes"}, "furdemo: --fins takes no value"},
        {{"--look", "ugly"}, "furdemo: --look: 'ugly' is neither plain nor best"},
        {{"extra"}, "furdemo: unexpected argument 'extra'"},
    };
    for (const Case& c : cases) {
        // No display: a window attempt would end in status 255, so 2 shows the parse came first.
        const int status = RunToEnd(c.args, false, 10);
        const std::string err = demo->StandardError();
        EXPECT_EQ(status, 2) << c.firstLine << "\n" << err;
        EXPECT_EQ(FirstLine(err), c.firstLine);
        EXPECT_NE(err.find("\nusage: furdemo [options]\n"), std::string::npos)
            << "the usage follows: " << err;
        EXPECT_TRUE(demo->StandardOutput().empty()) << demo->StandardOutput();
    }
}

TEST_F(Options, SizeGivesANormalWindowOfThatClientSize)
{
    DemoOptions options;
    options.args = {"--size", "500x300"};
    StartDemo(options);
    const Picture picture = WaitForFirstFrame();
    ASSERT_FALSE(picture.Empty());
    const std::vector<std::string> state = x->NetWmState(window);
    EXPECT_EQ(std::find(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_VERT"), state.end())
        << "the window is not maximised";
    int width = 0, height = 0;
    ASSERT_TRUE(x->ClientSize(window, &width, &height));
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 300);
    const Picture steady = Steady();
    EXPECT_EQ(steady.width, 500);
    EXPECT_EQ(steady.height, 300);
    EXPECT_GT(ClassFraction(steady, Scene(steady), PixelClass::Fur), 0.2)
        << "the terrain is drawn at that size";
}

TEST_F(Options, ModelAndStartValuesOfTheModelShownFirst)
{
    DemoOptions options;
    options.args = {"--size", "640x480",      "--model", "torus",      "--shells",
                    "12",     "--fur-height", "0.25",    "--fur-size", "2"};
    StartDemo(options);
    ASSERT_FALSE(WaitForFirstFrame().Empty());
    const Picture picture = Steady();
    EXPECT_EQ(OverlayValue(picture, "A/Y change fur size, currently "), "2.000000");
    EXPECT_EQ(OverlayValue(picture, "S/X change fur height, currently "), "0.250000");
    EXPECT_EQ(OverlayValue(picture, "D/C change number of fur layers, currently "), "12");
    // The torus is a ring in the middle with background all around it; the terrain would
    // cover the bottom of the picture.
    const FurShape torus = MeasureFur(picture, Scene(picture));
    EXPECT_GT(torus.area, 0.05);
    EXPECT_LT(torus.area, 0.5);
    const Area bottom{0, picture.height - 3 * Font().height, picture.width / 2, Font().height};
    EXPECT_GT(ClassFraction(picture, bottom, PixelClass::Background), 0.9)
        << "no terrain along the bottom";

    // The terrain keeps its own defaults.
    Hold({"2"});
    const Picture terrain = Steady();
    EXPECT_EQ(OverlayValue(terrain, "A/Y change fur size, currently "), "0.500000");
    EXPECT_EQ(OverlayValue(terrain, "S/X change fur height, currently "), "0.500000");
    EXPECT_EQ(OverlayValue(terrain, "D/C change number of fur layers, currently "), "30");
}

// The binary's side of --frames: the run ends by itself, as a close does, with status 0 and
// nothing on standard error. That it ends after exactly that many frames is seen from inside
// the program (FrameCount).
TEST_F(Options, FramesEndTheRunAsACloseDoes)
{
    ASSERT_EQ(RunToEnd({"--size", "320x200", "--frames", "4"}), 0) << demo->StandardError();
    EXPECT_TRUE(demo->StandardError().empty()) << demo->StandardError();
}

TEST_F(Options, ScreenshotIsTheSamePictureAsAWindowCapture)
{
    const std::string shot = temp->File("frame three.png");
    ASSERT_EQ(RunToEnd({"--size", "640x360", "--frames", "3", "--screenshot", shot}), 0)
        << demo->StandardError();
    Picture written;
    ASSERT_TRUE(ReadPng(shot, &written)) << shot;
    ASSERT_EQ(written.width, 640);
    ASSERT_EQ(written.height, 360);

    // The same scene in a window that stays open, captured from the screen. Without input
    // every frame shows the same scene; only the frame-rate line differs.
    DemoOptions options;
    options.args = {"--size", "640x360"};
    StartDemo(options);
    ASSERT_FALSE(WaitForFirstFrame().Empty());
    const Picture captured = Steady();
    ASSERT_EQ(captured.width, 640);
    ASSERT_EQ(captured.height, 360);
    const Area compared = WithoutFrameRateLine(captured, Font().height);
    EXPECT_EQ(DifferingPixels(written, captured, compared), 0)
        << "the screenshot differs from the window's picture";
    // The overlay is part of the picture: the help lines are readable in the file.
    EXPECT_EQ(OverlayValue(written, "D/C change number of fur layers, currently "), "30");
    EXPECT_EQ(Overlay(written, 1)[0], "compilation result: , pos: -1, ()");
    KeepPicture(written, "screenshot");
}

// Fins the demo cannot give (here: their texture file is missing) cost one line on standard
// error; the demo runs without them and draws the same picture as without --fins.
TEST_F(Options, FinsWithoutTheirTextureRunWithoutThem)
{
    const std::string run = temp->File("run");
    ASSERT_EQ(mkdir(run.c_str(), 0755), 0);
    ASSERT_TRUE(MakeRunFolder(run, {}));  // p1.vsh, p2.vsh and grass2.tga, no fins.tga
    Picture pictures[2];
    for (int fins = 0; fins < 2; ++fins) {
        const std::string shot = temp->File("shot" + std::to_string(fins) + ".png");
        DemoOptions options;
        options.runDir = run;
        options.args = {"--size",   "320x200", "--model",      "torus",
                        "--frames", "2",       "--screenshot", shot};
        if (fins)
            options.args.push_back("--fins");
        demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
        ASSERT_EQ(demo->WaitForExit(60), 0) << demo->StandardError();
        const std::string err = demo->StandardError();
        if (fins) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
            EXPECT_EQ(err.rfind("furdemo: fins.tga: ", 0), 0u) << err;
        } else {
            EXPECT_TRUE(err.empty()) << err;
        }
        ASSERT_TRUE(ReadPng(shot, &pictures[fins])) << shot;
    }
    EXPECT_EQ(DifferingPixels(pictures[0], pictures[1], WithoutFrameRateLine(pictures[0], 16)), 0)
        << "without their texture no fin is drawn";
}

TEST_F(Options, AScreenshotThatCannotBeWrittenFailsTheRunWithOneLine)
{
    ASSERT_EQ(mkfifo(temp->File("fifo.png").c_str(), 0644), 0);
    struct Case {
        std::string shot;
        std::string reason;
    };
    const Case cases[] = {
        {temp->File("no such folder/shot.png"), "No such file or directory"},
        {temp->File("fifo.png"), "refused: not a regular file but a FIFO"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            RunToEnd({"--size", "320x200", "--frames", "2", "--screenshot", c.shot}, true, 30), 1)
            << c.shot << ": the run ends, and fails";
        EXPECT_EQ(demo->StandardError(),
                  "furdemo: " + c.shot + ": cannot write the screenshot: " + c.reason + "\n");
    }
}

TEST_F(Options, WatchReloadsAProgramWhenItsFileChanges)
{
    const std::string run = temp->File("run");
    ASSERT_EQ(mkdir(run.c_str(), 0755), 0);
    ASSERT_TRUE(MakeRunFolder(run, {}));
    const std::string original = ReadWholeFile(run + "/p2.vsh");
    ASSERT_FALSE(original.empty());

    DemoOptions options;
    options.runDir = run;
    options.args = {"--size", "640x480", "--watch"};
    StartDemo(options);
    ASSERT_FALSE(WaitForFirstFrame().Empty());
    const Picture before = Steady();
    ASSERT_GT(ClassFraction(before, Scene(before), PixelClass::Fur), 0.3);

    // Saved as many editors do: a new file renamed over the old one. This program paints
    // every shell blue, which leaves no green fur.
    const std::string blue = BlueTerrainProgram(original);
    ASSERT_FALSE(blue.empty()) << "p2.vsh no longer has its colour line";
    ASSERT_TRUE(WriteText(run + "/p2.vsh.new", blue));
    ASSERT_EQ(rename((run + "/p2.vsh.new").c_str(), (run + "/p2.vsh").c_str()), 0);

    Picture after = before;
    auto start = Clock::now();
    while (SecondsSince(start) < 20 && ClassFraction(after, Scene(after), PixelClass::Fur) > 0.05)
        after = NextFrame(after);
    EXPECT_LT(ClassFraction(after, Scene(after), PixelClass::Fur), 0.05)
        << "the new program was not used";
    std::vector<std::string> lines = Overlay(Steady(), 4);
    EXPECT_EQ(lines[2], "compilation result: , pos: -1, ()")
        << "one more compilation line for the reload";
    EXPECT_EQ(lines[3].rfind("Q for anisotropy", 0), 0u) << lines[3];

    // Written in place: a text the driver rejects takes the reload line's place with its
    // error, and the blue program that compiled last is still drawn.
    ASSERT_TRUE(
        WriteText(run + "/p2.vsh", "!!ARBvp1.0\nMOV result.position, vertex.bogus;\nEND\n"));
    // The driver's message ends in a line feed and the line is long: it takes a few screen
    // lines, up to the help line that follows it.
    start = Clock::now();
    Picture failed = Capture();
    std::string reloadLine;
    bool helpFollows = false;
    while (SecondsSince(start) < 20) {
        failed = NextFrame(Capture());
        lines = Overlay(failed, 7);
        reloadLine.clear();
        helpFollows = false;
        for (std::size_t k = 2; k < lines.size() && !helpFollows; ++k) {
            helpFollows = lines[k].rfind("Q for anisotropy", 0) == 0;
            if (!helpFollows)
                reloadLine += lines[k];
        }
        if (reloadLine.find("new text failed") != std::string::npos)
            break;
    }
    EXPECT_EQ(reloadLine.rfind("compilation result: ", 0), 0u) << reloadLine;
    EXPECT_EQ(reloadLine.find("pos: -1"), std::string::npos)
        << "the broken program reports its error: " << reloadLine;
    EXPECT_NE(reloadLine.find("the new text failed, the previous program stays"), std::string::npos)
        << reloadLine;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "compilation result: , pos: -1, ()"), 2)
        << "the failed reload took the place of the successful one";
    EXPECT_TRUE(helpFollows) << "the help lines follow";
    EXPECT_LT(ClassFraction(failed, Scene(failed), PixelClass::Fur), 0.05)
        << "the terrain is still drawn with the blue program";
    EXPECT_GT(ClassFraction(failed, Scene(failed), PixelClass::Other), 0.2)
        << "the terrain is still drawn at all";

    // Back to the shipped program: green fur again.
    ASSERT_TRUE(WriteText(run + "/p2.vsh", original));
    Picture restored = Capture();
    start = Clock::now();
    while (SecondsSince(start) < 20 &&
           ClassFraction(restored, Scene(restored), PixelClass::Fur) < 0.3)
        restored = NextFrame(restored);
    EXPECT_GT(ClassFraction(restored, Scene(restored), PixelClass::Fur), 0.3);
    x->RequestClose(window);
    EXPECT_EQ(demo->WaitForExit(30), 0);
}

TEST_F(Options, DataThatIsNotAReadableFolderIsRefusedBeforeAnyWindow)
{
    const std::string file = temp->File("file");
    const std::string fifo = temp->File("fifo");
    const std::string closed = temp->File("closed");
    ASSERT_TRUE(WriteText(file, "not a folder"));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(mkdir(closed.c_str(), 0700), 0);  // user nobody may not search it
    // Nobody runs a copy of the binary from the temporary folder, which it may search: the
    // build tree may be closed to it (a clone under /root), and the refusal must come from
    // the closed folder's own mode, not from a folder above it.
    const std::string nobodysDemo = CopyOfTheDemoForNobody(temp->Path());
    ASSERT_FALSE(nobodysDemo.empty());
    struct Case {
        std::string folder;
        const char* reason;
        bool unprivileged;
    };
    const Case cases[] = {
        {file, "a regular file", false},
        {fifo, "a FIFO", false},
        {"/dev/null", "a character device", false},
        {temp->File("missing"), "No such file or directory", false},
        {closed, "Permission denied", true},
    };
    for (const Case& c : cases) {
        // No display: a window attempt would end in status 255, so 2 shows the check came first.
        DemoOptions options;
        options.unsetDisplay = true;
        options.unprivileged = c.unprivileged;
        if (c.unprivileged) {
            options.runDir = temp->Path();
            options.binary = nobodysDemo;
        }
        options.args = {"--data", c.folder};
        demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
        EXPECT_EQ(demo->WaitForExit(10), 2) << c.folder;
        EXPECT_EQ(demo->StandardError(), "furdemo: --data: '" + c.folder +
                                             "' is not a readable folder: " + c.reason + "\n");
    }
}

TEST_F(Options, AReplacedScreenshotKeepsItsModeAndLinksAreFollowed)
{
    // An existing file of mode 0600 replaced; a link to it; a link that names no file yet.
    const std::string kept = temp->File("kept.png");
    ASSERT_TRUE(WriteText(kept, "old"));
    ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
    const std::string linked = temp->File("linked.png");
    ASSERT_TRUE(WriteText(linked, "old"));
    ASSERT_EQ(chmod(linked.c_str(), 0640), 0);
    ASSERT_EQ(symlink("linked.png", temp->File("to-linked.png").c_str()), 0);
    ASSERT_EQ(symlink("dangling.png", temp->File("to-dangling.png").c_str()), 0);
    struct Case {
        std::string shot;  // named on the command line
        std::string file;  // where the picture must land
        mode_t mode;
    };
    const mode_t mask = umask(0);
    umask(mask);
    const Case cases[] = {
        {kept, kept, 0600},
        {temp->File("to-linked.png"), linked, 0640},
        {temp->File("to-dangling.png"), temp->File("dangling.png"), mode_t(0666 & ~mask)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunToEnd({"--size", "320x200", "--frames", "2", "--screenshot", c.shot}), 0)
            << c.shot << ": " << demo->StandardError();
        struct stat info;
        ASSERT_EQ(lstat(c.file.c_str(), &info), 0) << c.file;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.file;
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.file;
        Picture written;
        EXPECT_TRUE(ReadPng(c.file, &written)) << c.file;
        if (c.shot != c.file) {
            ASSERT_EQ(lstat(c.shot.c_str(), &info), 0);
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << c.shot << " is still a link";
        }
    }
}

// The screenshot's bytes reach the disk through a temporary file beside it. With the sync of
// that file held back for seconds (by strace, which delays the call), a signal arrives while
// the file exists: one that ends the demo leaves no temporary file behind, and one that the
// demo takes as a close (SIGTERM) lets the screenshot be written.
TEST_F(Options, ASignalDuringTheScreenshotsWriteLeavesNoTemporaryFile)
{
    struct Case {
        const char* name;
        int signal;
        bool written;  // the screenshot is there afterwards
    };
    const Case cases[] = {
        {"SIGHUP", SIGHUP, false},
        {"SIGUSR1", SIGUSR1, false},
        {"SIGTERM", SIGTERM, true},
    };
    for (const Case& c : cases) {
        const std::string folder = temp->File(c.name);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        const std::string shot = folder + "/shot.png";
        DemoOptions options;
        options.binary = "/usr/bin/strace";
        options.args = {"-o",           "/dev/null",
                        "-e",           "trace=fsync",
                        "-e",           "inject=fsync:delay_enter=4s",
                        "--",           DemoRunDir() + "/furdemo",
                        "--size",       "320x200",
                        "--frames",     "2",
                        "--screenshot", shot};
        demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
        // The temporary file appears before the sync; the demo is strace's one child.
        const auto start = Clock::now();
        std::string temporary;
        while (temporary.empty() && SecondsSince(start) < 60 && demo->Running()) {
            for (const std::string& name : FolderEntries(folder))
                if (name.rfind(".furdemo-", 0) == 0)
                    temporary = name;
            if (temporary.empty())
                usleep(20 * 1000);
        }
        ASSERT_FALSE(temporary.empty()) << c.name << ": " << demo->StandardError();
        const std::string children =
            ReadWholeFile("/proc/" + std::to_string(demo->Pid()) + "/task/" +
                          std::to_string(demo->Pid()) + "/children");
        const pid_t child = pid_t(std::atol(children.c_str()));
        ASSERT_GT(child, 0) << "the demo runs under strace";
        ASSERT_EQ(kill(child, c.signal), 0);
        EXPECT_NE(demo->WaitForExit(60), -1) << c.name;
        EXPECT_EQ(FolderEntries(folder),
                  c.written ? std::vector<std::string>{"shot.png"} : std::vector<std::string>{})
            << c.name << ": " << demo->StandardError();
    }
}

// The watch follows the data folder by its name: renamed away and made again, as when it is
// removed, one line says so, and the programs written into the new folder are drawn.
TEST_F(Options, WatchFollowsTheDataFolderByItsName)
{
    const std::string data = temp->File("data");
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    ASSERT_TRUE(CopyDemoDataFiles(data, {}));
    const std::string original = ReadWholeFile(data + "/p2.vsh");
    const std::string blue = BlueTerrainProgram(original);
    ASSERT_FALSE(blue.empty()) << "p2.vsh no longer has its colour line";

    DemoOptions options;
    options.args = {"--size", "640x480", "--watch", "--data", data};
    StartDemo(options);
    ASSERT_FALSE(WaitForFirstFrame().Empty());
    const Picture before = Steady();
    ASSERT_GT(ClassFraction(before, Scene(before), PixelClass::Fur), 0.3);

    ASSERT_EQ(std::rename(data.c_str(), (data + ".old").c_str()), 0);
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    const std::string gone = "furdemo: --watch: the folder of " + data +
                             "/p2.vsh is gone; a new folder of its name "
                             "is watched once made\n";
    auto start = Clock::now();
    while (SecondsSince(start) < 20 && demo->StandardError().find(gone) == std::string::npos)
        NextFrame(Capture());
    EXPECT_NE(demo->StandardError().find(gone), std::string::npos) << demo->StandardError();

    ASSERT_TRUE(CopyDemoDataFiles(data, {"p2.vsh"}));
    ASSERT_TRUE(WriteText(data + "/p2.vsh.new", blue));
    ASSERT_EQ(rename((data + "/p2.vsh.new").c_str(), (data + "/p2.vsh").c_str()), 0);
    Picture after = Capture();
    start = Clock::now();
    while (SecondsSince(start) < 20 && ClassFraction(after, Scene(after), PixelClass::Fur) > 0.05)
        after = NextFrame(after);
    EXPECT_LT(ClassFraction(after, Scene(after), PixelClass::Fur), 0.05)
        << "the program in the new folder is drawn";
    x->RequestClose(window);
    EXPECT_EQ(demo->WaitForExit(30), 0);
}
