// The anti-aliasing measure of --msaa: the real demo renders the same frame of each model at
// 640 x 360 single-sampled and with --msaa 4, and at four times that size, 2560 x 1440,
// single-sampled; the large frame, averaged over each 4 x 4 block, is the reference
// (LookMeasure). Each model's --msaa 4 figure may be at most half its single-sampled one.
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

#include "tests/e2e/LookMeasure.h"

namespace {

long DifferingPixels(const Picture& a, const Picture& b)
{
    long differing = 0;
    for (int y = 0; y < a.height - 24; ++y)  // the frame-rate line left out
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            differing += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    return differing;
}

}  // namespace

using AntiAliasing = LookMeasure;

TEST_F(AntiAliasing, MultisampledFrameIsCloserToTheLargeFrame)
{
    ASSERT_GT(Font().advance, 0);
    for (const char* model : {"torus", "terrain"}) {
        const Picture huge = Render(model, {}, 4 * MeasureWidth, 4 * MeasureHeight);
        const Picture large = Render(model, {}, 2 * MeasureWidth, 2 * MeasureHeight);
        const Picture single = Render(model, {}, MeasureWidth, MeasureHeight);
        const Picture multi = Render(model, {"--msaa", "4"}, MeasureWidth, MeasureHeight);
        ASSERT_EQ(large.height, 2 * MeasureHeight);
        const std::vector<double> ordered = ReduceToFrame(large);
        const double singleFigure = ErrorAgainst(single, huge);
        const double multiFigure = ErrorAgainst(multi, huge);
        std::printf(
            "anti-aliasing %s: single-sampled %.3f, --msaa 4 %.3f levels (%.3f of it); "
            "against 1280 x 720: %.3f and %.3f\n",
            model, singleFigure, multiFigure, multiFigure / singleFigure,
            MeanDifference(single, ordered, Font()), MeanDifference(multi, ordered, Font()));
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
    const Picture plain = Render("terrain", {}, MeasureWidth, MeasureHeight);
    std::string errors;
    const Picture refused =
        Render("terrain", {"--msaa", "8"}, MeasureWidth, MeasureHeight, &errors);
    EXPECT_EQ(errors, "furdemo: --msaa 8: the driver draws at most " + std::to_string(maxSamples) +
                          " samples a pixel; drawing without multisampling\n");
    ASSERT_EQ(refused.width, plain.width);
    EXPECT_EQ(DifferingPixels(plain, refused), 0)
        << "without the samples the frame is the plain one";
}
