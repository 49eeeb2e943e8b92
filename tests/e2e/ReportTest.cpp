// Stories of the run's report: a run of a fixed number of frames ends with one line of its
// figures on standard output, --report writes them with every frame time as JSON to a file or
// to standard output, and a report that cannot be written fails the run with one line.

// GCC 12 with the sanitizers takes a std::function inside <regex> for uninitialised
// (-Wmaybe-uninitialized): a false alarm of the compiler, silenced for this file alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "math/Statistics.h"
#include "tests/e2e/DemoSession.h"

class Report : public DemoTest {
protected:
    int RunToEnd(const std::vector<std::string>& args, const std::string& binary = "")
    {
        DemoOptions options;
        options.args = args;
        options.binary = binary;
        demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
        return demo->WaitForExit(60);
    }

    // The JSON report's figures agree with its own frame times and with the run asked for.
    static void ExpectConsistent(const nlohmann::json& j, int frames,
                                 const std::vector<std::string>& args)
    {
        ASSERT_EQ(j.at("frames"), frames);
        const std::vector<double> times = j.at("frame_times_ms").get<std::vector<double>>();
        ASSERT_EQ(times.size(), std::size_t(frames)) << "every frame's time";
        EXPECT_DOUBLE_EQ(j.at("median_frame_ms").get<double>(), Median(times));
        EXPECT_DOUBLE_EQ(j.at("p95_frame_ms").get<double>(), Percentile(times, 95));
        const double seconds = j.at("seconds").get<double>();
        EXPECT_GT(seconds, 0.0);
        EXPECT_DOUBLE_EQ(j.at("mean_frames_per_second").get<double>(), frames / seconds);
        EXPECT_EQ(j.at("arguments").get<std::vector<std::string>>(), args);
        EXPECT_NE(j.at("renderer").get<std::string>(), "");
        EXPECT_NE(j.at("gl_version").get<std::string>(), "");
    }
};

TEST_F(Report, AFixedRunEndsWithOneLineOfItsFigures)
{
    ASSERT_EQ(RunToEnd({"--size", "320x200", "--frames", "4"}), 0) << demo->StandardError();
    const std::string out = demo->StandardOutput();
    const std::regex line(
        "furdemo: 4 frames in [0-9]+\\.[0-9]{3} s, [0-9]+\\.[0-9] frames/s; "
        "frame time median [0-9]+\\.[0-9] ms, 95th percentile [0-9]+\\.[0-9] "
        "ms; .+, OpenGL [0-9]+\\.[0-9].*\n");
    EXPECT_TRUE(std::regex_match(out, line)) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

TEST_F(Report, ReportGoesToAFileOrToStandardOutputAsJson)
{
    const std::string path = temp->File("run.json");
    const std::vector<std::string> toFile = {"--size", "320x200",  "--frames",
                                             "6",      "--report", path};
    ASSERT_EQ(RunToEnd(toFile), 0) << demo->StandardError();
    const nlohmann::json j = nlohmann::json::parse(ReadWholeFile(path), nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << ReadWholeFile(path);
    ExpectConsistent(j, 6, toFile);
    const std::string line = demo->StandardOutput();
    EXPECT_EQ(line.rfind("furdemo: 6 frames in ", 0), 0u) << "the line as well: " << line;
    EXPECT_NE(line.find(j.at("renderer").get<std::string>() + ", OpenGL " +
                        j.at("gl_version").get<std::string>()),
              std::string::npos)
        << line;

    const std::vector<std::string> toOutput = {"--size", "320x200", "--frames", "3",
                                               "--look", "best",    "--report", "-"};
    ASSERT_EQ(RunToEnd(toOutput), 0) << demo->StandardError();
    const nlohmann::json out = nlohmann::json::parse(demo->StandardOutput(), nullptr, false);
    ASSERT_FALSE(out.is_discarded())
        << "standard output is the JSON alone: " << demo->StandardOutput();
    ExpectConsistent(out, 3, toOutput);
}

TEST_F(Report, AReportThatCannotBeWrittenFailsTheRunWithOneLine)
{
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {temp->File("no such folder/run.json"), "No such file or directory"},
        {temp->Path(), "refused: not a regular file but a directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunToEnd({"--size", "320x200", "--frames", "2", "--report", c.path}), 1)
            << c.path;
        EXPECT_EQ(demo->StandardError(),
                  "furdemo: " + c.path + ": cannot write the report: " + c.reason + "\n");
    }

    // A full standard output: the line, or the JSON in its place, is not lost unsaid.
    EXPECT_EQ(RunToEnd({"-c", "exec ./furdemo --size 320x200 --frames 2 >/dev/full"}, "/bin/sh"),
              1);
    EXPECT_EQ(demo->StandardError(),
              "furdemo: cannot write the report's line to standard output: No space left on "
              "device\n");
    EXPECT_EQ(RunToEnd({"-c", "exec ./furdemo --size 320x200 --frames 2 --report - >/dev/full"},
                       "/bin/sh"),
              1);
    EXPECT_EQ(demo->StandardError(),
              "furdemo: standard output: cannot write the report: No space left on device\n");

    // A pipe whose reader has gone: the run does not die of the signal, it says so and fails.
    const std::string status = temp->File("status");
    EXPECT_EQ(RunToEnd({"-c", "(./furdemo --size 320x200 --frames 2; echo $? >'" + status +
                                  "') | exit 0"},
                       "/bin/sh"),
              0);
    EXPECT_EQ(ReadWholeFile(status), "1\n");
    EXPECT_EQ(demo->StandardError(),
              "furdemo: cannot write the report's line to standard output: Broken pipe\n");
}
