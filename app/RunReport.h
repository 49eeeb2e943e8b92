// The report of a run of a fixed number of frames: the demo's own frame times, summed up in
// one line for standard output and written in full as JSON, for comparing machines and looks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RunReport {
    // Each timed frame's duration in milliseconds, as the frame clock measured it, in order.
    std::vector<std::uint32_t> frameMilliseconds;
    double seconds = 0.0;  // wall time from the first timed frame's start to the last one's end
    std::string renderer;  // GL_RENDERER and GL_VERSION of the context that drew
    std::string glVersion;
    std::vector<std::string> arguments;  // the command line after the program's name
};

// The figures of the line. With no frames, the rate and both frame times are not numbers.
struct RunFigures {
    std::size_t frames = 0;
    double seconds = 0.0;
    double framesPerSecond = 0.0;  // frames / seconds
    double medianMs = 0.0;         // the middle time; the mean of the middle two for an even count
    double percentile95Ms = 0.0;   // nearest rank: the smallest time at least 95 % do not exceed
};
RunFigures SummariseRun(const RunReport& report);

// "furdemo: 60 frames in 1.204 s, 49.8 frames/s; frame time median 20 ms, 95th percentile
// 24 ms; RENDERER, OpenGL VERSION" and a line feed.
std::string RunReportLine(const RunReport& report);
// The same figures and every frame time as one JSON object, and a line feed.
std::string RunReportJson(const RunReport& report);

// Writes `text` to `path`, or to standard output for "-", whole or not at all: a file goes
// through a temporary file renamed over it; standard output is flushed and checked. False
// with the reason in *error otherwise.
bool WriteReportText(const std::string& path, const std::string& text, std::string* error);
