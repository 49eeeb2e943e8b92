// What a run of furbench reports: the Markdown it prints (with the blocks bench/README.md embeds),
// every sample and figure as JSON, and the frame times per shell count for the plot.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "bench/BenchTypes.h"
#include "bench/Options.h"

// The whole report in Markdown, the embeddable blocks included verbatim.
std::string MarkdownReport(const Options& o, const RunData& data);

// Only the blocks bench/README.md embeds, each between "<!-- furbench:TAG:NAME -->" and
// "<!-- end furbench:TAG:NAME -->" lines; scripts/bench.sh --publish splices them in.
std::string MarkdownBlocks(const Options& o, const RunData& data);

nlohmann::json JsonReport(const Options& o, const RunData& data);

// One block per size and model (two blank lines apart, a "# panel MODEL SIZE" comment
// first): the shell count, then the median wall time of whole frames of each workload.
std::string PlotData(const Options& o, const RunData& data);
