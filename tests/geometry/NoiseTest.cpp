// Tests of the generator and the fractal value noise: the draw sequence, the fill order of
// the lattice, the cosine blend, the wrap of the table, the octave sum and its bound, all
// checked against a separate plain computation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "geometry/Noise.h"
#include "tests/geometry/NoiseReference.h"

namespace {

reference::Table ReferenceTable;

// Each test of this fixture starts from the lattice of seed 2000. The refill also undoes what an
// earlier test did to the global table, such as the last test here, which sets its entries to 1.
class NoiseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { reference::FillTable(2000, ReferenceTable); }
    void SetUp() override
    {
        // Filling consumes draws from the shared generator, so the seed has to be set first; the
        // other way round the table would depend on what ran before.
        SeedRandom(2000);
        FillNoiseLattice();
    }
};

}  // namespace

TEST(RandomTest, UnseededGeneratorStartsFromStateOne)
{
    // Runs in a freshly started copy of this program, so nothing has seeded it yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report only through its exit status, hence the bool and std::exit in place of
    // expectations. The && chain also fixes the order of the three draws.
    EXPECT_EXIT(
        {
            // 1 * 214013 + 2531011 = 2745024, and 2745024 >> 16 = 41.
            const bool ok = NextRandom() == 41 && NextRandom() == 18467 && NextRandom() == 6334;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RandomTest, DrawsFollowTheCongruentialFormula)
{
    // Seed 0 leaves only the increment, 2531011 >> 16 = 38. Seed 0xFFFFFFFF makes the product wrap
    // modulo 2^32: the next state is 2531011 - 214013 = 2316998, whose draw is 35.
    for (std::uint32_t seed : {1u, 2000u, 0u, 0xFFFFFFFFu}) {
        SeedRandom(seed);
        reference::Lcg lcg(seed);
        for (int k = 0; k < 1000; ++k) {
            const int expected = lcg.Next();
            // Both generators advance by one step per pass, so each draw is taken once into a
            // variable; calling NextRandom again inside the assertions would put them out of step.
            const int got = NextRandom();
            ASSERT_EQ(got, expected) << "seed " << seed << ", draw " << k;
            ASSERT_GE(got, 0);
            ASSERT_LE(got, 32767);
        }
    }
}

TEST(RandomTest, FirstDrawsFromSeedOneAndTwoThousand)
{
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 41);
    EXPECT_EQ(NextRandom(), 18467);
    SeedRandom(2000);
    // 2000 * 214013 + 2531011 = 430557011; >> 16 = 6569, & 0x7FFF = 6569.
    EXPECT_EQ(NextRandom(), 6569);
    SeedRandom(2000);
    EXPECT_EQ(NextRandom(), 6569) << "seeding again restarts the sequence";
}

TEST(RandomTest, LatticeRandomMapsDrawsOntoMinusOneToOne)
{
    SeedRandom(77);
    reference::Lcg lcg(77);
    for (int k = 0; k < 500; ++k) {
        const float expected = reference::MapDraw(lcg.Next());
        const float got = LatticeRandom();
        ASSERT_EQ(got, expected) << "draw " << k;
        ASSERT_GE(got, -1.0f);
        ASSERT_LE(got, 1.0f);
    }
    EXPECT_EQ(reference::MapDraw(32767), 1.0f);
    EXPECT_EQ(reference::MapDraw(0), -1.0f);
}

TEST(NoiseLatticeTest, LatticeIsZeroUntilFilled)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool zero = true;
            for (auto& row : NoiseLattice)
                for (float v : row)
                    zero = zero && v == 0.0f;
            const bool noiseZero = FractalNoise(100.3f, 99.7f) == 0.0;
            std::exit(zero && noiseZero ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(NoiseTest, LatticeHoldsTheDrawsInMemoryOrder)
{
    reference::Lcg lcg(2000);
    const float first = reference::MapDraw(lcg.Next());
    const float second = reference::MapDraw(lcg.Next());
    const float third = reference::MapDraw(lcg.Next());
    // Three draws are gone already and this discards 253 more, so the next one is number 3 + 253 +
    // 1 = 257.
    for (int k = 3; k < 256; ++k)
        lcg.Next();
    const float draw257 = reference::MapDraw(lcg.Next());
    EXPECT_EQ(NoiseLattice[0][0], first);
    EXPECT_EQ(NoiseLattice[0][1], second);
    EXPECT_EQ(NoiseLattice[0][2], third);
    EXPECT_EQ(NoiseLattice[1][0], draw257) << "row 1 starts with the 257th draw";

    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 256; ++column)
            ASSERT_EQ(NoiseLattice[row][column], ReferenceTable[row][column])
                << "[" << row << "][" << column << "]";
    std::printf("lattice after seed 2000: [0][0]=%.9g [0][1]=%.9g [0][2]=%.9g [1][0]=%.9g\n",
                NoiseLattice[0][0], NoiseLattice[0][1], NoiseLattice[0][2], NoiseLattice[1][0]);
}

TEST(CosineInterpolateTest, EndsAndMiddleAreExact)
{
    const float pairs[][2] = {{0.3f, -0.7f}, {-1.0f, 1.0f}, {0.123456f, 0.987654f}, {5.0f, 5.0f}};
    for (const auto& p : pairs) {
        EXPECT_EQ(CosineInterpolate(p[0], p[1], 0.0f), double(p[0]));
        EXPECT_EQ(CosineInterpolate(p[0], p[1], 1.0f), double(p[1]));
        EXPECT_EQ(CosineInterpolate(p[0], p[1], 0.5f), (double(p[0]) + double(p[1])) / 2.0)
            << "the weight at 0.5 rounds to exactly 0.5";
    }
}

TEST(CosineInterpolateTest, MatchesThePlainComputation)
{
    for (float t : {0.1f, 0.25f, 0.3333f, 0.7f, 0.9f, 0.015625f, 0.984375f})
        EXPECT_EQ(CosineInterpolate(-0.4f, 0.8f, t), reference::Blend(-0.4f, 0.8f, t))
            << "t = " << t;
    // The weight rises monotonically from a towards b.
    EXPECT_LT(CosineInterpolate(0.0f, 1.0f, 0.2f), CosineInterpolate(0.0f, 1.0f, 0.3f));
}

TEST_F(NoiseTest, OnLatticePointsTheNoiseIsTheTableEntry)
{
    const int points[][2] = {{0, 0},   {1, 0},   {0, 1},      {3, 7},     {255, 255},
                             {256, 1}, {-1, -1}, {-255, 100}, {100, 100}, {1000, -200}};
    for (const auto& p : points) {
        // The y coordinate picks the row and x the column. Masking also folds negative values into
        // the table: -1 & 255 = 255 and -200 & 255 = 56, so (1000, -200) reads row 56, column 232.
        const double expected = NoiseLattice[p[1] & 255][p[0] & 255];
        EXPECT_EQ(LatticeNoise(float(p[0]), float(p[1])), expected)
            << "(" << p[0] << ", " << p[1] << ")";
    }
}

TEST_F(NoiseTest, TableWrapsAfterColumnAndRow255)
{
    const double columnWrap = LatticeNoise(255.5f, 0.0f);
    // The blend along x is rounded to float before the blend along y, hence the cast here. In the
    // row case below, x falls on a column, so the x blend returns a table entry unchanged, and the
    // final y blend stays in double.
    EXPECT_EQ(columnWrap, double(float((double(NoiseLattice[0][255]) + NoiseLattice[0][0]) / 2)))
        << "column 255 blends with column 0 at weight 0.5";
    const double rowWrap = LatticeNoise(0.0f, 255.5f);
    EXPECT_EQ(rowWrap, (double(NoiseLattice[255][0]) + double(NoiseLattice[0][0])) / 2)
        << "row 255 blends with row 0";

    // The fractions are multiples of 1/16, so adding 256 is exact in float and both calls see the
    // same position within a cell. With a value such as 0.3f the sum would lose low bits and the
    // results could differ.
    const float xs[] = {3.25f, 10.5f, 100.125f, -20.75f, 200.0625f};
    for (float x : xs) {
        EXPECT_EQ(LatticeNoise(x + 256.0f, 17.5f), LatticeNoise(x, 17.5f)) << "x period, x " << x;
        EXPECT_EQ(LatticeNoise(17.5f, x + 256.0f), LatticeNoise(17.5f, x)) << "y period, y " << x;
    }
}

TEST_F(NoiseTest, LatticeNoiseMatchesThePlainComputation)
{
    // 206000.5 is of the size the twelfth octave reaches near 100, where 100 * 2^11 = 204800;
    // (255.9, 255.9) wraps in both directions at once.
    const float points[][2] = {{0.3f, 0.7f},        {12.345f, 67.89f}, {-100.5f, -3.25f},
                               {255.9f, 255.9f},    {99.38f, 100.62f}, {206000.5f, 3200.25f},
                               {12400.77f, 800.1f}, {-255.5f, 0.001f}};
    for (const auto& p : points)
        EXPECT_EQ(LatticeNoise(p[0], p[1]), reference::Octave(ReferenceTable, p[0], p[1]))
            << "(" << p[0] << ", " << p[1] << ")";
}

TEST_F(NoiseTest, FractalNoiseAtTheOriginIsSixtyFiveSixtyFourthsOfTheFirstEntry)
{
    // All twelve octaves read entry [0][0]. Their amplitudes add up to 2 - 2^-11 = 4095/2048, and
    // dividing by 1.96875 = 63/32 gives 65/64. The tolerance covers the rounding of the float sum.
    EXPECT_NEAR(FractalNoise(0.0f, 0.0f), double(NoiseLattice[0][0]) * 65.0 / 64.0, 1e-6);
}

TEST_F(NoiseTest, FractalNoiseAtOneHundredSamplesOnlyLatticePoints)
{
    // Octave k looks at (100 * 2^k + 256) & 255 in both directions; from the seventh octave
    // on that is 0.
    float sum = 0.0f;
    float amplitude = 1.0f;
    for (int k = 0; k < 12; ++k) {
        // The indices run 100, 200, 144, 32, 64, 128 and then 0.
        const int index = (100 * (1 << k) + 256) & 255;
        // The sum is cut back to float after each octave, because the exact comparison below holds
        // only if the rounding happens at the same steps.
        sum = float(double(sum) + double(NoiseLattice[index][index]) * amplitude);
        amplitude *= 0.5f;
    }
    EXPECT_EQ(FractalNoise(100.0f, 100.0f), double(sum) / 1.96875);
}

TEST_F(NoiseTest, FractalNoiseMatchesThePlainComputation)
{
    const float points[][2] = {{99.38f, 99.38f},      {100.62f, 100.62f}, {100.0f, 99.9f},
                               {99.5123f, 100.4321f}, {0.5f, 0.25f},      {-37.1f, 12.9f}};
    for (const auto& p : points)
        EXPECT_EQ(FractalNoise(p[0], p[1]), reference::Fractal(ReferenceTable, p[0], p[1]))
            << "(" << p[0] << ", " << p[1] << ")";
}

TEST_F(NoiseTest, FractalNoiseStaysWithinSixtyFiveSixtyFourths)
{
    double lowest = 0.0, highest = 0.0;
    for (int a = 0; a < 120; ++a)
        for (int b = 0; b < 120; ++b) {
            const double n = FractalNoise(float(a) * 2.137f - 3.0f, float(b) * 1.913f + 0.5f);
            lowest = std::fmin(lowest, n);
            highest = std::fmax(highest, n);
        }
    const double bound = 65.0 / 64.0 + 1e-6;
    EXPECT_GE(lowest, -bound);
    EXPECT_LE(highest, bound);
    EXPECT_GT(highest - lowest, 0.5) << "the noise must actually vary";

    // A lattice whose entries are all 1 gives the bound itself.
    for (auto& row : NoiseLattice)
        for (float& v : row)
            v = 1.0f;
    // Blending equal values gives the same value at any position, so the point chosen does not
    // matter.
    EXPECT_NEAR(FractalNoise(12.3f, 45.6f), 65.0 / 64.0, 1e-6)
        << "an all-one lattice reaches 65/64: the sum is not clamped";
}
