// The story of the text-entry line: Enter opens an empty line under the compilation lines,
// typed text is shown exactly as typed (percent signs included), Backspace takes the last
// character back, Escape closes and empties the line, Enter closes it keeping nothing for
// the next time; while it is open the camera keys do nothing, the scene's keys still act.
#include <cstdlib>

#include "tests/e2e/DemoSession.h"

class TextEntry : public DemoTest {};

TEST_F(TextEntry, TypedTextIsShownAsTypedAndTheCameraWaits)
{
    StartDemo();
    WaitForFirstFrame();
    const Picture start = Steady();
    const std::string help =
        Overlay(start, 3)[2];  // the scene's first line, below the two compilation lines
    ASSERT_FALSE(help.empty());

    x->TapKey("Return");
    Picture open = Steady();
    std::vector<std::string> lines = Overlay(open, 4);
    EXPECT_EQ(lines[2], "") << "the open line is empty at first";
    EXPECT_EQ(lines[3], help) << "the scene's lines move down by one";

    x->TypeText("%s %n %d");
    open = Steady();
    EXPECT_EQ(Overlay(open, 3)[2], "%s %n %d") << "the text is shown exactly as typed";

    // Camera keys are suspended: the view stays.
    Hold({"Left"}, 300);
    Hold({"j"}, 300);
    const Picture waited = Steady();
    EXPECT_TRUE(LookAlike(open, waited, Scene(waited), 0.99, 8)) << "the camera did not move";
    EXPECT_EQ(Overlay(waited, 3)[2], "%s %n %dj") << "the held key was typed into the line instead";

    // The scene's own keys still act while the line is open.
    const std::string prefix = "A/Y change fur size, currently ";
    const double sizeBefore = std::strtod(OverlayValue(waited, prefix).c_str(), nullptr);
    Hold({"a"}, 400);
    Picture typed = Steady();
    EXPECT_GT(std::strtod(OverlayValue(typed, prefix).c_str(), nullptr), sizeBefore)
        << "A changes the fur size also while the line is open";
    lines = Overlay(typed, 3);
    EXPECT_EQ(lines[2].compare(0, 10, "%s %n %dja"), 0)
        << "and the a lands in the line: " << lines[2];

    x->TapKey("BackSpace");
    const std::string afterBackspace = Overlay(Steady(), 3)[2];
    EXPECT_EQ(afterBackspace, lines[2].substr(0, lines[2].size() - 1))
        << "Backspace takes the last character back";

    x->TapKey("Escape");
    EXPECT_EQ(Overlay(Steady(), 3)[2], help) << "Escape closes the line";
    x->TapKey("Return");
    EXPECT_EQ(Overlay(Steady(), 3)[2], "") << "after Escape the line opens empty";
    x->TypeText("%x");
    EXPECT_EQ(Overlay(Steady(), 3)[2], "%x");
    x->TapKey("Return");
    const Picture closed = Steady();
    EXPECT_EQ(Overlay(closed, 3)[2], help) << "Enter closes the line";
    x->TapKey("Return");
    EXPECT_EQ(Overlay(Steady(), 3)[2], "") << "reopened, the line starts empty";
    x->TapKey("Escape");

    // Closed again: the camera keys are back.
    const Picture before = Steady();
    Hold({"Left"}, 300);
    EXPECT_FALSE(LookAlike(before, Steady(), Scene(before), 0.99, 8)) << "the camera moves again";
}
