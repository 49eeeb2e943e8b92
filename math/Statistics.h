// Summaries of samples: the median and nearest-rank percentiles, and the text of a figure, for
// the benchmark's tables and the demo's report of a run.
#pragma once

#include <string>
#include <vector>

// The p-th percentile (0 < p <= 100) by nearest rank: the smallest sample with at least p
// percent of the samples at or below it. 0 for no samples.
double Percentile(std::vector<double> samples, double p);
// The middle sample, or the mean of the two middle ones for an even count. 0 for no samples.
double Median(std::vector<double> samples);

// A figure with the given number of decimals ("%.*f"), or "-" when it is not a number (no
// samples, no time).
std::string FixedFigure(double value, int decimals);
