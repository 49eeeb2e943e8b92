// The measure of a look: its ideal switches each of the look's parts off and keeps the rest,
// the start pose in numbers is the start frame, and the figures of the looks on both models
// (error to the ideal frame and shimmer), printed and recorded.
#include <cstdio>
#include <string>
#include <vector>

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

std::string Joined(const std::vector<std::string>& options)
{
    std::string text;
    for (const std::string& o : options)
        text += (text.empty() ? "" : " ") + o;
    return text.empty() ? "(default)" : text;
}

}  // namespace

TEST(LookIdeal, SwitchesOffTheLooksPartsAndKeepsTheRest)
{
    const std::string ideal = " --shells 512 --no-fins --msaa 1 --aa none";
    struct Case {
        std::vector<std::string> look;
        std::string expected;
    } cases[] = {
        {{}, "--shells 512 --no-fins --msaa 1 --aa none"},
        {{"--look", "best"}, "--look best" + ideal},
        {{"--shells", "60", "--fins", "--msaa", "4", "--aa", "none", "--gravity", "1"},
         "--gravity 1" + ideal},
        {{"--no-fins", "--wind", "0.3", "--view", "close", "--msaa", "1"},
         "--wind 0.3 --view close" + ideal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Joined(IdealOptions(c.look)), c.expected) << Joined(c.look);
}

TEST_F(LookMeasure, StartPoseInNumbersDrawsTheStartFrame)
{
    for (const char* model : {"torus", "terrain"}) {
        const Picture start = Render(model, {}, MeasureWidth, MeasureHeight);
        const Picture given =
            Render(model, {"--view", StartPose().Text()}, MeasureWidth, MeasureHeight);
        ASSERT_EQ(given.width, start.width);
        // The same pose reached through other matrices: a few strand edges fall the other way.
        const double difference = MeanDifference(given, ReduceToFrame(start), Font());
        std::printf("start pose in numbers, %s: %ld pixels differ, %.3f levels\n", model,
                    DifferingPixels(start, given), difference);
        EXPECT_LE(DifferingPixels(start, given), MeasureWidth * MeasureHeight / 50) << model;
        EXPECT_LT(difference, 0.3) << model;
    }
}

// Each part of a look switched off beside it leaves the look without that part: --look best
// with its multisampling and fins off is its bend, strands and light alone.
TEST_F(LookMeasure, SwitchesLeaveTheLookWithoutThoseParts)
{
    const Picture bent = Render(
        "torus", {"--gravity", "0.4", "--wind", "0.3", "--strands", "fitted", "--strand-light"},
        MeasureWidth, MeasureHeight);
    const Picture bare =
        Render("torus", {"--look", "best", "--msaa", "1", "--no-fins", "--aa", "none"},
               MeasureWidth, MeasureHeight);
    ASSERT_EQ(bare.width, bent.width);
    EXPECT_EQ(DifferingPixels(bent, bare), 0);
    const Picture best = Render("torus", {"--look", "best"}, MeasureWidth, MeasureHeight);
    EXPECT_GT(DifferingPixels(bent, best), 1000) << "the look's parts change the frame";
}

class LookFigures : public LookMeasure, public ::testing::WithParamInterface<const char*> {};

// The default frame, --msaa 4 and --look best: error to each one's ideal and shimmer.
TEST_P(LookFigures, ErrorAndShimmerOfTheLooks)
{
    const std::string model = GetParam();
    const std::vector<std::vector<std::string>> looks = {{}, {"--msaa", "4"}, {"--look", "best"}};
    std::vector<double> errors;
    std::vector<ShimmerFigures> shimmers;
    for (const auto& look : looks) {
        errors.push_back(ErrorToIdeal(model, look));
        shimmers.push_back(Shimmer(model, look));
        std::printf(
            "look %s %s: error to its ideal %.3f levels (%.3f of the default's), shimmer "
            "%.3f against the ideal's %.3f (%.2f x)\n",
            model.c_str(), Joined(look).c_str(), errors.back(), errors.back() / errors.front(),
            shimmers.back().frame, shimmers.back().ideal, shimmers.back().Ratio());
        RecordProperty(model + " " + Joined(look) + " error", std::to_string(errors.back()));
        RecordProperty(model + " " + Joined(look) + " shimmer",
                       std::to_string(shimmers.back().Ratio()));
    }
    EXPECT_GT(errors[0], 0.1) << "the default frame differs from its ideal";
    EXPECT_LT(errors[1], errors[0]) << "multisampling comes closer to the ideal";
    EXPECT_GT(shimmers[0].ideal, 0.0) << "a quarter of a pixel moves the ideal frame";
    EXPECT_GT(shimmers[0].Ratio(), shimmers[1].Ratio()) << "multisampling shimmers less";
}

INSTANTIATE_TEST_SUITE_P(BothModels, LookFigures, ::testing::Values("torus", "terrain"));
