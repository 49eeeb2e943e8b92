// The command line of furbench: sizes, shell counts, models, workloads, frame counts and
// where the results go.
#pragma once

#include <string>
#include <vector>

#include "bench/BenchTypes.h"

struct Options {
    std::vector<Size> sizes = {{640, 360}, {1280, 720}};
    std::vector<unsigned> shells = {1, 2, 4, 8, 16, 30, 64, 128, 256};
    std::vector<int> models = {TerrainModel, TorusModel};
    std::vector<std::string> workloads = {
        workload::Ours,       workload::Peer,          workload::Outer,    workload::OuterSingle,
        workload::WindowFill, workload::TriangleFloor, workload::RectFill, workload::Floor,
        workload::Fins,       workload::Gravity,       workload::Wind,     workload::Msaa,
        workload::Best,       workload::OursQ};
    unsigned headlineShells = 30;  // the shell count of the Markdown tables; the demo's default
    int frames = 20;
    int demoFrames = 5;
    int warmup = 3;
    // A pass stops early, once it holds at least MinFramesUnderBudget frames, when it has
    // taken this long per workload: the slowest workloads then keep the run within minutes.
    double passBudgetMs = 3000;
    int setupReps = 5;
    std::string jsonPath;
    std::string markdownPath;
    std::string plotDataPath;
    std::string dumpDir;  // where the compared pictures go as PPM files; empty for none
    std::string runDir;
    std::string commit;        // the commit measured, named in the results
    std::string tag = "main";  // names the Markdown blocks of this run (letters, digits, '-')

    bool Wants(const std::string& name) const;
};

constexpr int MinFramesUnderBudget = 8;

// False (after a message on standard error) when the arguments cannot be used; --help
// prints the usage and exits.
bool ParseOptions(int argc, char** argv, Options& o);
