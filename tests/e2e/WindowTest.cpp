// Stories of the window as the window manager treats it: resized, the picture stays
// undistorted (the vertical field of view is 45 degrees in wide windows, the horizontal one in
// tall windows); closed through the window manager or with SIGTERM, the demo ends with 0.
#include <chrono>

#include <signal.h>

#include "tests/e2e/DemoSession.h"

class WindowManager : public DemoTest {
protected:
    WindowManager()
    {
        // Room for a 400 x 800 and an 800 x 400 client area with the title bar.
        screenWidth = 900;
        screenHeight = 900;
    }

    // Asks for a client size and waits until the window has it and the picture has settled.
    Picture ResizeTo(int width, int height)
    {
        x->Resize(window, width, height);
        int w = 0, h = 0;
        for (int i = 0; i < 200 && !(x->ClientSize(window, &w, &h) && w == width && h == height);
             ++i)
            SleepMs(20);
        EXPECT_EQ(w, width) << "the window manager resized the window";
        EXPECT_EQ(h, height) << "the window manager resized the window";
        Picture picture = Steady();
        EXPECT_EQ(picture.width, width);
        EXPECT_EQ(picture.height, height);
        return picture;
    }
};

// With the same field of view across its width as a square window of that width, a tall
// window shows the square window's picture with more added above and below; a wide window
// with the same vertical field of view as a square one of its height adds to the sides.
TEST_F(WindowManager, ResizedPictureStaysUndistortedWithHorizontalFieldOfViewHeldWhenTall)
{
    StartDemo();
    WaitForFirstFrame();
    x->Unmaximise(window);
    const int side = 400;
    const Picture square = ResizeTo(side, side);
    const Picture tall = ResizeTo(side, 2 * side);
    const Picture wide = ResizeTo(2 * side, side);

    // The square's rows below its overlay lines and above its frame-rate line.
    const int top = 9 * Font().height, bottom = side - 2 * Font().height;
    const Area inSquare{0, top, side, bottom - top};
    const Area inTall{0, side / 2 + top, side, bottom - top};
    const Area inWide{side / 2, top, side, bottom - top};
    EXPECT_GT(SimilarFraction(square, inSquare, tall, inTall, 24), 0.95)
        << "the tall window's middle is the square window's picture: the horizontal field of "
           "view holds at 45 degrees and nothing is stretched";
    EXPECT_GT(SimilarFraction(square, inSquare, wide, inWide, 24), 0.95)
        << "the wide window's middle is the square window's picture: the vertical field of "
           "view is 45 degrees and nothing is stretched";
    // A picture stretched to the new shape would not match: the comparison can tell.
    const Area shifted{0, side / 2 + top - 40, side, bottom - top};
    EXPECT_LT(SimilarFraction(square, inSquare, tall, shifted, 24), 0.9)
        << "the comparison tells a picture 40 rows off from the right one";
}

TEST_F(WindowManager, ClosingTheWindowEndsTheDemoWithExitCodeZero)
{
    StartDemo();
    WaitForFirstFrame();
    x->RequestClose(window);
    EXPECT_EQ(demo->WaitForExit(30), 0)
        << "closed through the window manager, the demo exits with 0";
}

TEST_F(WindowManager, SigtermGoesThroughTheClosePath)
{
    StartDemo();
    WaitForFirstFrame();
    demo->Signal(SIGTERM);
    EXPECT_EQ(demo->WaitForExit(30), 0) << "SIGTERM closes the demo the ordinary way, with 0";
}
