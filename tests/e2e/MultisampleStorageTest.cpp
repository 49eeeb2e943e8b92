// A story of a --msaa window at a size whose multisampled storage the driver cannot make (wider
// than its largest renderbuffer): one line on standard error, and the frame drawn as without
// multisampling, across the whole window, until a size where the storage can be made again.
#include <csignal>
#include <string>

#include "tests/e2e/DemoSession.h"

namespace {

// Pixels of the scene's dark red clear colour in the columns from x on.
long DarkRedFrom(const Picture& picture, int x, int rows)
{
    long count = 0;
    for (int y = 0; y < rows; ++y)
        for (int i = x; i < picture.width; ++i) {
            const Rgb p = picture.At(i, y);
            count += (p.r > 60 && p.r < 90 && p.g < 10 && p.b < 10) ? 1 : 0;
        }
    return count;
}

}  // namespace

class MultisampleStorage : public DemoTest {
protected:
    // A screen wider than the software driver's largest renderbuffer (16384), so that the
    // maximised window is too.
    MultisampleStorage()
    {
        screenWidth = 17000;
        screenHeight = 300;
    }

    Picture Run(const std::vector<std::string>& args)
    {
        if (demo) {
            demo->Signal(SIGTERM);
            EXPECT_EQ(demo->WaitForExit(30), 0) << demo->StandardError();
        }
        DemoOptions options;
        options.args = args;
        StartDemo(options);
        WaitForFirstFrame();
        return Steady();
    }
};

TEST_F(MultisampleStorage, RefusedStorageDrawsThePlainFrameUntilItCanBeMade)
{
    const int lineHeight = Font().height;
    const Picture wide = Run({"--msaa", "4", "--model", "torus"});
    ASSERT_GT(wide.width, 16384) << "the maximised window is wider than any renderbuffer";
    const std::string refused = demo->StandardError();
    EXPECT_EQ(refused.find("furdemo: --msaa 4: the driver refuses multisampled storage of "), 0u)
        << refused;
    EXPECT_NE(refused.find("; drawing without multisampling until it can be made\n"),
              std::string::npos)
        << refused;
    EXPECT_EQ(refused.find('\n'), refused.size() - 1) << "one line: " << refused;
    const int rows = wide.height - 2 * lineHeight;
    EXPECT_GT(DarkRedFrom(wide, 8192, rows), 1000) << "the frame is drawn beyond a strip";

    // Back to a size the driver can make: multisampled again, with nothing more said.
    x->Unmaximise(window);
    x->Resize(window, 640, 240);
    const Picture normal = Steady();
    ASSERT_LT(normal.width, 1000) << "the window left the maximised size";
    EXPECT_EQ(demo->StandardError(), refused);

    // The same frames as the demo draws without --msaa at the wide size, and with it at the
    // normal size.
    const Picture plain = Run({"--model", "torus"});
    ASSERT_EQ(plain.width, wide.width);
    ASSERT_EQ(plain.height, wide.height);
    const Area wideScene{0, 0, wide.width, rows};
    EXPECT_EQ(SimilarFraction(wide, wideScene, plain, wideScene, 0), 1.0)
        << "the refused frame differs from the frame without multisampling";
    const Picture multisampled =
        Run({"--msaa", "4", "--model", "torus", "--size",
             std::to_string(normal.width) + "x" + std::to_string(normal.height)});
    ASSERT_EQ(multisampled.width, normal.width);
    ASSERT_EQ(multisampled.height, normal.height);
    const Area scene{0, 0, normal.width, normal.height - 2 * lineHeight};
    EXPECT_EQ(SimilarFraction(normal, scene, multisampled, scene, 0), 1.0)
        << "after the resize the frame is not the multisampled one";
    const Picture single =
        Run({"--model", "torus", "--size",
             std::to_string(normal.width) + "x" + std::to_string(normal.height)});
    EXPECT_LT(SimilarFraction(single, scene, multisampled, scene, 0), 1.0)
        << "multisampling changes the picture at this size";
}
