// The least-squares line used by the benchmark's report.
#include "bench/BenchStats.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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
