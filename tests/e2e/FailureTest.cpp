// Stories of what goes wrong and what the user sees then: a driver without ARB vertex
// programs (the box "Es ist leider was schiefgelaufen", no frame, exit 0 after OK), a run
// folder missing its data files (the demo still runs), a broken terrain program (the
// compiler's verdict in the overlay), a display without OpenGL (the window is shown, then the
// box "OpenGL couldn't be set up", no frame), no display at all (status 255 and a message).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/DemoSession.h"
#include "tests/e2e/ViewableWindow.h"
#include "xserver/PrivateServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whether the window manager lets go of the box's window within 20 s.
bool BoxGone(PrivateDisplay& x, Window box)
{
    const auto start = Clock::now();
    while (x.IsManaged(box) && std::chrono::duration<double>(Clock::now() - start).count() < 20)
        usleep(100 * 1000);
    return !x.IsManaged(box);
}

// How the terrain looks: furry with its program and texture; the image library's default
// image (yellow and black checks, no alpha, so every shell is solid) without the texture;
// not drawn at all when its program is missing and program 0 is bound.
enum class Terrain { Furry, Checkered, NotDrawn };

struct MissingFilesCase {
    const char* name;
    std::vector<std::string> omit;
    int compilationLines;  // one per vertex program file found
    Terrain terrain;
};

double YellowOrBlackFraction(const Picture& picture, Area area)
{
    long count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Rgb p = picture.At(x, y);
            const bool yellow = p.r > 120 && p.g > 120 && p.b < 60;
            const bool black = p.r < 30 && p.g < 30 && p.b < 30;
            count += (yellow || black) ? 1 : 0;
        }
    return double(count) / (double(area.width) * area.height);
}

std::ostream& operator<<(std::ostream& out, const MissingFilesCase& c) { return out << c.name; }

int Brightness(Rgb p) { return (p.r + p.g + p.b) / 3; }

// Slides the white-on-black `glyphs` over the picture and returns, for the best place, the
// number of pixels where the picture's light pixels and the glyphs' ink disagree.
long BestTextMismatch(const Picture& picture, const Picture& glyphs, long* ink)
{
    std::vector<int> values;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            values.push_back(Brightness(picture.At(x, y)));
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    const int light = values[values.size() / 2] + 60;  // well above the box's own grey
    *ink = 0;
    for (int y = 0; y < glyphs.height; ++y)
        for (int x = 0; x < glyphs.width; ++x)
            *ink += Brightness(glyphs.At(x, y)) > 127 ? 1 : 0;
    long best = -1;
    for (int oy = 0; oy + glyphs.height <= picture.height; ++oy)
        for (int ox = 0; ox + glyphs.width <= picture.width; ++ox) {
            long differ = 0;
            for (int y = 0; y < glyphs.height && (best < 0 || differ < best); ++y)
                for (int x = 0; x < glyphs.width; ++x)
                    differ += (Brightness(glyphs.At(x, y)) > 127) !=
                              (Brightness(picture.At(ox + x, oy + y)) > light);
            if (best < 0 || differ < best)
                best = differ;
        }
    return best;
}

}  // namespace

class Failure : public DemoTest {};

// Wide enough for the compiler's verdict to fit on one screen line.
class BrokenProgram : public DemoTest {
protected:
    BrokenProgram()
    {
        screenWidth = 1280;
        screenHeight = 360;
    }
};

TEST_F(Failure, WithoutVertexProgramsTheBoxSaysSoAndNoFrameIsDrawn)
{
    DemoOptions options;
    options.env.push_back({"MESA_EXTENSION_OVERRIDE", "-GL_ARB_vertex_program"});
    StartDemo(options);
    const Window box = x->WaitForClientByTitle("ARGH!!!", 30);
    ASSERT_NE(box, 0u) << "a box captioned ARGH!!! appears; stderr: " << demo->StandardError();
    EXPECT_NE(demo->StandardError().find("ARGH!!!: Es ist leider was schiefgelaufen"),
              std::string::npos)
        << "the box's text also goes to standard error: " << demo->StandardError();

    // While the box waits for OK, the demo's window shows no frame.
    const Picture behind = Capture();
    if (!behind.Empty()) {
        EXPECT_EQ(ClassFraction(behind, behind.Whole(), PixelClass::Background), 0.0)
            << "no frame (no dark red) is drawn behind the box";
    }
    EXPECT_TRUE(demo->Running()) << "the demo waits for the box to be dismissed";

    const Picture boxPicture = x->Capture(box);
    ASSERT_FALSE(boxPicture.Empty()) << "the box is on screen";
    KeepPicture(boxPicture, "argh");
    // The box draws its text with the X server's fixed core font (what its font set resolves
    // to for Latin-1); the same line drawn with that font is looked for in the box.
    const Picture text =
        x->DrawCoreFontText("-misc-fixed-medium-r-normal--13-120-*-*-c-*-iso8859-1",
                            "Es ist leider was schiefgelaufen");
    ASSERT_FALSE(text.Empty()) << "the X server has the fixed font (xfonts-base)";
    long ink = 0;
    const long mismatch = BestTextMismatch(boxPicture, text, &ink);
    EXPECT_LE(mismatch, ink / 20) << "the box shows \"Es ist leider was schiefgelaufen\" ("
                                  << mismatch << " of " << ink << " ink pixels differ)";
    const Picture other = x->DrawCoreFontText(
        "-misc-fixed-medium-r-normal--13-120-*-*-c-*-iso8859-1", "Es ist leider was gutgegangen!!");
    EXPECT_GT(BestTextMismatch(boxPicture, other, &ink), ink / 5) << "another text would not match";

    ASSERT_TRUE(x->Focus(box)) << "the box takes the focus";
    x->SetKeyboardTarget(box);
    x->TapKey("Return");
    EXPECT_EQ(demo->WaitForExit(30), 0) << "after OK the demo ends with 0";
    // The window manager lets go of the box's window a little after its process ends.
    EXPECT_TRUE(BoxGone(*x, box)) << "the box is gone";
}

// A display without GLX: SDL makes no OpenGL window there, but the window is made and shown
// all the same, and the rendering context is what fails.
class NoOpenGl : public DemoTest {
protected:
    NoOpenGl() { serverArguments = {"-extension", "GLX"}; }
};

TEST_F(NoOpenGl, TheWindowIsShownThenTheBoxSaysOpenGlCouldNotBeSetUpAndNoFrameIsDrawn)
{
    demo = std::make_unique<DemoProcess>(DemoOptions(), x->Name(), temp->Path());
    window = x->WaitForClientByClass("glclass", demo->Pid(), 30);
    ASSERT_NE(window, 0u) << "the window is made; stderr: " << demo->StandardError();
    const Window box = x->WaitForClientByTitle("ARGH!!!", 30);
    ASSERT_NE(box, 0u) << "a box captioned ARGH!!! appears; stderr: " << demo->StandardError();
    EXPECT_TRUE(x->IsShown(window)) << "the window is shown behind the box";
    EXPECT_EQ(demo->StandardError(),
              "furdemo: cannot create the OpenGL context: GLX is not supported\n"
              "ARGH!!!: OpenGL couldn't be set up\n")
        << "one line says why, with one prefix, and the box's text follows";

    const Picture behind = Capture();
    if (!behind.Empty()) {
        EXPECT_EQ(ClassFraction(behind, behind.Whole(), PixelClass::Background), 0.0)
            << "no frame (no dark red) is drawn";
    }
    const Picture boxPicture = x->Capture(box);
    ASSERT_FALSE(boxPicture.Empty()) << "the box is on screen";
    KeepPicture(boxPicture, "no-opengl");
    const char* const fixed = "-misc-fixed-medium-r-normal--13-120-*-*-c-*-iso8859-1";
    const Picture text = x->DrawCoreFontText(fixed, "OpenGL couldn't be set up");
    ASSERT_FALSE(text.Empty()) << "the X server has the fixed font (xfonts-base)";
    long ink = 0;
    const long mismatch = BestTextMismatch(boxPicture, text, &ink);
    EXPECT_LE(mismatch, ink / 20) << "the box shows \"OpenGL couldn't be set up\" (" << mismatch
                                  << " of " << ink << " ink pixels differ)";

    ASSERT_TRUE(x->Focus(box)) << "the box takes the focus";
    x->SetKeyboardTarget(box);
    x->TapKey("Return");
    EXPECT_EQ(demo->WaitForExit(30), 0) << "after OK the run ends without a frame";
    // The window manager lets go of the box's window a little after its process ends.
    EXPECT_TRUE(BoxGone(*x, box)) << "the box is gone";
}

// A driver that refuses the OpenGL context (no driver of that name, or indirect rendering,
// which the server does not offer): handled as a display without OpenGL is.
struct RefusedContextCase {
    const char* name;
    const char* variable;
    const char* value;
};

std::ostream& operator<<(std::ostream& out, const RefusedContextCase& c) { return out << c.name; }

class RefusedContext : public DemoTest, public ::testing::WithParamInterface<RefusedContextCase> {
protected:
    DemoOptions Refused() const
    {
        DemoOptions options;
        options.env.push_back({GetParam().variable, GetParam().value});
        return options;
    }

    // One line of ours that says why, then the box's text; the driver may say what it could
    // not load in lines of its own ("libGL error: ..."), but Xlib's dump of the failed
    // request is not there.
    void ExpectOneLineAndTheBoxText()
    {
        std::istringstream err(demo->StandardError());
        std::vector<std::string> ours;
        for (std::string line; std::getline(err, line);)
            if (line.rfind("libGL error: ", 0) != 0)
                ours.push_back(line);
        ASSERT_EQ(ours.size(), 2u) << demo->StandardError();
        EXPECT_EQ(ours[0].rfind("furdemo: cannot create the OpenGL context: ", 0), 0u) << ours[0];
        EXPECT_EQ(ours[1], "ARGH!!!: OpenGL couldn't be set up");
    }
};

TEST_P(RefusedContext, AnUnattendedRunSaysWhyInOneLineAndEndsWithOne)
{
    DemoOptions options = Refused();
    options.args = {"--size", "320x200", "--frames", "3"};
    demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
    EXPECT_EQ(demo->WaitForExit(60), 1);
    ExpectOneLineAndTheBoxText();
    EXPECT_EQ(x->WaitForClientByTitle("ARGH!!!", 1), 0u) << "no box was shown";
}

TEST_P(RefusedContext, AnInteractiveRunShowsTheBoxAndEndsAfterOk)
{
    demo = std::make_unique<DemoProcess>(Refused(), x->Name(), temp->Path());
    const Window box = x->WaitForClientByTitle("ARGH!!!", 30);
    ASSERT_NE(box, 0u) << "a box captioned ARGH!!! appears; stderr: " << demo->StandardError();
    ExpectOneLineAndTheBoxText();
    ASSERT_TRUE(x->Focus(box)) << "the box takes the focus";
    x->SetKeyboardTarget(box);
    x->TapKey("Return");
    EXPECT_EQ(demo->WaitForExit(30), 0) << "after OK the run ends without a frame";
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, RefusedContext,
    ::testing::Values(RefusedContextCase{"NoSuchDriver", "GALLIUM_DRIVER", "nonexistent"},
                      RefusedContextCase{"Indirect", "LIBGL_ALWAYS_INDIRECT", "1"}),
    [](const ::testing::TestParamInfo<RefusedContextCase>& info) {
        return std::string(info.param.name);
    });

struct BoxSignalCase {
    const char* name;
    int signal;
    int exitStatus;  // -2: ended by the signal itself
};

std::ostream& operator<<(std::ostream& out, const BoxSignalCase& c) { return out << c.name; }

class BoxSignal : public DemoTest, public ::testing::WithParamInterface<BoxSignalCase> {};

TEST_P(BoxSignal, ASignalEndsTheBoxAndNothingOutlivesTheDemo)
{
    const BoxSignalCase& c = GetParam();
    DemoOptions options;
    options.env.push_back({"MESA_EXTENSION_OVERRIDE", "-GL_ARB_vertex_program"});
    StartDemo(options);
    const Window box = x->WaitForClientByTitle("ARGH!!!", 30);
    ASSERT_NE(box, 0u) << "a box captioned ARGH!!! appears; stderr: " << demo->StandardError();
    demo->Signal(c.signal);
    EXPECT_EQ(demo->WaitForExit(30), c.exitStatus) << "the demo ends as after a close of the box";
    if (c.exitStatus == -2) {
        EXPECT_EQ(demo->TerminatingSignal(), c.signal);
    }
    // The box lives in a process of its own; once that is gone, so is its window.
    EXPECT_TRUE(BoxGone(*x, box)) << "the box does not outlive the demo";
}

INSTANTIATE_TEST_SUITE_P(Signals, BoxSignal,
                         ::testing::Values(BoxSignalCase{"SIGTERM", SIGTERM, 0},
                                           BoxSignalCase{"SIGINT", SIGINT, 0},
                                           BoxSignalCase{"SIGKILL", SIGKILL, -2}),
                         [](const ::testing::TestParamInfo<BoxSignalCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Failure, AnUnattendedRunShowsNoBoxAndEnds)
{
    DemoOptions options;
    options.env.push_back({"MESA_EXTENSION_OVERRIDE", "-GL_ARB_vertex_program"});
    options.args = {"--frames", "3"};
    demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
    EXPECT_EQ(demo->WaitForExit(60), 1) << "nobody is there to dismiss a box";
    EXPECT_EQ(demo->StandardError(), "ARGH!!!: Es ist leider was schiefgelaufen\n");
    EXPECT_EQ(x->WaitForClientByTitle("ARGH!!!", 1), 0u) << "no box was shown";
}

struct LostDisplayCase {
    const char* name;
    bool screenshot;
    // The server is killed as soon as the window exists, while it is still hidden and the
    // context is being made, rather than once it is shown.
    bool whileHidden;
};

std::ostream& operator<<(std::ostream& out, const LostDisplayCase& c) { return out << c.name; }

class LostDisplay : public DemoTest, public ::testing::WithParamInterface<LostDisplayCase> {};

TEST_P(LostDisplay, OneLineOfOursAndStatusOne)
{
    const LostDisplayCase& c = GetParam();
    // A server of the story's own, without a window manager, which the story can take away.
    PrivateServer server(640, 480, false);
    ASSERT_TRUE(server.Ok()) << server.Error();
    const std::string shot = temp->File("shot.png");
    DemoOptions options;
    options.displayOverride = server.Name();
    options.args = {"--size", "320x240", "--frames", "1000000"};
    if (c.screenshot) {
        options.args.push_back("--screenshot");
        options.args.push_back(shot);
    }
    demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
    ASSERT_TRUE(c.whileHidden ? WaitForClassWindow(server.Name(), "glclass", 30)
                              : WaitForViewableClass(server.Name(), "glclass", 30))
        << demo->StandardError();
    ASSERT_EQ(kill(server.ServerPid(), SIGKILL), 0);
    EXPECT_EQ(demo->WaitForExit(30), 1);
    EXPECT_EQ(demo->StandardError(),
              "furdemo: lost the connection to the display " + server.Name() + "; " +
                  (c.screenshot ? "the screenshot " + shot + " is not written" : "the demo ends") +
                  "\n");
    server.Stop();
}

INSTANTIATE_TEST_SUITE_P(Runs, LostDisplay,
                         ::testing::Values(LostDisplayCase{"plain", false, false},
                                           LostDisplayCase{"screenshot", true, false},
                                           LostDisplayCase{"screenshotWhileHidden", true, true}),
                         [](const ::testing::TestParamInfo<LostDisplayCase>& info) {
                             return std::string(info.param.name);
                         });

class MissingFiles : public DemoTest, public ::testing::WithParamInterface<MissingFilesCase> {};

TEST_P(MissingFiles, DemoStillRunsWithoutThem)
{
    const MissingFilesCase& c = GetParam();
    const std::string folder = temp->File("run");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(MakeRunFolder(folder, c.omit));
    DemoOptions options;
    options.runDir = folder;
    StartDemo(options);
    WaitForFirstFrame();
    const Picture picture = Steady();
    KeepPicture(picture, c.name);

    const std::vector<std::string> lines = Overlay(picture, 4);
    int compiled = 0;
    while (compiled < 4 && lines[size_t(compiled)] == "compilation result: , pos: -1, ()")
        ++compiled;
    EXPECT_EQ(compiled, c.compilationLines)
        << "a missing program file is not compiled and not reported";
    EXPECT_EQ(lines[size_t(compiled)].compare(0, 17, "Q for anisotropy "), 0)
        << "the scene's lines follow: " << lines[size_t(compiled)];

    const Area scene = Scene(picture);
    const double fur = ClassFraction(picture, scene, PixelClass::Fur);
    const double background = ClassFraction(picture, scene, PixelClass::Background);
    switch (c.terrain) {
    case Terrain::Furry: EXPECT_GT(fur, 0.5) << "the terrain is furry"; break;
    case Terrain::Checkered:
        EXPECT_LT(fur, 0.05) << "without the fur texture there is no green fur";
        EXPECT_GT(YellowOrBlackFraction(picture, scene), 0.5)
            << "the terrain wears the image library's yellow and black default image";
        break;
    case Terrain::NotDrawn:
        EXPECT_GT(background, 0.99) << "with program 0 the terrain is not drawn: only dark red";
        break;
    }

    // The demo goes on: keys still work and it closes normally.
    Hold({"1"}, 400);
    EXPECT_EQ(OverlayValue(Steady(), "A/Y change fur size, currently "), "1.000000")
        << "the torus can be shown";
    x->RequestClose(window);
    EXPECT_EQ(demo->WaitForExit(30), 0);
}

INSTANTIATE_TEST_SUITE_P(
    RunFolder, MissingFiles,
    ::testing::Values(MissingFilesCase{"NoTorusProgram", {"p1.vsh"}, 1, Terrain::Furry},
                      MissingFilesCase{"NoTerrainProgram", {"p2.vsh"}, 1, Terrain::NotDrawn},
                      MissingFilesCase{"NoTexture", {"grass2.tga"}, 2, Terrain::Checkered},
                      MissingFilesCase{"NothingButTheBinary",
                                       {"p1.vsh", "p2.vsh", "grass2.tga"},
                                       0,
                                       Terrain::NotDrawn}),
    [](const ::testing::TestParamInfo<MissingFilesCase>& info) {
        return std::string(info.param.name);
    });

// A program text that the driver rejects part-way through one long line, so that the excerpt
// around the error position stays on one screen line.
TEST_F(BrokenProgram, CompilerVerdictWithPositionAndExcerptIsShownInTheOverlay)
{
    const std::string folder = temp->File("run");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(MakeRunFolder(folder, {"p2.vsh"}));
    const std::string text =
        "!!ARBvp1.0 TEMP t; MOV t, vertex.position; MOV result.position, t.wxyz; "
        "MUL t, vertex.nonsense, t; END";
    {
        std::ofstream file(folder + "/p2.vsh", std::ios::binary);
        file << text << "\n";
    }
    DemoOptions options;
    options.runDir = folder;
    StartDemo(options);
    WaitForFirstFrame();
    const Picture picture = Steady();
    const std::vector<std::string> lines = Overlay(picture, 5);

    EXPECT_EQ(lines[0], "compilation result: , pos: -1, ()") << "the torus program compiles";
    // The driver's message may end in a line feed, which the overlay turns into a new screen
    // line: the verdict is read up to the screen line that holds its position.
    std::string verdict = lines[1];
    size_t next = 2;
    while (verdict.find(", pos: ") == std::string::npos && next < lines.size())
        verdict += "\n" + lines[next++];
    const std::string head = "compilation result: ";
    ASSERT_EQ(verdict.compare(0, head.size(), head), 0) << verdict;
    const size_t posAt = verdict.rfind(", pos: ");
    ASSERT_NE(posAt, std::string::npos) << verdict;
    const std::string message = verdict.substr(head.size(), posAt - head.size());
    EXPECT_FALSE(message.empty()) << "the driver's error message is shown";
    const int pos = std::atoi(verdict.c_str() + posAt + 7);
    ASSERT_GE(pos, 0) << "an error position is shown: " << verdict;

    // The excerpt: bytes pos - 10 .. pos + 8 of the text the loader compiled (the file's
    // content with one line feed more), cut to the text.
    const std::string compiled = text + "\n\n";
    const int first = std::max(0, pos - 10);
    const int last = std::min(int(compiled.size()) - 1, pos + 8);
    std::string excerpt =
        first <= last ? compiled.substr(size_t(first), size_t(last - first + 1)) : "";
    ASSERT_EQ(excerpt.find('\n'), std::string::npos)
        << "this text keeps the excerpt on one line (error at " << pos << ")";
    std::ostringstream tail;
    tail << ", pos: " << pos << ", (" << excerpt << ")";
    EXPECT_EQ(verdict.substr(posAt), tail.str())
        << "the excerpt around the error position is shown";
    EXPECT_EQ(message.compare(0, 8, "line 1, "), 0)
        << "the driver names the line of the error: " << message;
    ASSERT_LT(next, lines.size());
    EXPECT_EQ(lines[next].compare(0, 17, "Q for anisotropy "), 0)
        << "the scene still runs: " << lines[next];
}

struct NoDisplayCase {
    const char* name;
    bool unset;
};

std::ostream& operator<<(std::ostream& out, const NoDisplayCase& c) { return out << c.name; }

class NoDisplay : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, DemoEndsWithStatus255AndSaysWhy)
{
    TempDir logs;
    DemoOptions options;
    options.unsetDisplay = GetParam().unset;
    // Outside a Wayland session: no other window system is tried, nor its library heard.
    options.env.push_back({"WAYLAND_DISPLAY", ""});
    // A display number nobody serves: no lock file and no socket for it.
    int number = 1200 + int(getpid() % 500);
    while (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0 ||
           access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0)
        ++number;
    options.displayOverride = ":" + std::to_string(number);
    DemoProcess demo(options, "", logs.Path());
    EXPECT_EQ(demo.WaitForExit(30), 255) << "the window cannot be made: status -1";
    EXPECT_EQ(demo.StandardError(),
              GetParam().unset
                  ? "furdemo: cannot open a display: DISPLAY is not set\n"
                  : "furdemo: cannot open the display " + options.displayOverride + "\n");
}

INSTANTIATE_TEST_SUITE_P(Display, NoDisplay,
                         ::testing::Values(NoDisplayCase{"Unset", true},
                                           NoDisplayCase{"Unserved", false}),
                         [](const ::testing::TestParamInfo<NoDisplayCase>& info) {
                             return std::string(info.param.name);
                         });
