// Stories of large vertex programs: the terrain's program grown by statements that change
// nothing drawn. What the driver takes within the limits it reports is drawn; a program past
// them is refused before the driver sees it, with one line that names the limit and the count,
// and the terrain is then not drawn.

// GCC 12 with the sanitizers takes a std::function inside <regex> for uninitialised
// (-Wmaybe-uninitialized): a false alarm of the compiler, silenced for this file alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include "tests/e2e/DemoSession.h"

namespace {

struct ProgramSizeCase {
    const char* name;
    int count;
    std::string (*statement)(int);
    bool drawn;
    const char* refusal;  // what standard error says of a refused program, after the count
};

std::ostream& operator<<(std::ostream& out, const ProgramSizeCase& c) { return out << c.name; }

std::string DistinctScalars(int i)
{
    return "ADD spare, vertex.position, " + std::to_string(i) + ".25;\n";
}
std::string DistinctVectors(int i)
{
    return "ADD spare, vertex.position, {" + std::to_string(i) + ".25, 0, 0, 1};\n";
}
std::string RepeatedVectors(int) { return "ADD spare, vertex.position, {1, 2, 3, 4};\n"; }
std::string Instructions(int) { return "ADD spare, spare, spare;\n"; }

// The terrain program of the build's run folder with a spare temporary and `count` statements
// before its END.
bool GrowTerrainProgram(const std::string& folder, int count, std::string (*statement)(int))
{
    std::ifstream in(DemoRunDir() + "/p2.vsh", std::ios::binary);
    std::stringstream original;
    original << in.rdbuf();
    std::string text = original.str();
    const std::size_t header = text.find('\n');
    const std::size_t end = text.rfind("END");
    if (header == std::string::npos || end == std::string::npos)
        return false;
    std::string grown = text.substr(0, header + 1) + "TEMP spare;\nMOV spare, vertex.position;\n" +
                        text.substr(header + 1, end - header - 1);
    for (int i = 0; i < count; ++i)
        grown += statement(i);
    grown += text.substr(end);
    std::ofstream out(folder + "/p2.vsh", std::ios::binary | std::ios::trunc);
    out << grown;
    return bool(out);
}

}  // namespace

class ProgramSize : public DemoTest, public ::testing::WithParamInterface<ProgramSizeCase> {};

TEST_P(ProgramSize, WhatTheDriverTakesIsDrawnAndARefusalNamesTheLimit)
{
    const ProgramSizeCase& c = GetParam();
    const std::string folder = temp->File("run");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(MakeRunFolder(folder, {"p2.vsh"}));
    ASSERT_TRUE(GrowTerrainProgram(folder, c.count, c.statement));
    DemoOptions options;
    options.runDir = folder;
    options.args = {"--size", "480x360"};
    StartDemo(options);
    ASSERT_FALSE(WaitForFirstFrame().Empty()) << demo->StandardError();
    const Picture picture = Steady();
    const std::vector<std::string> lines = Overlay(picture, 2);
    const double fur = ClassFraction(picture, Scene(picture), PixelClass::Fur);
    if (c.drawn) {
        EXPECT_EQ(lines[1], "compilation result: , pos: -1, ()") << "the driver took it";
        EXPECT_GT(fur, 0.5) << "the terrain is drawn";
        EXPECT_EQ(demo->StandardError(), "");
    } else {
        EXPECT_EQ(lines[1].compare(0, 42, "compilation result: refused before compili"), 0)
            << lines[1];
        EXPECT_LT(fur, 0.05) << "the terrain is not drawn";
        // One line: the file, the count (the added vectors and the program's own slots), the
        // limit the driver reports, and what the demo does without the program.
        const std::regex line(
            std::string("furdemo: .*p2\\.vsh: refused before compiling: ([0-9]+) ") + c.refusal +
            " \\(([0-9]+)\\); the terrain is not drawn.*\n");
        std::smatch match;
        const std::string err = demo->StandardError();
        ASSERT_TRUE(std::regex_match(err, match, line)) << err;
        EXPECT_GT(std::stoll(match[1]), c.count) << err;
        EXPECT_GT(std::stoll(match[1]), std::stoll(match[2])) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    TerrainProgram, ProgramSize,
    ::testing::Values(
        // Scalars share the driver's slots four to one: 750 slots.
        ProgramSizeCase{"ThreeThousandScalars", 3000, DistinctScalars, true, ""},
        // One literal, stored once.
        ProgramSizeCase{"ThreeThousandRepeatedVectors", 3000, RepeatedVectors, true, ""},
        ProgramSizeCase{"TwentyThousandInstructions", 20000, Instructions, true, ""},
        ProgramSizeCase{"TwoThousandFiftyVectors", 2050, DistinctVectors, false,
                        "parameter slots, more than GL_MAX_PROGRAM_PARAMETERS_ARB"}),
    [](const ::testing::TestParamInfo<ProgramSizeCase>& info) {
        return std::string(info.param.name);
    });
