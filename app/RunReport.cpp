// The run's report: its figures from the frame times, the one line and the JSON document
// (nlohmann/json), and their way to a file or to standard output.
#include "app/RunReport.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "files/ReplacedFile.h"
#include "math/Statistics.h"
#include "platform/Platform.h"

namespace {

const char* const DemoVersion = FUR_VERSION;

// A figure that is not a number (no frames, no time) is JSON's null.
nlohmann::json Number(double value)
{
    return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

}  // namespace

RunFigures SummariseRun(const RunReport& report)
{
    RunFigures figures;
    figures.frames = report.frameMilliseconds.size();
    figures.seconds = report.seconds;
    if (figures.frames == 0) {
        figures.framesPerSecond = figures.medianMs = figures.percentile95Ms = NAN;
        return figures;
    }
    figures.framesPerSecond = report.seconds > 0.0 ? double(figures.frames) / report.seconds : NAN;
    const std::vector<double> times(report.frameMilliseconds.begin(),
                                    report.frameMilliseconds.end());
    figures.medianMs = Median(times);
    figures.percentile95Ms = Percentile(times, 95.0);
    return figures;
}

std::string RunReportLine(const RunReport& report)
{
    const RunFigures f = SummariseRun(report);
    return "furdemo: " + std::to_string(f.frames) + (f.frames == 1 ? " frame" : " frames") +
           " in " + FixedFigure(f.seconds, 3) + " s, " + FixedFigure(f.framesPerSecond, 1) +
           " frames/s; frame time median " + FixedFigure(f.medianMs, 1) + " ms, 95th percentile " +
           FixedFigure(f.percentile95Ms, 1) + " ms; " +
           (report.renderer.empty() ? std::string("no renderer") : report.renderer) + ", OpenGL " +
           (report.glVersion.empty() ? std::string("-") : report.glVersion) + "\n";
}

std::string RunReportJson(const RunReport& report)
{
    const RunFigures f = SummariseRun(report);
    nlohmann::json j;
    j["program"] = "furdemo";
    j["version"] = DemoVersion;
    j["arguments"] = report.arguments;
    j["renderer"] = report.renderer;
    j["gl_version"] = report.glVersion;
    j["frames"] = f.frames;
    j["seconds"] = report.seconds;
    j["mean_frames_per_second"] = Number(f.framesPerSecond);
    j["median_frame_ms"] = Number(f.medianMs);
    j["p95_frame_ms"] = Number(f.percentile95Ms);
    j["frame_times_ms"] = report.frameMilliseconds;
    // Names and arguments are bytes as given: anything that is not UTF-8 becomes U+FFFD
    // rather than an exception.
    return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool WriteReportText(const std::string& path, const std::string& text, std::string* error)
{
    if (path != "-")
        return WriteFileReplacing(path, std::vector<unsigned char>(text.begin(), text.end()),
                                  error);
    return PlatformWriteStandardOutput(text, error);
}
