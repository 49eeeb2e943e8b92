// Stories of flying the camera around the torus: the arrow and page keys move it, J/L/I/K/U/O
// turn it, Shift speeds the moves up, and a left-button drag turns the view by the distance
// dragged. What is judged is where the fur ring goes in the picture.
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <string>

#include "tests/e2e/DemoSession.h"

namespace {

enum class Measure { CentreX, CentreY, Width, Angle };

struct CameraKeyCase {
    const char* key;
    Measure measure;
    int sign;  // +1: the measure grows, -1: it shrinks
    const char* seen;
};

double Value(const FurShape& shape, Measure measure)
{
    switch (measure) {
    case Measure::CentreX: return shape.centreX;
    case Measure::CentreY: return shape.centreY;
    case Measure::Width: return shape.width;
    case Measure::Angle: return shape.angleDegrees;
    }
    return 0;
}

// Smallest change that counts as seen: a few pixels, a few percent of the width, a degree.
double Threshold(Measure measure, const FurShape& before)
{
    switch (measure) {
    case Measure::CentreX:
    case Measure::CentreY: return 4.0;
    case Measure::Width: return before.width * 0.03;
    case Measure::Angle: return 1.5;
    }
    return 0;
}

std::ostream& operator<<(std::ostream& out, const CameraKeyCase& c) { return out << c.key; }

}  // namespace

class Camera : public DemoTest {
protected:
    // The torus, seen from the start pose, with the picture settled.
    Picture ShowTorus()
    {
        StartDemo();
        WaitForFirstFrame();
        Hold({"1"}, 400);
        return Steady();
    }
};

class CameraKey : public Camera, public ::testing::WithParamInterface<CameraKeyCase> {
protected:
    // Holds the key, as a person would, until the picture has moved: until a frame shows the
    // measure changed by twice the threshold, for at least two new frames and at most 5 s.
    // The demo moves by the time of the frames that saw the key, so a hold of fixed frames
    // moves the farther the slower the frames are; on a busy machine a pitch held for two
    // slow frames could take the torus out of the narrower vertical field.
    void HoldUntilMoved(const std::string& key, Measure measure, const FurShape& before,
                        double threshold)
    {
        x->PressKey(key);
        const auto start = std::chrono::steady_clock::now();
        Picture frame = Capture();
        for (int frames = 1;; ++frames) {
            Picture next = NextFrame(frame, 60);
            if (next.Empty())
                break;
            frame = std::move(next);
            const FurShape now = MeasureFur(frame, frame.Whole());
            const bool moved =
                std::abs(Value(now, measure) - Value(before, measure)) > 2 * threshold;
            if ((moved && frames >= 2) ||
                std::chrono::steady_clock::now() - start > std::chrono::seconds(5))
                break;
        }
        x->ReleaseKey(key);
    }
};

TEST_P(CameraKey, HeldKeyMovesOrTurnsTheView)
{
    const CameraKeyCase& c = GetParam();
    const Picture before = ShowTorus();
    const FurShape a = MeasureFur(before, before.Whole());
    ASSERT_GT(a.area, 0.05) << "the torus is in view";
    HoldUntilMoved(c.key, c.measure, a, Threshold(c.measure, a));
    const Picture after = Steady();
    const FurShape b = MeasureFur(after, after.Whole());
    ASSERT_GT(b.area, 0.02) << "the torus is still in view after " << c.key;
    const double change = Value(b, c.measure) - Value(a, c.measure);
    EXPECT_GT(change * c.sign, Threshold(c.measure, a))
        << c.seen << " (measured change " << change << ")";
}

INSTANTIATE_TEST_SUITE_P(
    ArrowPageAndTurnKeys, CameraKey,
    ::testing::Values(
        CameraKeyCase{"Left", Measure::CentreX, +1, "camera moves left: the torus shifts right"},
        CameraKeyCase{"Right", Measure::CentreX, -1, "camera moves right: the torus shifts left"},
        CameraKeyCase{"Up", Measure::Width, +1, "camera moves forward: the torus grows"},
        CameraKeyCase{"Down", Measure::Width, -1, "camera moves backward: the torus shrinks"},
        CameraKeyCase{"Prior", Measure::CentreY, +1, "camera moves up: the torus sinks"},
        CameraKeyCase{"Next", Measure::CentreY, -1, "camera moves down: the torus rises"},
        CameraKeyCase{"j", Measure::CentreX, +1, "camera turns left: the torus swings right"},
        CameraKeyCase{"l", Measure::CentreX, -1, "camera turns right: the torus swings left"},
        CameraKeyCase{"i", Measure::CentreY, +1, "camera pitches up: the torus sinks"},
        CameraKeyCase{"k", Measure::CentreY, -1, "camera pitches down: the torus rises"},
        CameraKeyCase{"u", Measure::Angle, +1, "the picture turns clockwise"},
        CameraKeyCase{"o", Measure::Angle, -1, "the picture turns counter-clockwise"}),
    [](const ::testing::TestParamInfo<CameraKeyCase>& info) {
        return std::string(info.param.key);
    });

// The torus's width in the picture is inversely proportional to its distance, so two widths
// give the distance moved as a fraction of the distance before.
TEST_F(Camera, ShiftMakesTheMovesTenTimesFaster)
{
    const Picture start = ShowTorus();
    Hold({"Down"}, 300);
    const Picture plain = Steady();
    Hold({"Shift_L", "Down"}, 300);
    const Picture shifted = Steady();
    const double w0 = MeasureFur(start, start.Whole()).width;
    const double w1 = MeasureFur(plain, plain.Whole()).width;
    const double w2 = MeasureFur(shifted, shifted.Whole()).width;
    ASSERT_GT(w2, 0) << "the torus is still in view";
    // Distances d1 = d0 * w0 / w1 and d2 = d1 * w1 / w2: moved d1 - d0 and d2 - d1.
    const double movedPlain = w0 / w1 - 1.0;                // in units of d0
    const double movedShifted = (w1 / w2 - 1.0) * w0 / w1;  // in units of d0
    ASSERT_GT(movedPlain, 0.0) << "Down alone moves the camera back";
    EXPECT_GT(movedShifted / movedPlain, 4.0)
        << "held for as long, Shift+Down moves about ten times as far as Down alone";
}

TEST_F(Camera, LeftDragAcrossTheWidthTurnsTheViewAboutTheVerticalAxis)
{
    const Picture start = ShowTorus();
    const int w = start.width, h = start.height;
    const FurShape a = MeasureFur(start, start.Whole());

    x->Drag(window, w / 2, h / 2, w / 2 + w / 16, h / 2, 4);
    const Picture turned = Steady();
    EXPECT_LT(MeasureFur(turned, turned.Whole()).centreX, a.centreX - 10)
        << "dragging to the right swings the scene to the left";
    x->Drag(window, w / 2 + w / 16, h / 2, w / 2, h / 2, 4);
    EXPECT_TRUE(LookAlike(start, Steady(), Scene(start), 0.98, 16))
        << "dragging back by the same distance undoes the turn";

    x->Drag(window, w / 4, h / 2, w / 4 + w / 2, h / 2, 8);
    const Picture away = Steady();
    EXPECT_LT(ClassFraction(away, Scene(away), PixelClass::Fur), 0.001)
        << "half the window's width turns the camera half round, away from the torus";
    x->Drag(window, w / 4, h / 2, w / 4 + (w - w / 2), h / 2, 8);
    EXPECT_TRUE(LookAlike(start, Steady(), Scene(start), 0.98, 16))
        << "a drag across the whole width in all turns the view a full circle";
}

TEST_F(Camera, LeftDragAcrossTheHeightTurnsTheViewAboutTheHorizontalAxis)
{
    const Picture start = ShowTorus();
    const int w = start.width, h = start.height;
    const FurShape a = MeasureFur(start, start.Whole());

    x->Drag(window, w / 2, h / 2, w / 2, h / 2 + h / 24, 4);
    const Picture turned = Steady();
    EXPECT_LT(MeasureFur(turned, turned.Whole()).centreY, a.centreY - 10)
        << "dragging downwards swings the scene upwards";

    x->Drag(window, w / 2, h / 2 + h / 24, w / 2, h / 2, 4);
    EXPECT_TRUE(LookAlike(start, Steady(), Scene(start), 0.98, 16))
        << "dragging back by the same distance undoes the turn";

    // Two drags that add up to exactly the client height, which may be odd.
    x->Drag(window, w / 2, h / 4, w / 2, h / 4 + h / 2, 8);
    x->Drag(window, w / 2, h / 4, w / 2, h / 4 + (h - h / 2), 8);
    EXPECT_TRUE(LookAlike(start, Steady(), Scene(start), 0.98, 16))
        << "a drag across the whole height in all turns the view a full circle";
}

// Drags that leave a normal window: the moves outside the client area and a release there are
// not seen at all, so the next move seen inside turns the view by the whole distance from the
// last step seen inside. The drag runs diagonally, where turns about the two axes do not add
// up the same in another order, and its picture must be the very one of the drag made only of
// the steps inside: a move seen on the window's edge on the way out or at the release would
// give another view.
class DragOutside : public Camera {
protected:
    DragOutside()
    {
        screenWidth = 800;
        screenHeight = 600;
    }

    // The picture after the steps, from a fresh demo showing the torus at 400 x 300.
    Picture AfterDrag(const std::function<void()>& steps)
    {
        DemoOptions options;
        options.args = {"--size", "400x300", "--model", "torus"};
        StartDemo(options);
        WaitForFirstFrame();
        start = Steady();
        steps();
        return Steady();
    }
    Picture start;
};

TEST_F(DragOutside, MovesAndAReleaseOutsideAreNotSeenAtAll)
{
    // Press at A, two steps to P, out below the window to O and released there; back over
    // the client area with the button up to Q (the drag goes on: P to Q), pressed at Q and
    // dragged back to A.
    const Picture out = AfterDrag([this] {
        x->MovePointer(window, 200, 150);
        x->LeftButton(true);
        x->MovePointer(window, 220, 165, 2);
        x->MovePointer(window, 250, 420);
        x->LeftButton(false);
        x->MovePointer(window, 190, 160);
        x->LeftButton(true);
        x->MovePointer(window, 200, 150, 2);
        x->LeftButton(false);
    });
    demo->Signal(SIGTERM);
    ASSERT_EQ(demo->WaitForExit(30), 0) << demo->StandardError();
    // The same steps seen inside, without leaving.
    const Picture inside = AfterDrag([this] {
        x->MovePointer(window, 200, 150);
        x->LeftButton(true);
        x->MovePointer(window, 220, 165, 2);
        x->MovePointer(window, 190, 160);
        x->LeftButton(false);
        x->LeftButton(true);
        x->MovePointer(window, 200, 150, 2);
        x->LeftButton(false);
    });
    ASSERT_EQ(out.width, inside.width);
    ASSERT_EQ(out.height, inside.height);
    const Area scene{0, 0, out.width, out.height - 2 * Font().height};
    ASSERT_GT(MeasureFur(inside, scene).area, 0.02) << "the torus is in view";
    EXPECT_EQ(SimilarFraction(out, scene, inside, scene, 0), 1.0)
        << "the view differs from the drag seen only inside the window";
}

// A storm of pointer moves while frames are slow, and the release after it: the release is
// seen, so a later move with the button up turns nothing.
TEST_F(Camera, TheReleaseAfterAStormOfMovesWhileFramesAreSlowIsSeen)
{
    DemoOptions options;
    options.args = {"--size", "480x360", "--model", "torus", "--shells",
                    "400",    "--msaa",  "4",       "--fins"};
    StartDemo(options);
    WaitForFirstFrame();
    const Picture start = Steady();
    const int cx = start.width / 2, cy = start.height / 2;
    x->MovePointer(window, cx, cy);
    x->LeftButton(true);
    x->MotionStorm(window, cx, cy, 200000);
    x->LeftButton(false);
    const Picture released = Steady();
    // A quarter of the width with the button up: a drag still held would turn the view a
    // quarter round.
    x->MovePointer(window, cx + start.width / 4, cy, 4);
    const Picture moved = Steady();
    const Area scene{0, 0, moved.width, moved.height - 2 * Font().height};
    EXPECT_EQ(SimilarFraction(released, scene, moved, scene, 0), 1.0)
        << "a move after the release turned the view: the release was lost";
}
