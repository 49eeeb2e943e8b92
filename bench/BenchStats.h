// Summaries of timing samples for the benchmark: median, nearest-rank percentiles and the
// least-squares line through (shell count, frame time) points.
#pragma once

#include <vector>

// The p-th percentile (0 < p <= 100) by nearest rank: the smallest sample with at least p
// percent of the samples at or below it. 0 for no samples.
double Percentile(std::vector<double> samples, double p);
double Median(std::vector<double> samples);

struct LinearFit {
    double slope;      // y per unit of x
    double intercept;  // y at x = 0
    double r2;         // coefficient of determination; 1 when every y is equal
    bool valid;        // false with fewer than two distinct x values
};

LinearFit FitLine(const std::vector<double>& x, const std::vector<double>& y);
