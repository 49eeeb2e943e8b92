// Stories of switching between the terrain and the torus with 1 and 2: each model keeps its
// own camera pose, so coming back shows the picture that was left. These stories also take
// the README's two pictures (see KeepPicture).
#include "tests/e2e/DemoSession.h"

// Drives the running demo with key presses and judges it by its pictures alone: overlay values,
// shares of background and fur, and likeness to an earlier picture. Each test keeps the picture it
// leaves, switches models and compares on return, so the order of the key presses is the story
// itself.
class Models : public DemoTest {};

TEST_F(Models, OneThenTwoRestoresTheTerrainPictureWhenTheCameraHasNotMoved)
{
    StartDemo();
    WaitForFirstFrame();
    const Picture terrain = Steady();
    KeepPicture(terrain, "terrain");

    Hold({"1"}, 400);
    const Picture torus = Steady();
    KeepPicture(torus, "torus");
    // These differ from the terrain's 0.500000 values read after switching back, so each model
    // shows its own settings.
    EXPECT_EQ(OverlayValue(torus, "A/Y change fur size, currently "), "1.000000");
    EXPECT_EQ(OverlayValue(torus, "S/X change fur height, currently "), "0.300000");
    EXPECT_EQ(OverlayValue(torus, "D/C change number of fur layers, currently "), "30");
    const Area scene = Scene(torus);
    EXPECT_GT(ClassFraction(torus, scene, PixelClass::Background), 0.4)
        << "the torus leaves much of the dark red background free";
    EXPECT_GT(ClassFraction(torus, scene, PixelClass::Fur), 0.1) << "the torus is furry";
    // Both shares are taken over the same area: if the torus leaves 0.6 free, the terrain must
    // leave less than 0.3.
    EXPECT_GT(ClassFraction(torus, scene, PixelClass::Background),
              ClassFraction(terrain, scene, PixelClass::Background) + 0.3)
        << "the terrain covers much more of the picture than the torus";
    const FurShape ring = MeasureFur(torus, torus.Whole());
    // The tolerance is a twentieth of the width to either side.
    EXPECT_NEAR(ring.centreX, torus.width / 2.0, torus.width / 20.0)
        << "the torus sits in the middle";

    Hold({"2"}, 400);
    const Picture back = Steady();
    EXPECT_EQ(OverlayValue(back, "A/Y change fur size, currently "), "0.500000");
    EXPECT_EQ(OverlayValue(back, "S/X change fur height, currently "), "0.500000");
    EXPECT_TRUE(LookAlike(terrain, back, Scene(back), 0.99, 8))
        << "back on the terrain with the camera unmoved, the picture is the one at the start";
}

TEST_F(Models, TorusViewIsRestoredAsItWasLeft)
{
    StartDemo();
    WaitForFirstFrame();
    Hold({"1"}, 400);
    const Picture torus = Steady();
    // Moves the camera off its starting pose, so that a torus merely reset to its start would not
    // pass for a restored one.
    Hold({"Up"}, 400);
    const Picture closer = Steady();
    EXPECT_GT(MeasureFur(closer, closer.Whole()).width,
              MeasureFur(torus, torus.Whole()).width * 1.02)
        << "moving forward brings the torus closer";

    Hold({"2"}, 400);
    const Picture terrain = Steady();
    EXPECT_EQ(OverlayValue(terrain, "S/X change fur height, currently "), "0.500000");
    // Without this, a switch that did nothing would let the last comparison succeed.
    EXPECT_FALSE(LookAlike(closer, terrain, Scene(terrain), 0.9, 24)) << "the terrain is shown";

    Hold({"1"}, 400);
    const Picture again = Steady();
    EXPECT_TRUE(LookAlike(closer, again, Scene(again), 0.99, 8))
        << "the torus is seen again from where the camera left it";
}
