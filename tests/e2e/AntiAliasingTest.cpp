// The anti-aliasing measure of --msaa and --aa soft: the real demo renders the same frame of
// each model at 640 x 360 single-sampled, with --msaa 4 and with --aa soft, and at four times
// that size, 2560 x 1440, single-sampled; the large frame, averaged over each 4 x 4 block, is
// the reference (LookMeasure). Each model's --msaa 4 and --aa soft figures may be at most half
// its single-sampled one, and soft edges keep the fur's mean brightness.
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

// The light of the fur: the mean green level of the picture below the value lines and above
// the frame-rate line (the clear colour has no green, the fur's colours mostly green).
double MeanFurLevel(const Picture& picture)
{
    double sum = 0;
    long count = 0;
    for (int y = 8 * 18; y < picture.height - 24; ++y)
        for (int x = 0; x < picture.width; ++x) {
            sum += picture.At(x, y).g;
            ++count;
        }
    return count ? sum / double(count) : 0;
}

}  // namespace

class AntiAliasing : public LookMeasure {
protected:
    // Where the driver lacks the extension `missing`, the look `options` draws the frame of
    // --aa soft, with the one line `said` on standard error.
    void ExpectSoftEdgesWithout(const char* model, const char* missing,
                                const std::vector<std::string>& options, const std::string& said)
    {
        environment.clear();
        const Picture soft = Render(model, {"--aa", "soft"}, MeasureWidth, MeasureHeight);
        environment = {{"MESA_EXTENSION_OVERRIDE", std::string("-") + missing}};
        std::string errors;
        const Picture fallen = Render(model, options, MeasureWidth, MeasureHeight, &errors);
        environment.clear();
        EXPECT_EQ(errors, said);
        ASSERT_EQ(fallen.width, soft.width);
        EXPECT_EQ(DifferingPixels(fallen, soft), 0) << model << ": the frame of --aa soft";
    }
};

TEST_F(AntiAliasing, MultisampledAndSoftFramesAreCloserToTheLargeFrame)
{
    ASSERT_GT(Font().advance, 0);
    for (const char* model : {"torus", "terrain"}) {
        const Picture huge = Render(model, {}, 4 * MeasureWidth, 4 * MeasureHeight);
        const Picture large = Render(model, {}, 2 * MeasureWidth, 2 * MeasureHeight);
        const Picture single = Render(model, {}, MeasureWidth, MeasureHeight);
        const Picture multi = Render(model, {"--msaa", "4"}, MeasureWidth, MeasureHeight);
        const Picture soft = Render(model, {"--aa", "soft"}, MeasureWidth, MeasureHeight);
        ASSERT_EQ(large.height, 2 * MeasureHeight);
        const std::vector<double> ordered = ReduceToFrame(large);
        const double singleFigure = ErrorAgainst(single, huge);
        const double multiFigure = ErrorAgainst(multi, huge);
        const double softFigure = ErrorAgainst(soft, huge);
        const double singleLevel = MeanFurLevel(single), softLevel = MeanFurLevel(soft);
        std::printf(
            "anti-aliasing %s: single-sampled %.3f, --msaa 4 %.3f (%.3f of it), --aa soft "
            "%.3f (%.3f of it) levels; against 1280 x 720: %.3f and %.3f; fur's mean "
            "level single-sampled %.2f, soft %.2f\n",
            model, singleFigure, multiFigure, multiFigure / singleFigure, softFigure,
            softFigure / singleFigure, MeanDifference(single, ordered, Font()),
            MeanDifference(multi, ordered, Font()), singleLevel, softLevel);
        RecordProperty(std::string(model) + "SingleSampled", std::to_string(singleFigure));
        RecordProperty(std::string(model) + "Multisampled", std::to_string(multiFigure));
        RecordProperty(std::string(model) + "Soft", std::to_string(softFigure));
        EXPECT_GT(singleFigure, 0.1) << model << ": the frames should differ at all";
        EXPECT_LE(multiFigure, 0.5 * singleFigure)
            << model << ": --msaa 4 is " << multiFigure << " levels from the reference, "
            << "single-sampled " << singleFigure;
        EXPECT_LE(softFigure, 0.5 * singleFigure)
            << model << ": --aa soft is " << softFigure << " levels from the reference, "
            << "single-sampled " << singleFigure;
        EXPECT_NEAR(softLevel, singleLevel, 0.05 * singleLevel)
            << model << ": soft edges keep the fur's brightness";
    }
}

// Where the driver cannot shade each sample, --msaa gives way to soft edges: one line on
// standard error, and the frame of --aa soft.
TEST_F(AntiAliasing, WithoutPerSampleShadingMultisamplingFallsBackToSoftEdges)
{
    for (const char* model : {"torus", "terrain"})
        ExpectSoftEdgesWithout(model, "GL_ARB_sample_shading", {"--msaa", "4"},
                               "furdemo: --msaa 4: the driver cannot shade each sample; drawing "
                               "soft strand edges without multisampling\n");
}

// Filled slabs bring the soft-edged frame nearer its ideal frame of 512 shells on both models
// (on the terrain, whose fur is seen from the side, by at least a quarter). Without fragment
// programs they give way to soft edges alone, with one line on standard error.
TEST_F(AntiAliasing, FilledSlabsBringTheShellsNearerTheirIdealAndNeedFragmentPrograms)
{
    // The share of the soft frame's error each model's filled slabs must come within: the
    // terrain's thirty shells are too thin from the side, and the torus's grazing rays count
    // only the few strands its curved slabs hold.
    const struct {
        const char* model;
        double most;
    } bounds[] = {{"torus", 0.85}, {"terrain", 0.75}};
    for (const auto& bound : bounds) {
        const double soft = ErrorToIdeal(bound.model, {"--aa", "soft"});
        const double filled = ErrorToIdeal(bound.model, {"--aa", "filled"});
        std::printf(
            "filled slabs %s: --aa soft %.3f levels from its ideal, --aa filled %.3f "
            "(%.3f of it)\n",
            bound.model, soft, filled, filled / soft);
        EXPECT_LE(filled, bound.most * soft) << bound.model;
        ExpectSoftEdgesWithout(bound.model, "GL_ARB_fragment_program", {"--aa", "filled"},
                               "furdemo: --aa filled: the driver has no fragment programs; "
                               "drawing soft strand edges without filled slabs\n");
    }
}

// The most strands a filled slab counts follows the shell spacing: twice the shells of the
// look, each slab half as deep, come as near its ideal frame as the look's own count, where a
// bound of so many strands a slab whatever its depth let the silhouettes fill up (1.2 times
// the error at 60 shells).
TEST_F(AntiAliasing, FilledSlabsKeepTheirErrorAsTheShellsGrow)
{
    const double own = ErrorToIdeal("torus", {"--look", "best"});
    const double doubled = ErrorToIdeal("torus", {"--look", "best", "--shells", "60"});
    std::printf("filled slabs, torus: --look best %.3f levels from its ideal, at 60 shells %.3f\n",
                own, doubled);
    EXPECT_LE(doubled, 1.1 * own);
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
