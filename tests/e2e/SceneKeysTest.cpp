// Stories of the scene's own keys on the terrain: W draws wire-frame while held, F and V
// switch blending on and off, D/C, A/Y and S/X change the shell count, the fur size and the
// fur height and their value lines show it (under --shells auto D/C leave the count from the
// screen), Q raises the anisotropy while held and changes
// what is drawn.
#include <cstdlib>

#include "tests/e2e/DemoSession.h"

namespace {

struct ValueKeyCase {
    const char* key;
    const char* prefix;  // the value line, up to its value
    int sign;            // +1: the value rises while the key is held, -1: it falls
};

}  // namespace

class SceneKeys : public DemoTest {
protected:
    Picture ShowTerrain()
    {
        StartDemo();
        WaitForFirstFrame();
        return Steady();
    }

    // A frame drawn while the key is held: the first frame after the press may have polled
    // the keys before it, the third cannot have.
    Picture WhileHeld(const std::string& key)
    {
        x->PressKey(key);
        const Picture held = NextFrame(NextFrame(NextFrame(Capture())));
        x->ReleaseKey(key);
        return held;
    }
};

TEST_F(SceneKeys, WShowsWireFrameWhileHeld)
{
    const Picture filled = ShowTerrain();
    const Picture wire = WhileHeld("w");
    const Area scene = Scene(filled);
    EXPECT_GT(ClassFraction(wire, scene, PixelClass::Background),
              ClassFraction(filled, scene, PixelClass::Background) + 0.15)
        << "in wire-frame the dark red background shows between the shells' edges";
    EXPECT_GT(ClassFraction(wire, scene, PixelClass::Fur), 0.05)
        << "the edges are still drawn with fur";
    EXPECT_TRUE(LookAlike(filled, Steady(), scene, 0.99, 8))
        << "released, the terrain is drawn filled again";
}

TEST_F(SceneKeys, FThenVSwitchBlendingOnAndOff)
{
    const Picture plain = ShowTerrain();
    Hold({"f"}, 300);
    const Picture blended = Steady();
    EXPECT_FALSE(LookAlike(plain, blended, Scene(plain), 0.9, 24))
        << "with blending on the shells are blended into each other";
    Hold({"v"}, 300);
    EXPECT_TRUE(LookAlike(plain, Steady(), Scene(plain), 0.99, 8))
        << "with blending off again the picture is the first one";
}

TEST_F(SceneKeys, ValueKeysChangeTheValuesShownInTheirLines)
{
    const ValueKeyCase cases[] = {
        {"a", "A/Y change fur size, currently ", +1},
        {"y", "A/Y change fur size, currently ", -1},
        {"s", "S/X change fur height, currently ", +1},
        {"x", "S/X change fur height, currently ", -1},
        {"d", "D/C change number of fur layers, currently ", +1},
        {"c", "D/C change number of fur layers, currently ", -1},
    };
    Picture picture = ShowTerrain();
    for (const ValueKeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string before = OverlayValue(picture, c.prefix);
        ASSERT_FALSE(before.empty()) << "the line \"" << c.prefix << "...\" is shown";
        Hold({c.key}, 500);
        const Picture after = Steady();
        const std::string now = OverlayValue(after, c.prefix);
        ASSERT_FALSE(now.empty()) << "the line \"" << c.prefix << "...\" is still shown";
        const double change =
            std::strtod(now.c_str(), nullptr) - std::strtod(before.c_str(), nullptr);
        EXPECT_GT(change * c.sign, 0.0)
            << "holding " << c.key << " moved " << before << " to " << now;
        EXPECT_FALSE(LookAlike(picture, after, Scene(after), 0.99, 8)) << "the fur looks different";
        picture = after;
    }
    // The shell count is a whole number and the sizes keep six decimals.
    const std::string layers = OverlayValue(picture, "D/C change number of fur layers, currently ");
    EXPECT_EQ(layers.find_first_not_of("0123456789"), std::string::npos) << layers;
    const std::string size = OverlayValue(picture, "A/Y change fur size, currently ");
    EXPECT_EQ(size.size() - size.find('.'), 7u) << size;
}

// Under --shells auto the help line says the count comes from the screen; D and C step it from
// there, and it stays where they leave it: the frames after them no longer follow the screen.
TEST_F(SceneKeys, DAndCLeaveTheCountFromTheScreen)
{
    const char* const prefix = "D/C change number of fur layers, currently ";
    for (const ValueKeyCase& c : {ValueKeyCase{"d", prefix, +1}, ValueKeyCase{"c", prefix, -1}}) {
        SCOPED_TRACE(c.key);
        DemoOptions options;
        options.args = {"--shells", "auto"};
        StartDemo(options);
        WaitForFirstFrame();
        const std::string before = OverlayValue(Steady(), prefix);
        ASSERT_NE(before.find("(auto: from the screen)"), std::string::npos) << before;
        Hold({c.key}, 300);
        const std::string after = OverlayValue(Steady(), prefix);
        EXPECT_EQ(after.find("auto"), std::string::npos) << "the count is no longer automatic";
        const long from = std::strtol(before.c_str(), nullptr, 10);
        const long to = std::strtol(after.c_str(), nullptr, 10);
        EXPECT_GT((to - from) * c.sign, 0) << before << " to " << after;
        EXPECT_LT((to - from) * c.sign, 40) << "a step at a time from the count the screen gave";
        // Frames later, with no key held, the count is where the key left it.
        Picture later = Steady();
        for (int i = 0; i < 5; ++i)
            later = NextFrame(later);
        EXPECT_EQ(OverlayValue(later, prefix), after);
        demo.reset();
    }
}

// The texture has no mipmap levels, and Mesa's software rasteriser filters such a texture the
// same at any anisotropy: what holding Q changes cannot be seen in the picture here. What can
// be seen is the line with the driver's highest anisotropy and that the scene goes on.
TEST_F(SceneKeys, QLineShowsTheDriversHighestAnisotropy)
{
    const Picture plain = ShowTerrain();
    const std::string line = Overlay(plain, 3)[2];
    ASSERT_EQ(line.compare(0, 20, "Q for anisotropy of "), 0)
        << "this driver offers anisotropic filtering: " << line;
    EXPECT_GT(std::strtod(line.c_str() + 20, nullptr), 1.0) << line;
    const Picture held = WhileHeld("q");
    EXPECT_GT(ClassFraction(held, Scene(held), PixelClass::Fur), 0.5)
        << "the terrain is drawn while Q is held";
    EXPECT_EQ(Overlay(held, 3)[2], line) << "the line stays while Q is held";
}

TEST_F(SceneKeys, QChangesWhatIsDrawnWhileHeld)
{
    const Picture plain = ShowTerrain();
    // Three frames drawn with Q held, each awaited for a few seconds: a frame that took longer
    // would leave the picture without Q.
    const Picture held = WhileHeld("q");
    const Area scene = Scene(plain);
    KeepPicture(plain, "q-off");
    KeepPicture(held, "q-on");
    EXPECT_FALSE(LookAlike(plain, held, scene, 0.99, 8))
        << "the highest anisotropy filters the strands of the far terrain differently";
    EXPECT_GT(ClassFraction(held, scene, PixelClass::Fur), 0.5) << "the terrain is drawn";
    EXPECT_TRUE(LookAlike(plain, Steady(), scene, 1.0, 0))
        << "released, the picture is exactly the one without Q";
}
