// The frames furbench times: the scene's own, the GLSL peers', the two fills', the floors';
// how a group of them takes turns, timed by wall clock and process CPU time; and the coverage
// check of each peer's picture against ours.
#pragma once

#include "bench/BenchTypes.h"
#include "bench/Options.h"

// Set when the window is asked to close (or SIGINT and SIGTERM arrive through SDL).
extern bool BenchInterrupted;

// Reports one step of the run: `done` of `total` workloads are measured.
using ProgressFn = void (*)(int done, int total, const std::string& what);

// How many workload passes a run of these options makes (for the progress line).
int WorkloadCount(const Options& o);

// Runs every workload of the options at one size whose window, context, scene and peers are
// set up; the results go into `data`.
void RunSize(const Options& o, const Size& size, int& done, int total, ProgressFn progress,
             RunData& data);
