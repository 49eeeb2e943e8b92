// The measure of a look: its ideal switches each of the look's parts off and keeps the rest,
// the start pose in numbers is the start frame, and the figures of the looks on both models
// (error to the ideal frame and shimmer), printed and recorded.
#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/LookMeasure.h"

namespace {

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
        // The strand light is part of the look, not a way of sampling it: on or off, it stays.
        {{"--look", "best", "--no-strand-light", "--shells", "auto"},
         "--look best --no-strand-light" + ideal},
        {{"--strand-light", "--no-fins"}, "--strand-light" + ideal},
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
// with its fins off and its shell count back at 30 is its bend, strands and light alone, and
// without its strand light its bend and strands alone.
TEST_F(LookMeasure, SwitchesLeaveTheLookWithoutThoseParts)
{
    const Picture bent = Render(
        "torus", {"--gravity", "0.4", "--wind", "0.3", "--strands", "fitted", "--strand-light"},
        MeasureWidth, MeasureHeight);
    const Picture bare = Render(
        "torus", {"--look", "best", "--msaa", "1", "--no-fins", "--aa", "none", "--shells", "30"},
        MeasureWidth, MeasureHeight);
    ASSERT_EQ(bare.width, bent.width);
    EXPECT_EQ(DifferingPixels(bent, bare), 0);
    const Picture best = Render("torus", {"--look", "best"}, MeasureWidth, MeasureHeight);
    EXPECT_GT(DifferingPixels(bent, best), 1000) << "the look's parts change the frame";
    // And with its strand light off as well, the bend and the strands alone.
    const Picture unlit =
        Render("torus", {"--gravity", "0.4", "--wind", "0.3", "--strands", "fitted"}, MeasureWidth,
               MeasureHeight);
    const Picture dark = Render("torus",
                                {"--look", "best", "--msaa", "1", "--no-fins", "--aa", "none",
                                 "--shells", "30", "--no-strand-light"},
                                MeasureWidth, MeasureHeight);
    EXPECT_EQ(DifferingPixels(unlit, dark), 0);
    EXPECT_GT(DifferingPixels(unlit, bent), 1000) << "the strand light changes the frame";
}

struct FiguresCase {
    const char* model;
    std::vector<std::string> look;
};

void PrintTo(const FiguresCase& c, std::ostream* out) { *out << c.model << " " << Joined(c.look); }

class LookFigures : public LookMeasure, public ::testing::WithParamInterface<FiguresCase> {};

// A look's error to its ideal and its shimmer, beside the default frame's error and shimmer:
// every look comes nearer its ideal than the default frame does to its own, and shimmers less
// against it.
TEST_P(LookFigures, ErrorAndShimmer)
{
    const FiguresCase& c = GetParam();
    const std::string model = c.model;
    const double plainError = ErrorToIdeal(model, {});
    const double error = ErrorToIdeal(model, c.look);
    const ShimmerFigures shimmer = Shimmer(model, c.look);
    std::printf(
        "look %s %s: error to its ideal %.3f levels (%.3f of the default's), shimmer "
        "%.3f against the ideal's %.3f (%.2f x)\n",
        c.model, Joined(c.look).c_str(), error, error / plainError, shimmer.frame, shimmer.ideal,
        shimmer.Ratio());
    RecordProperty("error", std::to_string(error));
    RecordProperty("errorShare", std::to_string(error / plainError));
    RecordProperty("shimmer", std::to_string(shimmer.Ratio()));
    EXPECT_GT(plainError, 0.1) << "the default frame differs from its ideal";
    EXPECT_GT(shimmer.ideal, 0.0) << "a quarter of a pixel moves the ideal frame";
    if (c.look.empty())
        return;
    EXPECT_LT(error, plainError) << "the look comes closer to its ideal than the default frame";
    EXPECT_LT(shimmer.Ratio(), Shimmer(model, {}).Ratio()) << "and shimmers less";
}

const FiguresCase FiguresCases[] = {
    {"torus", {}},
    {"terrain", {}},
    {"torus", {"--msaa", "4"}},
    {"terrain", {"--msaa", "4"}},
    {"torus", {"--aa", "soft"}},
    {"terrain", {"--aa", "soft"}},
    {"torus", {"--aa", "filled"}},
    {"terrain", {"--aa", "filled"}},
    {"torus", {"--look", "best"}},
    {"terrain", {"--look", "best"}},
};

INSTANTIATE_TEST_SUITE_P(Looks, LookFigures, ::testing::ValuesIn(FiguresCases),
                         [](const ::testing::TestParamInfo<FiguresCase>& info) {
                             std::string name = info.param.model;
                             for (const std::string& word : info.param.look)
                                 for (char ch : word)
                                     if (std::isalnum(static_cast<unsigned char>(ch)))
                                         name += ch;
                             return name;
                         });
