// The anti-aliasing measure of --msaa: the real demo renders the same frame of each model at
// 640 x 360 single-sampled, at 640 x 360 with --msaa 4, and at four times that size,
// 2560 x 1440, single-sampled; the large frame, averaged over each 4 x 4 block, is the
// reference. A picture's figure is its mean difference to the reference in levels (0 to 255,
// over the three channels of every pixel outside the overlay's text corners, whose text has
// the same pixel size in every frame). Each model's --msaa 4 figure may be at most half its
// single-sampled one.
//
// The frame at twice the size, 1280 x 720 averaged over 2 x 2 blocks, is measured too and
// printed only: its four samples sit on an ordered grid where the driver's four are rotated,
// so where the texture is minified they hit different texels and --msaa 4 stays at about 0.6
// of the single-sampled figure against it. The driver's four sample positions are four of the
// sixteen of the 4 x 4 reference.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "tests/e2e/DemoSession.h"
#include "tests/e2e/PngFile.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 360;
constexpr int Frames = 5;

// The value lines at the top left (at most 8 lines of at most 48 characters) and the
// frame-rate line at the bottom left.
bool InTextCorner(int x, int y, const OverlayFont& font)
{
    const bool values = x < 48 * font.advance && y < 8 * font.height;
    const bool frameRate = x < 200 && y >= Height - 24;
    return values || frameRate;
}

// A large picture averaged over blocks of `factor` x `factor` pixels down to the frame's size:
// three levels a pixel, unrounded.
std::vector<double> Reduce(const Picture& large, int factor)
{
    std::vector<double> out(std::size_t(Width) * Height * 3);
    for (int y = 0; y < Height * factor; ++y)
        for (int x = 0; x < Width * factor; ++x) {
            const Rgb p = large.At(x, y);
            double* o = &out[(std::size_t(y / factor) * Width + std::size_t(x / factor)) * 3];
            o[0] += p.r;
            o[1] += p.g;
            o[2] += p.b;
        }
    for (double& level : out)
        level /= factor * factor;
    return out;
}

// Mean difference in levels of a picture of the frame's size to a reduced one, outside the
// text corners.
double MeanDifference(const Picture& picture, const std::vector<double>& reference,
                      const OverlayFont& font)
{
    double sum = 0;
    long count = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (InTextCorner(x, y, font))
                continue;
            const Rgb p = picture.At(x, y);
            const double* r = &reference[(std::size_t(y) * Width + std::size_t(x)) * 3];
            sum += std::fabs(p.r - r[0]) + std::fabs(p.g - r[1]) + std::fabs(p.b - r[2]);
            count += 3;
        }
    return sum / double(count);
}

}  // namespace

class AntiAliasing : public DemoTest {
protected:
    AntiAliasing()
    {
        screenWidth = 2600;
        screenHeight = 1500;
    }

    // The last of Frames frames at that size, with --msaa `samples` unless it is empty; the
    // demo's standard error goes into *errors when asked for, and must be empty otherwise.
    Picture Render(const std::string& model, const std::string& size, const std::string& samples,
                   std::string* errors = nullptr)
    {
        const std::string shot = temp->File(model + "-" + size + "-" + samples + ".png");
        DemoOptions options;
        options.args = {"--size",       size, "--model", model, "--frames", std::to_string(Frames),
                        "--screenshot", shot};
        if (!samples.empty())
            options.args.insert(options.args.end(), {"--msaa", samples});
        demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
        const int status = demo->WaitForExit(180);
        EXPECT_EQ(status, 0) << demo->StandardError();
        if (errors)
            *errors = demo->StandardError();
        else
            EXPECT_EQ(demo->StandardError(), "") << "the demo complained";
        Picture picture;
        EXPECT_TRUE(ReadPng(shot, &picture)) << "no readable " << shot;
        return picture;
    }
};

TEST_F(AntiAliasing, MultisampledFrameIsCloserToTheLargeFrame)
{
    const OverlayFont& font = Font();
    ASSERT_GT(font.advance, 0);
    for (const char* model : {"torus", "terrain"}) {
        const Picture huge = Render(model, "2560x1440", "");
        const Picture large = Render(model, "1280x720", "");
        const Picture single = Render(model, "640x360", "");
        const Picture multi = Render(model, "640x360", "4");
        ASSERT_EQ(huge.width, 4 * Width);
        ASSERT_EQ(huge.height, 4 * Height);
        ASSERT_EQ(large.width, 2 * Width);
        ASSERT_EQ(large.height, 2 * Height);
        ASSERT_EQ(single.width, Width);
        ASSERT_EQ(multi.width, Width);
        const std::vector<double> reference = Reduce(huge, 4), ordered = Reduce(large, 2);
        const double singleFigure = MeanDifference(single, reference, font);
        const double multiFigure = MeanDifference(multi, reference, font);
        std::printf(
            "anti-aliasing %s: single-sampled %.3f, --msaa 4 %.3f levels (%.3f of it); "
            "against 1280 x 720: %.3f and %.3f\n",
            model, singleFigure, multiFigure, multiFigure / singleFigure,
            MeanDifference(single, ordered, font), MeanDifference(multi, ordered, font));
        RecordProperty(std::string(model) + "SingleSampled", std::to_string(singleFigure));
        RecordProperty(std::string(model) + "Multisampled", std::to_string(multiFigure));
        EXPECT_GT(singleFigure, 0.1) << model << ": the frames should differ at all";
        EXPECT_LE(multiFigure, 0.5 * singleFigure)
            << model << ": --msaa 4 is " << multiFigure << " levels from the reference, "
            << "single-sampled " << singleFigure;
    }
}

// A sample count the driver cannot draw: one line on standard error, and the plain frame.
TEST_F(AntiAliasing, UnavailableSampleCountIsOneLineAndThePlainFrame)
{
    GLint maxSamples = 0;
    {
        const ScopedEnvironment display("DISPLAY", x->Name());
        GlTestContext gl(64, 64);
        ASSERT_TRUE(gl.Ok());
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    }
    if (maxSamples >= 8)
        GTEST_SKIP() << "this driver draws 8 samples a pixel";
    const Picture plain = Render("terrain", "640x360", "");
    std::string errors;
    const Picture refused = Render("terrain", "640x360", "8", &errors);
    EXPECT_EQ(errors, "furdemo: --msaa 8: the driver draws at most " + std::to_string(maxSamples) +
                          " samples a pixel; drawing without multisampling\n");
    ASSERT_EQ(refused.width, plain.width);
    ASSERT_EQ(refused.height, plain.height);
    long differing = 0;
    for (int y = 0; y < Height - 24; ++y)  // the frame-rate line left out
        for (int column = 0; column < Width; ++column) {
            const Rgb a = plain.At(column, y), b = refused.At(column, y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(differing, 0) << "without the samples the frame is the plain one";
}
