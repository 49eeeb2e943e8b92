// The run's report: its figures from a table of frame times, the line and the JSON document
// that carry them, the file written whole, and a run of the most frames the command line takes
// keeping every one of them and no more.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Launch.h"
#include "app/RunReport.h"
#include "tests/support/TestFiles.h"

namespace {

RunReport Report(std::vector<std::uint32_t> times, double seconds)
{
    RunReport report;
    report.frameMilliseconds = std::move(times);
    report.seconds = seconds;
    report.renderer = "the renderer";
    report.glVersion = "4.5 Mesa";
    report.arguments = {"--frames", "3"};
    return report;
}

TEST(RunReport, FiguresOfTheFrameTimes)
{
    struct Case {
        const char* what;
        std::vector<std::uint32_t> times;
        double seconds;
        double framesPerSecond;
        double median;
        double percentile95;
    };
    std::vector<std::uint32_t> twenty(19, 10);
    twenty.push_back(90);  // one slow frame in twenty is the 95th percentile's rank, not above
    std::vector<std::uint32_t> hundred(94, 5);
    hundred.insert(hundred.end(), 6, 40);  // six slow frames in a hundred reach it
    const Case cases[] = {
        {"one frame", {16}, 0.016, 62.5, 16, 16},
        {"odd count, unsorted", {30, 10, 20}, 0.06, 50, 20, 30},
        {"even count: the middle two averaged", {10, 40, 20, 30}, 0.1, 40, 25, 40},
        {"frames of 0 ms", {0, 0, 1}, 0.002, 1500, 0, 1},
        {"one slow frame in twenty", twenty, 0.28, 20 / 0.28, 10, 10},
        {"six slow frames in a hundred", hundred, 0.71, 100 / 0.71, 5, 40},
    };
    for (const Case& c : cases) {
        const RunFigures f = SummariseRun(Report(c.times, c.seconds));
        EXPECT_EQ(f.frames, c.times.size()) << c.what;
        EXPECT_DOUBLE_EQ(f.seconds, c.seconds) << c.what;
        EXPECT_NEAR(f.framesPerSecond, c.framesPerSecond, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(f.medianMs, c.median) << c.what;
        EXPECT_DOUBLE_EQ(f.percentile95Ms, c.percentile95) << c.what;
    }
}

TEST(RunReport, LineSaysEveryFigure)
{
    EXPECT_EQ(RunReportLine(Report({30, 10, 20}, 0.0625)),
              "furdemo: 3 frames in 0.062 s, 48.0 frames/s; frame time median 20.0 ms, 95th "
              "percentile 30.0 ms; the renderer, OpenGL 4.5 Mesa\n");
    EXPECT_EQ(RunReportLine(Report({5}, 0.005)).substr(0, 24), "furdemo: 1 frame in 0.00");
    RunReport none = Report({}, 0.0);
    none.renderer.clear();
    none.glVersion.clear();
    EXPECT_EQ(RunReportLine(none),
              "furdemo: 0 frames in 0.000 s, - frames/s; frame time median - ms, 95th percentile "
              "- ms; no renderer, OpenGL -\n")
        << "a run that drew nothing still ends with its line";
}

TEST(RunReport, JsonHoldsTheLinesFiguresAndEveryFrameTime)
{
    RunReport report = Report({30, 10, 20, 40}, 0.125);
    report.arguments.push_back("bad \xff byte");
    const nlohmann::json j = nlohmann::json::parse(RunReportJson(report));
    EXPECT_EQ(j.at("program"), "furdemo");
    EXPECT_EQ(j.at("frames"), 4);
    EXPECT_DOUBLE_EQ(j.at("seconds").get<double>(), 0.125);
    EXPECT_DOUBLE_EQ(j.at("mean_frames_per_second").get<double>(), 32.0);
    EXPECT_DOUBLE_EQ(j.at("median_frame_ms").get<double>(), 25.0);
    EXPECT_DOUBLE_EQ(j.at("p95_frame_ms").get<double>(), 40.0);
    EXPECT_EQ(j.at("frame_times_ms"), nlohmann::json({30, 10, 20, 40})) << "in the order drawn";
    EXPECT_EQ(j.at("renderer"), "the renderer");
    EXPECT_EQ(j.at("gl_version"), "4.5 Mesa");
    ASSERT_EQ(j.at("arguments").size(), 3u);
    EXPECT_EQ(j.at("arguments")[2], "bad \xEF\xBF\xBD byte") << "bytes that are not UTF-8";

    const nlohmann::json none = nlohmann::json::parse(RunReportJson(Report({}, 0.0)));
    EXPECT_EQ(none.at("frames"), 0);
    EXPECT_TRUE(none.at("mean_frames_per_second").is_null());
    EXPECT_TRUE(none.at("median_frame_ms").is_null());
    EXPECT_TRUE(none.at("frame_times_ms").empty());
}

TEST(RunReport, FileIsReplacedWholeOrLeftAsItWas)
{
    TempDir temp;
    const std::string path = temp.File("run.json");
    std::string error;
    ASSERT_TRUE(WriteReportText(path, "first\n", &error)) << error;
    ASSERT_TRUE(WriteReportText(path, "second\n", &error)) << error;
    EXPECT_EQ(ReadWholeFile(path), "second\n");
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"run.json"})
        << "no temporary file left";

    EXPECT_FALSE(WriteReportText(temp.Path(), "x", &error)) << "a folder is not replaced";
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WriteReportText(temp.File("missing/run.json"), "x", &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"run.json"});
}

// The frames of a run are kept in memory reserved for the frames asked for: the most the
// command line takes are all kept, and frames drawn while the close is on its way are not.
TEST(RunReport, RunKeepsEveryFrameAskedForAndNoMore)
{
    ResetLaunchState();
    RunOptions.frames = MaxFrames;
    LaunchStart();
    for (int i = 0; i < MaxFrames + 5; ++i) {
        LaunchFrameStarts();
        LaunchFrameTimed(std::uint32_t(i % 7));
    }
    testing::internal::CaptureStdout();
    const bool finished = LaunchFinish();
    const std::string out = testing::internal::GetCapturedStdout();
    ResetLaunchState();
    EXPECT_TRUE(finished);
    EXPECT_EQ(out.rfind("furdemo: 1000000 frames in ", 0), 0u) << out;
    EXPECT_NE(out.find("median 3.0 ms, 95th percentile 6.0 ms"), std::string::npos) << out;
}

}  // namespace
