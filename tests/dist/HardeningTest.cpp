// The protections of the demo's own executable as the build made it, read from the file with
// readelf: a position-independent executable, read-only relocations bound at start, the stack
// protector and, in an optimised build without the sanitizers, the checked libc calls.
#include <string>

#include <gtest/gtest.h>

#include "tests/dist/DistFiles.h"
#include "tests/support/TestFiles.h"

namespace {

std::string Output(const std::string& command)
{
    std::string output;
    RunCommand(SystemTool(command) + " 2>&1", &output);
    return output;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

const std::string Program = "'" + DemoRunDir() + "/furdemo'";

}  // namespace

TEST(Hardening, TheProgramIsPositionIndependentWithReadOnlyRelocationsBoundAtStart)
{
    const std::string header = Output("readelf --file-header " + Program);
    EXPECT_TRUE(Contains(header, "DYN (Position-Independent Executable file)")) << header;
    const std::string segments = Output("readelf --program-headers --wide " + Program);
    EXPECT_TRUE(Contains(segments, "GNU_RELRO")) << segments;
    const std::string dynamic = Output("readelf --dynamic " + Program);
    EXPECT_TRUE(Contains(dynamic, "(BIND_NOW)") || Contains(dynamic, "Flags: NOW"))
        << "bound at start:\n"
        << dynamic;
    EXPECT_TRUE(Contains(dynamic, "PIE")) << dynamic;
}

TEST(Hardening, TheProgramCallsTheStackProtectorAndTheCheckedFunctions)
{
    const std::string symbols = Output("readelf --dyn-syms --wide " + Program);
    EXPECT_TRUE(Contains(symbols, " __stack_chk_fail")) << symbols;
    if (FUR_FORTIFIED) {
        EXPECT_TRUE(Contains(symbols, "_chk@")) << "no checked libc call:\n" << symbols;
    }
}
