// Median and nearest-rank percentiles of a copy of the samples, sorted, and a figure's text.
#include "math/Statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

double Percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const double rank = std::ceil(p / 100.0 * double(samples.size()));
    // Five samples at p = 50 give rank 3, so index 2; the bounds keep a rank below 1 or past the
    // count inside the array.
    const std::size_t index = rank < 1.0 ? 0 : std::min(samples.size() - 1, std::size_t(rank) - 1);
    return samples[index];
}

double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    // Four samples average indexes 1 and 2; five take index 2.
    return n % 2 == 1 ? samples[n / 2] : 0.5 * (samples[n / 2 - 1] + samples[n / 2]);
}

std::string FixedFigure(double value, int decimals)
{
    // Infinities give "-" as well as NaN.
    if (!std::isfinite(value))
        return "-";
    char text[64];
    // A huge value's text is cut at 63 characters.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}
