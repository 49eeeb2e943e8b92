// The vertex program loader: how a file becomes the program text, the excerpt around an
// error position, the program resource scan, and compilation on the real driver with its
// overlay line.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <cstdio>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "glext/Extensions.h"
#include "overlay/Overlay.h"
#include "scene/ProgramResources.h"
#include "scene/VertexProgram.h"
#include "tests/support/GlObjects.h"
#include "tests/support/GlTestContext.h"

namespace {

// These tests follow a vertex program from file bytes to the driver: the line-end rules, the count
// of parameter slots and instructions, the refusal of texts over a limit, the excerpt around an
// error and the log line of a compilation. Reading, counting and excerpts are tested without an
// OpenGL context. Compilation runs in a fixture with a context, or in a forked child where the
// driver's compiler may crash. The statement generators build texts of a known size for the
// refusal, child-process and fixture tests alike. The log lines are global, so a test clears them
// before a load whose lines it counts.
const char* const ValidProgram =
    "!!ARBvp1.0\n"
    "MOV result.position, vertex.position;\n"
    "MOV result.color, vertex.color;\n"
    "END\n";

// The loader's rule written the plain way, one std::getline per line until the stream
// reports its end: every line followed by one line feed, a carriage return before a line
// feed dropped.
std::string LineByLine(const std::string& content)
{
    // For "a\nb\n" the loop reads "a", "b" and then an empty line at the end of the stream, which
    // gives "a\nb\n\n". An empty content passes through once and gives "\n".
    std::istringstream in(content);
    std::string text, line;
    while (!in.eof()) {
        // A read that fails with the end reached still yields the last, empty line. Any other
        // failure never sets the end flag, so without this break the loop would not stop.
        if (!std::getline(in, line) && !in.eof())
            break;
        // At the end of the stream no line feed followed the line, so its carriage return stays:
        // "a\r" becomes "a\r\n".
        if (!in.eof() && !line.empty() && line.back() == '\r')
            line.pop_back();
        text += line;
        text += '\n';
    }
    return text;
}

// The size is passed explicitly because a string built from a bare pointer would stop at the first
// zero byte.
std::string Bytes(const char* data, std::size_t size) { return std::string(data, size); }

// ---- Reading the file ------------------------------------------------------------------

struct TextCase {
    const char* what;
    // Written in binary form, so the carriage returns and zero bytes here are the file's own
    // bytes.
    std::string content;
    std::string expected;
};

TEST(ReadProgramText, TextRules)
{
    // The expected texts are spelled out by hand, so a mistake made alike by the loader and by
    // LineByLine would still show.
    const std::vector<TextCase> cases = {
        {"final line feed adds an empty last line", "a\nb\n", "a\nb\n\n"},
        {"missing final line feed gets one", "a\nb", "a\nb\n"},
        {"carriage returns before line feeds dropped", "a\r\nb\r\n", "a\nb\n\n"},
        {"CRLF without a final line feed", "a\r\nb", "a\nb\n"},
        {"lone carriage return kept", "a\rb\n", "a\rb\n\n"},
        {"carriage return at the very end kept", "a\r", "a\r\n"},
        {"only the carriage return next to the line feed goes", "a\r\r\n", "a\r\n\n"},
        {"empty file is one line feed", "", "\n"},
        {"single line feed", "\n", "\n\n"},
        {"empty lines kept", "\n\n\n", "\n\n\n\n"},
        {"zero byte kept inside the text", Bytes("a\0b\n", 4), Bytes("a\0b\n\n", 5)},
    };
    TempDir dir;
    for (const TextCase& c : cases) {
        dir.Write("program.vsh", c.content);
        // The old content must be replaced; a loader that appended would leave "stale" in front.
        std::string text = "stale";
        ASSERT_TRUE(ReadProgramText(dir.File("program.vsh"), text)) << c.what;
        EXPECT_EQ(text, c.expected) << c.what;
        EXPECT_EQ(text, LineByLine(c.content)) << c.what << ": differs from a getline loop";
    }
}

// Compares the loader with LineByLine on hostile input, then checks the size and the carriage
// returns by a count that uses neither of them.
TEST(ReadProgramText, BinaryContentMatchesLineByLineReading)
{
    // Pseudo-random bytes rich in carriage returns, line feeds and zeros, longer than one
    // read block, with a CRLF pair straddling the 64 KiB block boundary.
    std::uint32_t state = 12345;
    std::string content;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned arithmetic wraps, so the sequence is the same in each run. The byte is taken
        // from the top of the state because the low bits of such a generator repeat after short
        // periods.
        state = state * 1664525u + 1013904223u;
        unsigned byte = state >> 24;
        // Of the 256 byte values, 32 become a carriage return, 32 a line feed and 16 a zero.
        // Values from 80 up stay as they are, so none of them adds a further line end.
        content.push_back(byte < 32 ? '\r' : byte < 64 ? '\n' : byte < 80 ? '\0' : char(byte));
    }
    // Index 65535 is the last byte of the first 64 KiB and 65536 the first of the next, so the
    // pair can only be recognised by carrying state from one block to the other.
    content[65535] = '\r';
    content[65536] = '\n';

    TempDir dir;
    dir.Write("garbage.vsh", content);
    std::string text;
    ASSERT_TRUE(ReadProgramText(dir.File("garbage.vsh"), text));
    EXPECT_EQ(text, LineByLine(content));
    // Only a carriage return directly before a line feed makes a pair: "\r\r\n" holds two returns
    // and one pair, and one return survives.
    std::size_t pairs = 0, returns = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        returns += content[i] == '\r';
        pairs += content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n';
    }
    EXPECT_EQ(text.size(), content.size() - pairs + 1)
        << "each CRLF pair loses its carriage return";
    EXPECT_EQ(std::size_t(std::count(text.begin(), text.end(), '\r')), returns - pairs);
}

TEST(ReadProgramText, FiftyMegabyteFile)
{
    const std::string line = "# a comment line of forty bytes.....\r\n";
    // The division rounds down, so the added line lifts the total just over 50 MiB: 1379706 lines
    // of 38 bytes are 52428828 bytes, still below the 67108864 the loader accepts.
    const std::size_t lines = 50u * 1024 * 1024 / line.size() + 1;
    std::string content;
    content.reserve(lines * line.size());
    for (std::size_t i = 0; i < lines; ++i)
        content += line;

    TempDir dir;
    dir.Write("big.vsh", content);
    std::string text;
    ASSERT_TRUE(ReadProgramText(dir.File("big.vsh"), text));
    ASSERT_EQ(text.size(), lines * (line.size() - 1) + 1)
        << "one byte fewer per line, one extra line feed";
    EXPECT_EQ(text.substr(0, line.size() - 1), "# a comment line of forty bytes.....\n");
    // The first line feed ends the last comment line; the second belongs to the empty line after
    // it.
    EXPECT_EQ(text.substr(text.size() - 3), ".\n\n");
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(ReadProgramText, FilesThatCannotBeOpened)
{
    TempDir dir;
    // A directory fails differently from a missing file: on Linux opening it read-only succeeds
    // and only reading it fails, so a check of the open alone would let it through.
    mkdir(dir.File("folder.vsh").c_str(), 0755);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"missing file", dir.File("missing.vsh")},
        {"directory", dir.File("folder.vsh")},
        {"empty name", ""},
    };
    for (const auto& c : cases) {
        std::string text = "stale";
        EXPECT_FALSE(ReadProgramText(c.second, text)) << c.first;
        EXPECT_TRUE(text.empty()) << c.first;
        // No context exists in this test: a loader that touched OpenGL here would crash.
        EXPECT_EQ(LoadVertexProgram(c.second), 0u) << c.first;
    }
}

TEST(ReadProgramText, UnreadableFile)
{
    // Root may read a file of mode 0, so the refusal expected below would not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    TempDir dir;
    dir.Write("locked.vsh", ValidProgram);
    chmod(dir.File("locked.vsh").c_str(), 0);
    std::string text;
    EXPECT_FALSE(ReadProgramText(dir.File("locked.vsh"), text));
    EXPECT_EQ(LoadVertexProgram(dir.File("locked.vsh")), 0u);
}

// Checks that a file is judged by its kind and size before its content is read, and that the
// reason is handed back in words.
TEST(ReadProgramText, SpecialAndOversizedFilesAreRefusedAtOnce)
{
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("pipe.vsh").c_str(), 0644), 0);
    // The refusal names a character device, so the link is followed and its target is what gets
    // judged.
    ASSERT_EQ(symlink("/dev/zero", dir.File("zero.vsh").c_str()), 0);
    dir.Write("sparse.vsh", "");
    // Extending a file by truncate leaves a hole, so a gigabyte in size takes next to no disk
    // space and no time to write.
    ASSERT_EQ(truncate(dir.File("sparse.vsh").c_str(), off_t(1) << 30), 0);
    dir.Write("over.vsh", "");
    // One byte over the limit; together with the test of a file exactly at the limit this pins the
    // comparison.
    ASSERT_EQ(truncate(dir.File("over.vsh").c_str(), off_t(ProgramFileMaxBytes + 1)), 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pipe.vsh", "refused: not a regular file but a FIFO"},
        {"zero.vsh", "refused: not a regular file but a character device"},
        {"sparse.vsh", "refused: 1073741824 bytes, more than the 67108864 accepted"},
        {"over.vsh", "refused: 67108865 bytes, more than the 67108864 accepted"},
    };
    for (const auto& c : cases) {
        // A FIFO without a writer would block an ordinary open; /dev/zero never ends.
        std::string text = "stale", problem;
        EXPECT_FALSE(ReadProgramText(dir.File(c.first), text, problem)) << c.first;
        EXPECT_TRUE(text.empty()) << c.first;
        EXPECT_EQ(problem, c.second) << c.first;
        EXPECT_EQ(LoadVertexProgram(dir.File(c.first)), 0u) << c.first;
    }
}

TEST(ReadProgramText, AFileAtTheSizeLimitIsRead)
{
    TempDir dir;
    dir.Write("limit.vsh", "");
    // The hole reads as zero bytes with no line feed among them. The text is therefore one long
    // line plus the line feed added, which also shows that zero bytes do not end the reading.
    ASSERT_EQ(truncate(dir.File("limit.vsh").c_str(), off_t(ProgramFileMaxBytes)), 0);
    std::string text, problem;
    ASSERT_TRUE(ReadProgramText(dir.File("limit.vsh"), text, problem)) << problem;
    EXPECT_EQ(text.size(), ProgramFileMaxBytes + 1) << "the whole file and one line feed";
}

// ---- What a text asks of the compiler ------------------------------------------------

struct CountCase {
    const char* what;
    std::string text;
    // Slots of four components. Declared bindings, state used directly in an instruction and
    // inline constants all add to this number.
    long long parameters;
    long long instructions;
};

// The rules for what takes a slot are fixed here by small texts. The count may come out higher
// than a compiler's own, since a declaration that no instruction uses is counted too.
TEST(CountProgramResources, CountsSlotsAndInstructionsFromAbove)
{
    const std::string head = "!!ARBvp1.0\nTEMP r;\nADDRESS a0;\n";
    // Worked cases: the mixed array takes 1 + 1 + 10 = 12 slots, as a scalar that is an array
    // element fills a whole slot. Five different inline scalars take two, at four to a slot.
    // Literals are compared by value, so 0.5 and .5 are one. A minus before the braces negates the
    // operand and shares the slot of {1, 2, 3, 4}, while {-1, 2, 3, 4} is a new literal: two slots
    // for three instructions.
    const std::vector<CountCase> cases = {
        {"no parameters", ValidProgram, 0, 2},
        {"a matrix binding covers 4 rows", head + "PARAM m[4] = { state.matrix.mvp };\nEND\n", 4,
         0},
        {"named rows", head + "PARAM m[2] = { state.matrix.projection.row[1..2] };\nEND\n", 2, 0},
        {"one row in an instruction", head + "DP4 r.x, state.matrix.mvp.row[2], r;\nEND\n", 1, 1},
        {"a transposed matrix",
         head + "PARAM t[4] = { state.matrix.modelview[1].transpose };\nEND\n", 4, 0},
        {"a constant vector", head + "PARAM c = {1, 2, 3, 4};\nEND\n", 1, 0},
        {"a scalar constant", head + "PARAM c = 0.5;\nEND\n", 1, 0},
        {"inline constants: a vector a slot, scalars four to one",
         head + "MAD r, r, 2.5, {1, 2, 3, 4};\nADD r, r, -1e-3;\nEND\n", 2, 2},
        {"five scalars take two slots",
         head + "ADD r, r, 1;\nADD r, r, 2;\nADD r, r, 3;\nADD r, r, 4;\nADD r, r, -1;\nEND\n", 2,
         5},
        {"a literal written again is stored once",
         head + "ADD r, r, {1, 2, 3, 4};\nMUL r, r, { 1.0, 2, 3e0, 4 };\nADD r, r, 0.5;\n"
                "SUB r, r, .5;\nEND\n",
         2, 4},
        {"a sign makes another literal",
         head + "ADD r, r, {1, 2, 3, 4};\nADD r, r, -{1, 2, 3, 4};\n"
                "ADD r, r, {-1, 2, 3, 4};\nEND\n",
         2, 3},
        {"an array of mixed elements",
         head + "PARAM a[12] = { {1,2,3,4}, 5, program.env[0..9] };\nEND\n", 12, 0},
        {"an env range in an instruction", head + "ADD r, r, program.local[7];\nEND\n", 1, 1},
        {"other state", head + "PARAM l = state.light[0].position;\nMOV r, state.fog.color;\nEND\n",
         2, 1},
        {"indices are not constants",
         head + "ARL a0.x, r.x;\nMOV r, vertex.attrib[3];\nMOV result.texcoord[1], r;\nEND\n", 0,
         3},
        {"declarations are not instructions",
         head + "ATTRIB p = vertex.position;\nOUTPUT o = result.color;\nALIAS q = r;\n"
                "OPTION ARB_position_invariant;\nEND\n",
         0, 0},
        {"comments count nothing", head + "# PARAM c = {1,2,3,4}; ADD r, r, 1;\nEND\n", 0, 0},
        {"nothing after END", head + "END\nPARAM c = {1,2,3,4};\nADD r, r, 1;\n", 0, 0},
        {"an unused declaration still counts", head + "PARAM c = program.env[3];\nEND\n", 1, 0},
    };
    for (const CountCase& c : cases) {
        const ProgramResources counted = CountProgramResources(c.text);
        EXPECT_EQ(counted.parameters, c.parameters) << c.what;
        EXPECT_EQ(counted.instructions, c.instructions) << c.what;
    }
}

// Every driver of the extension runs programs of 128 instructions and 96 parameters; ours stay
// within those least limits, far below what the driver here takes.
TEST(CountProgramResources, OurProgramsAreFarBelowTheLimits)
{
    ASSERT_FALSE(DemoRunDir().empty()) << "FUR_RUN_DIR names the demo's folder";
    for (const char* name : {"p1.vsh", "p2.vsh"}) {
        std::string text;
        ASSERT_TRUE(ReadProgramText(DemoRunDir() + "/" + name, text)) << name;
        const ProgramResources counted = CountProgramResources(text);
        // A lower bound as well, since a scan that recognised nothing would pass the upper bounds
        // with zero.
        EXPECT_GT(counted.instructions, 5) << name;
        EXPECT_LT(counted.parameters, 32) << name;
        EXPECT_LT(counted.instructions, 128) << name;
    }
}

// A program of `count` statements made by `statement(i)`, valid apart from its size.
std::string GeneratedProgram(int count, const std::function<std::string(int)>& statement)
{
    // The header line, the declaration and the first MOV make three lines before the generated
    // statements. This MOV and the closing one add two instructions to what the statements hold.
    std::string text = "!!ARBvp1.0\nTEMP r;\nMOV r, vertex.position;\n";
    for (int i = 0; i < count; ++i)
        text += statement(i);
    return text + "MOV result.position, r;\nEND\n";
}

// One slot and one instruction for each i. The name is new each time while the env index wraps at
// 96, so it is the declarations that are counted and not the different registers behind them.
std::string UsedBindings(int i)
{
    return "PARAM p" + std::to_string(i) + " = program.env[" + std::to_string(i % 96) +
           "];\nADD r, r, p" + std::to_string(i) + ";\n";
}
// The running number makes each vector a different literal; equal ones would share a slot and the
// count would stay at one.
std::string InlineVectors(int i) { return "ADD r, r, {" + std::to_string(i) + ".25, 1, 2, 3};\n"; }
// Different scalars are packed four to a slot, so 8192 of these statements fill 2048 slots.
std::string InlineScalars(int i) { return "ADD r, r, " + std::to_string(i) + ".25;\n"; }
// The two remainders give only eight different rows, repeated over and over. Each reference still
// counts as a slot of its own, which is why 5000 of them are refused under a limit of 2048.
std::string StateReferences(int i)
{
    return "DP4 r.x, state.matrix.program[" + std::to_string(i % 8) + "].row[" +
           std::to_string(i % 4) + "], r;\n";
}
// Uses no parameters, so only the instruction limit can refuse a text made of these.
std::string Instructions(int) { return "ADD r, r, r;\n"; }

TEST(ProgramTextRefusal, StopsAtTheStatementThatPassesALimit)
{
    // Parameters first, then instructions.
    const ProgramLimits limits = {2048, 16384};
    // Starts at a value that is neither -1, the answer for an accepted text, nor a byte offset, so
    // a position left unset is noticed.
    int position = -2;
    // 2 instructions around the generated ones.
    EXPECT_EQ(ProgramTextRefusal(GeneratedProgram(2048, UsedBindings), limits, position), "");
    // With the two surrounding instructions this is exactly 16384: a text that reaches a limit is
    // accepted, and only one that exceeds it is refused.
    EXPECT_EQ(ProgramTextRefusal(GeneratedProgram(16382, Instructions), limits, position), "");
    EXPECT_EQ(ProgramTextRefusal(ValidProgram, limits, position), "");
    EXPECT_EQ(position, -1);

    const std::string text = GeneratedProgram(2049, InlineVectors);
    const std::string refusal = ProgramTextRefusal(text, limits, position);
    // Numbering starts at 0, so the 2049th vector carries 2048.25. The position is the byte offset
    // where its statement begins, not that of the literal.
    const std::size_t passing = text.find("ADD r, r, {2048.25");
    EXPECT_EQ(std::size_t(position), passing) << "the 2049th constant's statement";
    // Three header lines, then one a constant: the 2049th is on line 2052.
    EXPECT_EQ(refusal,
              "refused before compiling: 2049 parameter slots, more than "
              "GL_MAX_PROGRAM_PARAMETERS_ARB (2048)");
    // The count is the whole text's, not where the scan stopped.
    EXPECT_EQ(ProgramTextRefusal(GeneratedProgram(2100, InlineVectors), limits, position),
              "refused before compiling: 2100 parameter slots, more than "
              "GL_MAX_PROGRAM_PARAMETERS_ARB (2048)");
    // Scalars share slots: 8192 distinct ones fill 2048.
    EXPECT_EQ(ProgramTextRefusal(GeneratedProgram(8192, InlineScalars), limits, position), "");
    // 8193 scalars at four to a slot need a 2049th slot for the last one.
    EXPECT_NE(ProgramTextRefusal(GeneratedProgram(8193, InlineScalars), limits, position), "");

    // 16383 generated instructions and the two around them make 16385. The one that passes the
    // limit is therefore the closing MOV, which the search from the end finds.
    const std::string many = GeneratedProgram(16383, Instructions);
    EXPECT_EQ(ProgramTextRefusal(many, limits, position),
              "refused before compiling: 16385 instructions, more than "
              "GL_MAX_PROGRAM_INSTRUCTIONS_ARB (16384)");
    EXPECT_EQ(std::size_t(position), many.rfind("MOV result.position"));
}

// The driver measured in child processes: every text the limits let through compiles without
// bringing the process down. Texts past the limits, which the demo refuses, are compiled
// the same way and their fate printed, for the record of what the driver does with them.
int CompileInAChild(const std::string& text)
{
    // The child inherits a copy of the output buffers; anything still pending in them could
    // otherwise be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The context is made inside the child, as one made before the fork could not be used
        // reliably on both sides of it.
        GlTestContext gl(64, 64);
        if (!gl.Ok())
            _exit(3);
        ExtensionLoaderInit();
        ArbProgram program;
        // The text goes through ArbProgram because CompileVertexProgram would refuse the oversized
        // ones before the driver saw them. Ending with _exit skips destructors and exit handlers,
        // so the child does not run on into the parent's test program.
        _exit(program.Load(text) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A killed child has no exit code, so the signal has to be looked at first.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(ProgramLimitsMeasured, TheDriverCompilesWhatTheLimitsLetThrough)
{
    struct Kind {
        const char* what;
        // A plain function pointer is enough, as the generators keep no state.
        std::string (*statement)(int);
        int atLimit;  // the most the limits let through
        int past;     // a count the demo refuses
    };
    const Kind kinds[] = {
        {"used parameter bindings", UsedBindings, 2048, 4200},
        {"inline constant vectors", InlineVectors, 2048, 5000},
        {"inline scalars", InlineScalars, 8192, 20000},
        {"state references", StateReferences, 2048, 5000},
        // Within the driver's million, a count the guard once refused; near the million the
        // driver takes seconds and gigabytes (measured: 18 s and 5.5 GB), too much for a test.
        {"instructions", Instructions, 100000, 0},
    };
    // Fixed figures stand for the driver's report, because the parent process has no context to
    // ask. The parameter limit of 2048 lies below the crash cap and is kept as it is.
    const ProgramLimits limits = GuardedProgramLimits(2048, 1048576);
    for (const Kind& k : kinds) {
        int position = 0;
        const std::string within = GeneratedProgram(k.atLimit, k.statement);
        // Checked before compiling, so a wrong count in the table shows up as a refusal and not as
        // a puzzling driver result.
        ASSERT_EQ(ProgramTextRefusal(within, limits, position), "") << k.what;
        EXPECT_EQ(CompileInAChild(within), 0) << k.what
                                              << " at the limit: compiled cleanly "
                                                 "(1: a driver error, above 128: a signal)";
        // The instructions have no count past the limit to try, so the row ends here.
        if (k.past == 0)
            continue;
        const std::string past = GeneratedProgram(k.past, k.statement);
        EXPECT_NE(ProgramTextRefusal(past, limits, position), "") << k.what;
        // Printed and not checked: these texts take 4200 or 5000 slots, beyond what the compiler
        // survives, and the outcome is only a record.
        std::printf("driver with %d %s (refused by the demo): %s\n", k.past, k.what, [](int r) {
            return r == 0    ? "compiled"
                   : r == 1  ? "driver error"
                   : r > 128 ? "crashed"
                             : "no context";
        }(CompileInAChild(past)));
    }
}

// The driver's compiler crashes past 4096 parameter slots, whatever limit it reports: the
// guard holds every driver to that, and this story fails once the driver no longer crashes.
TEST(ProgramLimitsMeasured, TheCompilerCrashesPastTheCrashCapWhichTheGuardHoldsTo)
{
    // Each vector takes one slot, so this text has exactly 4096 and the next one 4097. The crash
    // is thus pinned between two neighbouring counts.
    const std::string atCap = GeneratedProgram(int(ProgramParameterCrashCap), InlineVectors);
    const std::string past = GeneratedProgram(int(ProgramParameterCrashCap) + 1, InlineVectors);
    EXPECT_EQ(CompileInAChild(atCap), 0) << "1: a driver error, above 128: a signal";
    EXPECT_GT(CompileInAChild(past), 128) << "the driver's compiler survives past the cap";

    // A reported limit of 1048576 is far above the cap, so the smaller of the two has to win for
    // the parameters.
    const ProgramLimits limits = GuardedProgramLimits(1 << 20, 1 << 20);
    EXPECT_EQ(limits.parameters, ProgramParameterCrashCap);
    int position = 0;
    EXPECT_EQ(ProgramTextRefusal(atCap, limits, position), "");
    // The wording differs from an ordinary refusal because here the cap sets the limit, not the
    // figure the driver reports.
    EXPECT_EQ(ProgramTextRefusal(past, limits, position),
              "refused before compiling: 4097 parameter slots, more than the 4096 the driver's "
              "compiler survives");
    // A driver that reports nothing is held to the cap and to no instruction count.
    const ProgramLimits unreported = GuardedProgramLimits(0, -1);
    EXPECT_EQ(unreported.parameters, ProgramParameterCrashCap);
    EXPECT_EQ(ProgramTextRefusal(GeneratedProgram(100000, Instructions), unreported, position), "");
}

// ---- Excerpt around the error position -----------------------------------------------

struct ExcerptCase {
    const char* what;
    std::string text;
    // A byte offset into the text; it may be negative or lie past the end.
    int pos;
    std::string expected;
};

// The window runs from pos - 10 to pos + 8, cut to the text and ended by a zero byte inside it.
// Position 20 gives bytes 10 to 28, 19 in all; position 45 starts at byte 35 and leaves only "Z".
TEST(ProgramErrorExcerpt, Window)
{
    // 36 bytes: positions 0..9 are digits, 10..35 letters.
    const std::string t = "0123456789abcdefghijKLMNOPQRSTUVWXYZ";
    // The largest int is among the cases because adding 8 to it would overflow in int arithmetic.
    // Position 46 is the first whose window starts beyond the 36 bytes.
    const std::vector<ExcerptCase> cases = {
        {"no error", t, -1, ""},
        {"other negative position", t, -7, ""},
        {"position 0", t, 0, "012345678"},
        {"position 3: bytes 0 to 11", t, 3, "0123456789ab"},
        {"position 10: the full window from byte 0", t, 10, "0123456789abcdefghi"},
        {"middle: 19 bytes, error byte eleventh", t, 20, "abcdefghijKLMNOPQRS"},
        {"last byte", t, 35, "PQRSTUVWXYZ"},
        {"one past the end: the last 10 bytes", t, 36, "QRSTUVWXYZ"},
        {"past the end, still overlapping", t, 44, "YZ"},
        {"last overlap", t, 45, "Z"},
        {"wholly past the end", t, 46, ""},
        {"largest position", t, INT_MAX, ""},
        {"one line feed, position 4 as the driver reports it", "\n", 4, "\n"},
        {"empty text", "", 2, ""},
        {"zero byte inside the window ends it", Bytes("abcdefghij\0klmnop", 17), 12, "cdefghij"},
        {"zero byte at the window's first byte", Bytes("abc\0defghijklmnopqrstuvw", 24), 13, ""},
        {"zero byte after the window is not reached", Bytes("abcdefghijklmnopqrstu\0", 22), 5,
         "abcdefghijklmn"},
    };
    for (const ExcerptCase& c : cases)
        EXPECT_EQ(ProgramErrorExcerpt(c.text, c.pos), c.expected)
            << c.what << " (pos " << c.pos << ")";
}

// ---- Compilation on the real driver ------------------------------------------------------

class VertexProgramGlTest : public ArbGlTest {
protected:
    // A fatal failure in the base class only returns from that function, so it has to be asked for
    // here before going on.
    void SetUp() override
    {
        ArbGlTest::SetUp();
        if (HasFatalFailure())
            return;
        LogLines.clear();
    }
    void TearDown() override
    {
        // Deleting needs a current context and so comes before the base class's teardown. When no
        // program was kept, as after a failed set-up, no OpenGL call is made.
        if (!programs.empty())
            glext::glDeleteProgramsARB(GLsizei(programs.size()), programs.data());
        LogLines.clear();
        GlTest::TearDown();
    }

    // Notes a program for deletion and hands the name back, so that a load can be wrapped in
    // place. Zero means no program was made and is not noted.
    unsigned Keep(unsigned name)
    {
        if (name)
            programs.push_back(name);
        return name;
    }

    // The position is global state of the context and describes the last program text given to the
    // driver, so it must be read before another load. -1 means no error; -2 remains if the query
    // wrote nothing.
    static GLint ErrorPosition()
    {
        GLint pos = -2;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &pos);
        return pos;
    }
    static std::string ErrorString()
    {
        const GLubyte* s = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
        return s ? reinterpret_cast<const char*>(s) : "";
    }
    // Starts at -1 because 0 is a valid answer, the default program.
    static GLint BoundProgram()
    {
        GLint bound = -1;
        glext::glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
        return bound;
    }
    // The text the driver keeps for the bound program.
    static std::string DriverText()
    {
        // A program whose text never reached the driver has length 0 and gives an empty string.
        // The tests of refused texts rely on this.
        GLint length = 0;
        glext::glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_LENGTH_ARB, &length);
        std::string text(std::size_t(length > 0 ? length : 0), '\0');
        if (length > 0)
            glext::glGetProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_STRING_ARB, text.data());
        return text;
    }

    std::vector<GLuint> programs;
    TempDir dir;
};

struct GoodCase {
    const char* what;
    std::string content;   // the file
    std::string handedOn;  // the text the driver is given
};

// Checks the whole way from file to driver: the text is read back from the driver and compared
// with what the line rules should make of the file.
TEST_F(VertexProgramGlTest, GoodProgramsCompileBoundWithOneLogLine)
{
    // 50 MB of comment lines with CRLF ends, and the same lines with LF ends as handed on.
    std::string big = "!!ARBvp1.0\r\n";
    std::string bigHandedOn = "!!ARBvp1.0\n";
    // Both texts grow by the same line, so they differ by one byte a line and stay in step.
    while (big.size() < 50u * 1024 * 1024) {
        big += "# padding padding padding padding padding padding\r\n";
        bigHandedOn += "# padding padding padding padding padding padding\n";
    }
    big += "MOV result.position, vertex.position;\r\nEND\r\n";
    bigHandedOn += "MOV result.position, vertex.position;\nEND\n\n";

    const std::string valid = ValidProgram;
    const std::vector<GoodCase> cases = {
        {"ending in a line feed: two line feeds handed on", valid, valid + "\n"},
        {"without a final line feed: exactly one appended", valid.substr(0, valid.size() - 1),
         valid},
        {"CRLF line ends", "!!ARBvp1.0\r\nMOV result.position, vertex.position;\r\nEND\r\n",
         "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n\n"},
        {"50 MB of comments", big, bigHandedOn},
    };
    for (const GoodCase& c : cases) {
        LogLines.clear();
        dir.Write("good.vsh", c.content);
        const unsigned name = Keep(LoadVertexProgram(dir.File("good.vsh")));
        ASSERT_NE(name, 0u) << c.what;
        EXPECT_EQ(ErrorPosition(), -1) << c.what << ": " << ErrorString();
        EXPECT_EQ(GLint(name), BoundProgram()) << c.what;
        const std::string driverText = DriverText();
        // Compared as a truth value, so that a failure prints the two sizes and not 50 MB of text.
        EXPECT_TRUE(driverText == c.handedOn)
            << c.what << ": the driver got " << driverText.size() << " bytes, not the "
            << c.handedOn.size() << " expected";
        EXPECT_EQ(ErrorString(), "") << c.what << ": the driver reports no message on success";
        ASSERT_EQ(LogLines.size(), 1u) << c.what;
        // On success the message is empty and position -1 yields no excerpt, which leaves the
        // commas and the brackets with nothing between them.
        EXPECT_EQ(LogLines[0].text, "compilation result: , pos: -1, ()") << c.what;
    }
}

struct BrokenCase {
    const char* what;
    std::string content;
    int pos;              // where Mesa's parser puts the error in the text handed on
    std::string excerpt;  // that text (the content and one more line feed) around pos
};

// Ties the error the driver reports to the text handed on, line feed added, and to the excerpt on
// the log line.
TEST_F(VertexProgramGlTest, BrokenProgramsReportPositionAndExcerpt)
{
    // For the unknown operand the position 65 gives bytes 55 to 73, from the middle of "result" to
    // the line feed. With END missing, the text handed on has 50 bytes, so the window from byte 36
    // is cut to 14. The percent signs must come out unchanged: the log line may not treat the text
    // as a format.
    const std::vector<BrokenCase> cases = {
        {"unknown instruction", "!!ARBvp1.0\nFOO result.position, vertex.position;\nEND\n", 6,
         "!!ARBvp1.0\nFOO "},
        {"unknown operand",
         "!!ARBvp1.0\nMOV result.position, vertex.position;\nMOV result.color, bogus;\nEND\n", 65,
         "sult.color, bogus;\n"},
        {"missing END, the excerpt ending in the line feed added",
         "!!ARBvp1.0\nMOV result.position, vertex.position;\n", 46, "ex.position;\n\n"},
        {"empty file", "", 4, "\n"},
        {"wrong header", "!!ARBfp0.5\nEND\n", 1, "!!ARBfp0.5"},
        {"percent signs in the text", "!!ARBvp1.0\n%s%n%d %x;\nEND\n", 4, "!!ARBvp1.0\n%s"},
    };
    for (const BrokenCase& c : cases) {
        LogLines.clear();
        dir.Write("broken.vsh", c.content);
        unsigned name = Keep(LoadVertexProgram(dir.File("broken.vsh")));
        ASSERT_NE(name, 0u) << c.what << ": a name is returned also for a broken text";
        EXPECT_EQ(GLint(name), BoundProgram()) << c.what;
        // Stops the test on a mismatch, since the excerpt expected below belongs to this very
        // position.
        ASSERT_EQ(ErrorPosition(), c.pos) << c.what << ": not the position Mesa's parser reports";
        const std::string message = ErrorString();
        EXPECT_FALSE(message.empty()) << c.what;
        ASSERT_EQ(LogLines.size(), 1u) << c.what;
        EXPECT_EQ(LogLines[0].text, "compilation result: " + message +
                                        ", pos: " + std::to_string(c.pos) + ", (" + c.excerpt + ")")
            << c.what;
    }
}

TEST_F(VertexProgramGlTest, EmptyFileIsOneLineFeedAndRejected)
{
    dir.Write("empty.vsh", "");
    ASSERT_NE(Keep(LoadVertexProgram(dir.File("empty.vsh"))), 0u);
    // The window starts at pos - 10, so the only byte, number 0, is inside it for positions 0 to
    // 10 and outside from 11 on.
    GLint pos = ErrorPosition();
    ASSERT_GE(pos, 0) << "the driver rejects a text of one line feed";
    ASSERT_EQ(LogLines.size(), 1u);
    // Whatever position the driver names (past the end on Mesa), the excerpt is the one byte.
    std::string expected = "compilation result: " + ErrorString() +
                           ", pos: " + std::to_string(pos) + ", (" + (pos <= 10 ? "\n" : "") + ")";
    EXPECT_EQ(LogLines[0].text, expected);
}

TEST_F(VertexProgramGlTest, ZeroByteInsideTheExcerptWindow)
{
    // The parser stops at the zero byte and reports the end of the text close to it; the
    // excerpt around that position stops at the zero byte too and carries none of it, nor
    // anything behind it, into the overlay line.
    const char raw[] = "!!ARBvp1.0\nMOV result.position, vertex.position;\n\0MOV junk;\nEND\n";
    // The size comes from the array, less the literal's own closing zero; otherwise the content
    // would end at the zero byte in the middle.
    const std::string content(raw, sizeof raw - 1);
    const long zeroAt = long(content.find('\0'));
    dir.Write("zero.vsh", content);
    ASSERT_NE(Keep(LoadVertexProgram(dir.File("zero.vsh"))), 0u);
    GLint pos = ErrorPosition();
    ASSERT_GE(pos, 0) << "the text ends at the zero byte, before END";
    // This is the window's range written out. Unless the zero byte at offset 49 lies within it,
    // the checks below would prove nothing about cutting there.
    ASSERT_TRUE(pos - 10 <= zeroAt && zeroAt <= pos + 8)
        << "the driver's position " << pos << " does not put the zero byte into the window";
    const long first = pos - 10 < 0 ? 0 : pos - 10;
    ASSERT_EQ(LogLines.size(), 1u);
    EXPECT_EQ(LogLines[0].text,
              "compilation result: " + ErrorString() + ", pos: " + std::to_string(pos) + ", (" +
                  content.substr(std::size_t(first), std::size_t(zeroAt - first)) + ")");
    EXPECT_EQ(LogLines[0].text.find('\0'), std::string::npos);
    EXPECT_EQ(LogLines[0].text.find("junk"), std::string::npos);
}

// Only what holds for any nonsense is checked: an object, some error position and a single log
// line. Which error it is depends on the driver.
TEST_F(VertexProgramGlTest, BinaryGarbageDoesNotCrash)
{
    std::string content;
    std::uint32_t state = 99;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1664525u + 1013904223u;
        content.push_back(char(state >> 24));
    }
    dir.Write("garbage.vsh", content);
    ASSERT_NE(Keep(LoadVertexProgram(dir.File("garbage.vsh"))), 0u);
    EXPECT_GE(ErrorPosition(), 0);
    EXPECT_EQ(LogLines.size(), 1u);
}

// The two files are equal on purpose: the loader must make a new program for each load, even for a
// text it has seen.
TEST_F(VertexProgramGlTest, TwoLoadsGiveTwoNamesAndTheSecondStaysBound)
{
    dir.Write("a.vsh", ValidProgram);
    dir.Write("b.vsh", ValidProgram);
    unsigned first = Keep(LoadVertexProgram(dir.File("a.vsh")));
    unsigned second = Keep(LoadVertexProgram(dir.File("b.vsh")));
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(BoundProgram(), GLint(second));
    EXPECT_EQ(LogLines.size(), 2u) << "one line per compilation";
}

TEST_F(VertexProgramGlTest, MissingFileCreatesNothing)
{
    dir.Write("a.vsh", ValidProgram);
    unsigned loaded = Keep(LoadVertexProgram(dir.File("a.vsh")));
    // Drops the line of the successful load, so that the list is empty only if the failed loads
    // add nothing.
    LogLines.clear();
    mkdir(dir.File("folder.vsh").c_str(), 0755);
    EXPECT_EQ(LoadVertexProgram(dir.File("missing.vsh")), 0u);
    EXPECT_EQ(LoadVertexProgram(dir.File("folder.vsh")), 0u);
    EXPECT_TRUE(LogLines.empty()) << "nothing is printed for a file that cannot be opened";
    EXPECT_EQ(BoundProgram(), GLint(loaded)) << "the binding is untouched";
}

// The line feed added on loading belongs to the reading of files; text passed in directly must
// come back from the driver byte for byte.
TEST_F(VertexProgramGlTest, CompileFromTextCreatesAndBinds)
{
    unsigned name = Keep(CompileVertexProgram(ValidProgram));
    ASSERT_NE(name, 0u);
    EXPECT_EQ(BoundProgram(), GLint(name));
    EXPECT_EQ(ErrorPosition(), -1);
    EXPECT_EQ(DriverText(), ValidProgram) << "CompileVertexProgram adds nothing to its text";
}

// A refusal must look to the caller like a driver error: an object is made and bound and one log
// line is written. The empty text read back shows that the driver was left out.
TEST_F(VertexProgramGlTest, TextsPastTheLimitsNeverReachTheDriver)
{
    // Each of these passes a limit the driver reports; the first three also crash its compiler.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"4200 used bindings", GeneratedProgram(4200, UsedBindings)},
        {"5000 inline vectors", GeneratedProgram(5000, InlineVectors)},
        {"20000 inline scalars", GeneratedProgram(20000, InlineScalars)},
        {"1048577 instructions", GeneratedProgram(1048575, Instructions)},
    };
    for (const auto& c : cases) {
        LogLines.clear();
        const unsigned name = Keep(CompileVertexProgram(c.second));
        ASSERT_NE(name, 0u) << c.first << ": an object is made, as for a driver error";
        EXPECT_EQ(GLint(name), BoundProgram()) << c.first;
        EXPECT_EQ(DriverText(), "") << c.first << ": the driver never got the text";
        int position = -2;
        // Asks the guard again with the same limits to build the expected line. The limits come
        // from the driver, so a current context is needed.
        const std::string refusal = ProgramTextRefusal(c.second, VertexProgramLimits(), position);
        ASSERT_FALSE(refusal.empty()) << c.first;
        ASSERT_EQ(LogLines.size(), 1u) << c.first;
        EXPECT_EQ(LogLines[0].text, "compilation result: " + refusal +
                                        ", pos: " + std::to_string(position) + ", (" +
                                        ProgramErrorExcerpt(c.second, position) + ")")
            << c.first;
    }
}

TEST_F(VertexProgramGlTest, TheLimitsAreTheDriversWithTheParameterCrashCap)
{
    GLint parameters = 0, instructions = 0;
    glext::glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_PARAMETERS_ARB, &parameters);
    glext::glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_INSTRUCTIONS_ARB, &instructions);
    const ProgramLimits limits = VertexProgramLimits();
    // The cap applies to the parameters alone; the instruction limit is passed on as the driver
    // reports it.
    EXPECT_EQ(limits.parameters, std::min<long long>(parameters, ProgramParameterCrashCap));
    EXPECT_EQ(limits.instructions, instructions);
    // The comparisons above would also hold if both sides were zero, so the figures must be real
    // ones.
    EXPECT_GT(limits.parameters, 0);
    EXPECT_GT(limits.instructions, 0);
}

}  // namespace
