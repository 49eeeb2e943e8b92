// What the benchmark's rooms hand each other: the window sizes, the samples of one workload,
// the coverage comparisons, the set-up and start-up times and the machine's description.
#pragma once

#include <string>
#include <vector>

#include "scene/SceneState.h"

// The models' names, by their index (TorusModel, TerrainModel).
constexpr const char* ModelNames[ModelCount] = {"torus", "terrain"};

struct Size {
    int width;
    int height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// The workloads by the names the table, the JSON and the plot use.
namespace workload {
constexpr const char* Ours = "ours";                // the scene's own SceneRender
constexpr const char* Fins = "fins";                // ours with the fins (--fins)
constexpr const char* Gravity = "gravity";          // ours bent by gravity 1 (--gravity 1)
constexpr const char* Wind = "wind";                // ours swayed by wind 2 (--wind 2)
constexpr const char* Peer = "peer";                // instanced GLSL, innermost shell first
constexpr const char* Outer = "outer";              // GLSL, outermost first, a draw per shell
constexpr const char* OuterSingle = "outer1";       // GLSL, outermost first, one instanced draw
constexpr const char* WindowFill = "window_fill";   // as many textured full-window layers
constexpr const char* TriangleFloor = "triangles";  // ours' lists and lift, cheapest state
constexpr const char* RectFill = "rect_fill";       // ours' fragment count as screen rectangles
constexpr const char* OursQ = "ours_q";             // ours with Q held (highest anisotropy)
constexpr const char* Floor = "floor";              // clear, the overlay, the swap
constexpr const char* Swap = "swap";                // clear and the swap alone
constexpr const char* Glyphs = "glyphs";            // the overlay's GL calls alone, and the swap
constexpr const char* Msaa = "msaa4";               // ours on a 4-sample frame, as with --msaa 4
constexpr const char* Soft = "soft";                // ours with --aa soft: coverage blended
constexpr const char* Best = "best";                // ours with --look best: all of the above
}  // namespace workload

// Samples of one workload at one size, model and shell count, each frame by the wall clock
// and by the process's CPU time (every thread, so llvmpipe's too). Split frames have a
// glFinish before FinishFrame (draw | overlay and swap); demo frames run as the demo runs
// them, with only the closing glFinish.
struct Result {
    Size size;
    std::string model;  // "torus", "terrain", or "none" where the model plays no part
    std::string workload;
    unsigned shells;
    std::vector<double> draw, overlay, frame, demo;              // wall, ms
    std::vector<double> drawCpu, overlayCpu, frameCpu, demoCpu;  // CPU, ms
};

// One peer's picture against ours, just before the overlay.
struct Coverage {
    Size size;
    std::string model;
    std::string peer;
    unsigned shells;
    long oursPixels;
    long peerPixels;
    long mismatched;  // pixels covered by exactly one of the two
    double countDiffPct;
    double mismatchPct;
    double meanColourDiff;  // mean absolute channel difference (0..255) where both cover
    long differing;         // pixels of which some channel differs at all
    long differingBeyond;   // pixels of which some channel differs by more than 2 levels
    double differingPct;    // differing against the window's pixels
};

// Ours' rasterised fragments per shell (alpha and depth tests off), and what the
// same-triangle floor and the rectangle fill rasterise, counted the same way.
struct FragmentCount {
    Size size;
    std::string model;
    unsigned shells;
    std::vector<unsigned long> perShell;
    unsigned long total;
    unsigned long floorTotal;
    unsigned long rectTotal;
};

struct SetupSplit {
    std::vector<double> tessellation, noise, terrain, programs, texture;
};

struct Startup {
    double mainToFirstFrame = 0;
    double execToFirstFrame = -1;  // from /proc, 10 ms resolution; -1 when unknown
    double sceneInit = 0;
    double firstFrame = 0;
    double peerInit = 0;
};

struct Machine {
    std::string renderer, version, glsl, display, threads, commit;
    unsigned cores = 0;
};

// Everything one run measured.
struct RunData {
    Machine machine;
    Startup startup;
    SetupSplit split;
    std::vector<Result> results;
    std::vector<Coverage> coverage;
    std::vector<FragmentCount> fragments;
    std::vector<std::string> errors;
};
