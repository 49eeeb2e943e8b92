// Stories of starting the demo: the window appears maximised, "Loading..." gives way to the
// first frame, and the first frame is the furry terrain on dark red with the help lines and
// the frame-rate line.
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "tests/e2e/DemoSession.h"

namespace {

using Clock = std::chrono::steady_clock;

bool IsBlack(Rgb p) { return p.r <= 60 && p.g <= 60 && p.b <= 60; }
bool IsWhite(Rgb p) { return p.r >= 250 && p.g >= 250 && p.b >= 250; }

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    long count = 0;
    void Add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
        ++count;
    }
};

template <typename Test>
Box Bounds(const Picture& picture, Test test)
{
    Box box;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (test(picture.At(x, y)))
                box.Add(x, y);
    return box;
}

}  // namespace

class Start : public DemoTest {};

TEST_F(Start, WindowAppearsMaximisedWithFurOnTheTerrainAndTheHelpLines)
{
    StartDemo();
    ASSERT_FALSE(WaitForFirstFrame().Empty());

    const std::vector<std::string> state = x->NetWmState(window);
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_VERT"), state.end())
        << "the window manager keeps the window maximised vertically";
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_HORZ"), state.end())
        << "the window manager keeps the window maximised horizontally";
    EXPECT_EQ(x->Title(window), "glwin");

    const Picture picture = Steady();
    EXPECT_EQ(picture.width, x->ScreenWidth()) << "a maximised window spans the screen";
    EXPECT_GT(picture.height, x->ScreenHeight() * 9 / 10)
        << "a maximised window fills the screen's height but for its title bar";

    // The terrain fills the lower part of the picture with fur; the dark red clear colour shows
    // above it, around the help lines.
    const Area upper{0, 0, picture.width, picture.height / 4};
    const Area lower{0, picture.height / 2, picture.width, picture.height / 2 - 2 * Font().height};
    EXPECT_GT(ClassFraction(picture, upper, PixelClass::Background), 0.4)
        << "the dark red background shows above the terrain";
    EXPECT_GT(ClassFraction(picture, lower, PixelClass::Fur), 0.8)
        << "the lower half of the picture is covered with fur";

    const std::vector<std::string> lines = Overlay(picture, 9);
    const std::vector<std::string> expected = {
        "compilation result: , pos: -1, ()",
        "compilation result: , pos: -1, ()",
        "",  // the anisotropy line, checked below: its value is the driver's
        "1 and 2 change models",
        "A/Y change fur size, currently 0.500000",
        "S/X change fur height, currently 0.500000",
        "D/C change number of fur layers, currently 30",
        "F/V en-/disable blending",
        "",
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        if (i != 2) {
            EXPECT_EQ(lines[i], expected[i]) << "overlay line " << i + 1;
        }
    }
    const std::string anisotropy = "Q for anisotropy of ";
    ASSERT_EQ(lines[2].compare(0, anisotropy.size(), anisotropy), 0)
        << "the driver offers anisotropic filtering, so its line comes first: " << lines[2];
    char* end = nullptr;
    const double highest = std::strtod(lines[2].c_str() + anisotropy.size(), &end);
    EXPECT_GE(highest, 1.0) << lines[2];
    EXPECT_EQ(std::string(end), "") << "the anisotropy is printed with two decimals: " << lines[2];
    EXPECT_EQ(lines[2].size(), anisotropy.size() + std::to_string(int(highest)).size() + 3)
        << lines[2];

    const std::string fps = ReadFrameRateLine(picture, Font());
    ASSERT_EQ(fps.compare(0, 5, "FPS: "), 0)
        << "the frame-rate line sits at the bottom-left: " << fps;
    const double rate = std::strtod(fps.c_str() + 5, &end);
    EXPECT_GT(rate, 0.0) << fps;
    EXPECT_EQ(std::string(end), "") << fps;
    EXPECT_EQ(fps.size() - fps.find('.'), 7u) << "the rate has six decimals: " << fps;
}

// "Loading..." is painted into the window before the scene is set up and stays there while the
// set-up runs; the window is looked at as often as the X server allows from the moment it is
// managed, so the paint is seen as it is, without slowing the demo down.
TEST_F(Start, LoadingTextGivesWayToTheFirstFrame)
{
    demo = std::make_unique<DemoProcess>(DemoOptions(), x->Name(), temp->Path());
    window = x->WaitForClientByClass("glclass", demo->Pid(), 30);
    ASSERT_NE(window, 0u) << "no window of class glclass; stderr: " << demo->StandardError();

    Picture loading;
    Picture frame;
    const auto start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < 60 && demo->Running()) {
        Picture picture = Capture();
        if (picture.Empty())
            continue;
        if (ClassFraction(picture, picture.Whole(), PixelClass::Background) > 0.05) {
            frame = std::move(picture);
            break;
        }
        if (loading.Empty()) {
            const Box white = Bounds(picture, IsWhite);
            if (white.count > long(picture.width) * picture.height / 5) {
                long inkInside = 0;
                for (int y = white.top; y <= white.bottom; ++y)
                    for (int x0 = white.left; x0 <= white.right; ++x0)
                        inkInside += IsBlack(picture.At(x0, y)) ? 1 : 0;
                if (inkInside > 10)
                    loading = std::move(picture);
            }
        }
    }
    ASSERT_FALSE(loading.Empty())
        << "no white paint with black text was seen before the first frame";
    ASSERT_FALSE(frame.Empty()) << "the first frame did not follow the loading text";

    // The text, read with the demo's own font, black on the white paint.
    const Box white = Bounds(loading, IsWhite);
    Box ink;  // the black pixels inside the white paint
    for (int y = white.top; y <= white.bottom; ++y)
        for (int x0 = white.left; x0 <= white.right; ++x0)
            if (IsBlack(loading.At(x0, y)))
                ink.Add(x0, y);
    const OverlayFont& font = Font();
    const ReadText text = ReadLineAt(loading, font, ink.left, ink.bottom - font.descent,
                                     font.advance / 2, font.height / 2, Ink::Black);
    EXPECT_EQ(text.text, "Loading...");
    // Centred, in one line, in the area the paint made white (the client rectangle the program
    // knew when it painted).
    const double textCentreX = text.x + 10 * font.advance / 2.0;
    const double textCentreY = text.baseline - font.ascent + font.height / 2.0;
    EXPECT_NEAR(textCentreX, (white.left + white.right + 1) / 2.0, font.advance)
        << "the loading text is centred horizontally";
    EXPECT_NEAR(textCentreY, (white.top + white.bottom + 1) / 2.0, font.height)
        << "the loading text is centred vertically";
    EXPECT_EQ(white.left, 0) << "the paint starts at the client area's corner";
    EXPECT_EQ(white.top, 0) << "the paint starts at the client area's corner";
    EXPECT_EQ(white.right, loading.width - 1) << "the paint covers the maximised client area";
    EXPECT_EQ(white.bottom, loading.height - 1) << "the paint covers the maximised client area";

    // The first frame replaces it: the text is gone and the scene is drawn in its place.
    const ReadText after = ReadLineAt(frame, font, text.x, text.baseline, 0, 0, Ink::Black);
    EXPECT_NE(after.text, "Loading...") << "the first frame covers the loading text";
    EXPECT_LT(Bounds(frame, IsWhite).count, long(frame.width) * frame.height / 20)
        << "no white paint is left once the frame is drawn (only the overlay text is white)";
}
