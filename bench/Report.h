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

// ---- The blocks scripts/bench.sh writes from the other measurements --------------------------

// The furmicro table from Google Benchmark's JSON output: a row per benchmark, wall and CPU time
// in its own unit.
std::string MicroBlock(const nlohmann::json& micro, const std::string& commit);

// The real demo's frames with the raised malloc trim threshold against glibc's default, from
// lines "round R threads T trim_threshold default|raised frames F wall_ms W cpu_ms C
// minor_faults P" (other lines are ignored): per configuration the median over the rounds.
std::string DemoFramesBlock(const std::string& lines, const std::string& commit);

// `target` with every "<!-- furbench:TAG:NAME -->" ... "<!-- end furbench:... -->" block that
// `blocks` holds put in place of the block with the same opening line; the rest unchanged.
std::string SpliceBlocks(const std::string& target, const std::string& blocks);
