// Summaries of timing samples for the benchmark: median and nearest-rank percentiles (shared
// with the demo's report) and the least-squares line through (shell count, frame time) points.
#pragma once

#include <vector>

#include "math/Statistics.h"

struct LinearFit {
    double slope;      // y per unit of x
    double intercept;  // y at x = 0
    double r2;         // coefficient of determination; 1 when every y is equal
    bool valid;        // false with fewer than two distinct x values
};

LinearFit FitLine(const std::vector<double>& x, const std::vector<double>& y);
