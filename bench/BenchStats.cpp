// Median, nearest-rank percentiles and the least-squares line used by the benchmark's report.
#include "bench/BenchStats.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

double Percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const double rank = std::ceil(p / 100.0 * double(samples.size()));
    const std::size_t index = rank < 1.0 ? 0 : std::min(samples.size() - 1, std::size_t(rank) - 1);
    return samples[index];
}

// The middle sample, or the mean of the two middle ones for an even count.
double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 == 1 ? samples[n / 2] : 0.5 * (samples[n / 2 - 1] + samples[n / 2]);
}

LinearFit FitLine(const std::vector<double>& x, const std::vector<double>& y)
{
    LinearFit fit = {0.0, 0.0, 0.0, false};
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 2)
        return fit;
    double mx = 0.0, my = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= double(n);
    my /= double(n);
    double sxx = 0.0, sxy = 0.0, syy = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
        syy += (y[i] - my) * (y[i] - my);
    }
    if (sxx <= 0.0)
        return fit;
    fit.slope = sxy / sxx;
    fit.intercept = my - fit.slope * mx;
    // A flat set of y values is explained perfectly by the flat line.
    fit.r2 = syy > 0.0 ? (sxy * sxy) / (sxx * syy) : 1.0;
    fit.valid = true;
    return fit;
}
