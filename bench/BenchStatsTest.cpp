// Tests of the benchmark's summaries: nearest-rank percentiles, the median and the
// least-squares line, against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bench/BenchStats.h"

namespace {

TEST(BenchStats, PercentileByNearestRank)
{
    const std::vector<double> twenty = [] {
        std::vector<double> v;
        for (int i = 20; i >= 1; --i)
            v.push_back(i);  // unsorted on purpose
        return v;
    }();
    struct Case {
        std::vector<double> samples;
        double p;
        double expected;
    } cases[] = {
        {twenty, 95, 19},  // rank ceil(19) = 19
        {twenty, 100, 20}, {twenty, 50, 10},   {twenty, 1, 1},
        {{7}, 95, 7},      {{3, 1, 2}, 95, 3},  // rank ceil(2.85) = 3
        {{}, 95, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Percentile(c.samples, c.p), c.expected)
            << "p" << c.p << " of " << c.samples.size() << " samples";
}

TEST(BenchStats, MedianOfOddAndEvenCounts)
{
    EXPECT_EQ(Median({5, 1, 3}), 3);
    EXPECT_EQ(Median({4, 1, 3, 2}), 2.5) << "even count: mean of the two middle samples";
    EXPECT_EQ(Median({}), 0);
}

TEST(BenchStats, FitOfAnExactLine)
{
    const std::vector<double> x = {1, 2, 4, 8, 16, 30, 64, 128, 256};
    std::vector<double> y;
    for (double v : x)
        y.push_back(0.25 * v + 1.5);
    const LinearFit fit = FitLine(x, y);
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.slope, 0.25, 1e-12);
    EXPECT_NEAR(fit.intercept, 1.5, 1e-12);
    EXPECT_NEAR(fit.r2, 1.0, 1e-12);
}

TEST(BenchStats, FitOfScatteredPoints)
{
    // y = x plus alternating +-1: slope and intercept from the normal equations by hand.
    const std::vector<double> x = {0, 1, 2, 3};
    const std::vector<double> y = {1, 0, 3, 2};
    const LinearFit fit = FitLine(x, y);
    ASSERT_TRUE(fit.valid);
    // mean x 1.5, mean y 1.5, sxx 5, sxy 3, syy 5.
    EXPECT_NEAR(fit.slope, 0.6, 1e-12);
    EXPECT_NEAR(fit.intercept, 0.6, 1e-12);
    EXPECT_NEAR(fit.r2, 9.0 / 25.0, 1e-12);
}

TEST(BenchStats, FitNeedsTwoDistinctX)
{
    EXPECT_FALSE(FitLine({3}, {1}).valid);
    EXPECT_FALSE(FitLine({2, 2, 2}, {1, 2, 3}).valid) << "all x equal: no slope";
    const LinearFit flat = FitLine({1, 2, 3}, {4, 4, 4});
    ASSERT_TRUE(flat.valid);
    EXPECT_EQ(flat.slope, 0);
    EXPECT_EQ(flat.r2, 1) << "a flat set is explained fully by the flat line";
}

}  // namespace
