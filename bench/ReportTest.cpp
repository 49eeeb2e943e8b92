// The tables bench.sh takes from the report code: the real demo's frames (median over the
// rounds, raised against default), furmicro's table from its JSON, and the splicing of blocks.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bench/Report.h"

namespace {

// Hand-made input goes through the report functions and the returned Markdown is checked as text,
// with no GL context, window or file involved. The two table tests look for whole rows, so column
// order, rounding and units are pinned along with the numbers, and a failed row prints the block.
// The splice test compares the complete result, because text outside the blocks must survive too.
TEST(DemoFramesBlock, MedianOverTheRoundsAndTheRatio)
{
    std::string lines = "# a comment line\n";
    const double wall[3][2] = {{30, 20}, {10, 25}, {23, 15}};  // default, raised per round
    // Both thread settings get the same times, so one row of each is enough to check the numbers
    // below.
    for (int round = 0; round < 3; ++round)
        for (const char* threads : {"default", "2"})
            for (int raised = 0; raised < 2; ++raised)
                lines += "round " + std::to_string(round + 1) + " threads " + threads +
                         " trim_threshold " + (raised ? "raised" : "default") +
                         " frames 100 wall_ms " + std::to_string(wall[round][raised]) +
                         " cpu_ms 40 minor_faults " + (raised ? "0.0" : "2000.0") + "\n";
    const std::string block = DemoFramesBlock(lines, "abc1234");
    // Means would give 21.0 and 20.0, a ratio of 0.95, and the median of the per-round ratios
    // would be 0.67, so neither passes for the ratio of medians.
    EXPECT_NE(block.find("commit `abc1234`"), std::string::npos) << block;
    // Medians (not means): default 23 of 30, 10, 23; raised 20 of 20, 25, 15; raised / default
    // 0.87 by the wall clock, 1.00 by the CPU.
    EXPECT_NE(block.find("| default | glibc default | 23.0 | 40.0 | 2000 | | |"), std::string::npos)
        << block;
    EXPECT_NE(block.find("| 2 | the demo: 256 MiB | 20.0 | 40.0 | 0 | 0.87 | 1.00 |"),
              std::string::npos)
        << block;
    // Searching backwards from position 0 can match only at the very start, so nothing may precede
    // the opening line.
    EXPECT_EQ(block.rfind("<!-- furbench:demo:trim -->\n", 0), 0u);
    EXPECT_NE(block.find("<!-- end furbench:demo:trim -->\n"), std::string::npos);
}

TEST(MicroBlock, OneRowPerBenchmarkInItsUnit)
{
    // The JSON library turns a braced list of string-first pairs into an object; the outer list
    // holds two such objects and so stays an array.
    const nlohmann::json micro = {{"benchmarks",
                                   {{{"name", "BM_FractalNoise"},
                                     {"real_time", 293.4},
                                     {"cpu_time", 292.6},
                                     {"time_unit", "ns"}},
                                    {{"name", "BM_TerrainMesh/30"},
                                     {"real_time", 35.94},
                                     {"cpu_time", 3.591},
                                     {"time_unit", "us"}}}}};
    const std::string block = MicroBlock(micro, "abc1234");
    // Three significant digits are expected: 293.4 and 292.6 both become 293, and 3.591 becomes
    // 3.59.
    EXPECT_NE(block.find("| `BM_FractalNoise` | 293 ns | 293 ns |"), std::string::npos) << block;
    EXPECT_NE(block.find("| `BM_TerrainMesh/30` | 35.9 us | 3.59 us |"), std::string::npos)
        << block;
    EXPECT_NE(block.find("commit `abc1234`"), std::string::npos) << block;
}

TEST(SpliceBlocks, ReplacesTheBlocksOfTheSameNameOnly)
{
    const std::string target =
        "# Title\n"
        "<!-- furbench:main:headline -->\nold headline\n"
        "<!-- end furbench:main:headline -->\n"
        "between\n"
        "<!-- furbench:main:overlay -->\nold overlay\n"
        "<!-- end furbench:main:overlay -->\n"
        "after\n";
    // The new headline is longer than the old one, and the second block has no counterpart in the
    // target, so it must be dropped and not appended.
    const std::string blocks =
        "<!-- furbench:main:headline -->\nnew headline\nsecond line\n"
        "<!-- end furbench:main:headline -->\n\n"
        "<!-- furbench:main:fits -->\nnot in the target\n"
        "<!-- end furbench:main:fits -->\n";
    EXPECT_EQ(SpliceBlocks(target, blocks),
              "# Title\n"
              "<!-- furbench:main:headline -->\nnew headline\nsecond line\n"
              "<!-- end furbench:main:headline -->\n"
              "between\n"
              "<!-- furbench:main:overlay -->\nold overlay\n"
              "<!-- end furbench:main:overlay -->\n"
              "after\n");
}

}  // namespace
