// furmicro: CPU-side micro-benchmarks of the set-up and per-frame helpers, with Google
// Benchmark: the fractal noise, the terrain's mesh, the torus samples, the matrix inverse, the
// overlay's text formatting and the report's record of a frame. No window or OpenGL context is
// needed.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Launch.h"
#include "geometry/Noise.h"
#include "geometry/Surface.h"
#include "geometry/Terrain.h"
#include "math/Camera.h"
#include "math/Matrix4.h"
#include "overlay/Overlay.h"
#include "scene/SceneHelp.h"

namespace {

constexpr float Pi = 3.1415927f;

// The lattice as the scene fills it.
void PrepareNoise()
{
    static bool filled = false;
    if (!filled) {
        SeedRandom(2000);
        FillNoiseLattice();
        filled = true;
    }
}

// One value at the terrain's noise coordinates (99.38 .. 100.62), walking along a line.
void BM_FractalNoise(benchmark::State& state)
{
    PrepareNoise();
    float x = 99.38f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FractalNoise(x, 100.0f));
        x += 0.001f;
        if (x > 100.62f)
            x = 99.38f;
    }
}
BENCHMARK(BM_FractalNoise);

// The grid BuildTerrain makes (heights and normals), without the display list; the argument
// is the vertex count along each side (the scene uses 30).
void BM_TerrainMesh(benchmark::State& state)
{
    PrepareNoise();
    TerrainHeightScale = 6.0f;
    TerrainNoiseScale = 0.124f;
    const int n = int(state.range(0));
    for (auto _ : state) {
        TerrainMesh* mesh = CreateTerrainMesh(TerrainSizeX, TerrainSizeZ, n, n, TerrainHeight);
        benchmark::DoNotOptimize(mesh->vertices);
        DestroyTerrainMesh(mesh);
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_TerrainMesh)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

// The torus samples and smoothed normals the scene's list is made from (30 x 30 cells).
void BM_TorusTessellation(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<MeshVertex> grid;
    for (auto _ : state) {
        SampleSurface(0, 2.0f * Pi, n, 0, 2.0f * Pi, n, TorusPoint, true, grid);
        benchmark::DoNotOptimize(grid.data());
    }
    state.SetItemsProcessed(state.iterations() * (n + 1) * (n + 1));
}
BENCHMARK(BM_TorusTessellation)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

// A camera-like matrix (the scene's start view), as GetCameraPose inverts it.
void BM_MatrixInverse(benchmark::State& state)
{
    ViewMatrix.SetIdentity();
    CameraTranslate(0, 0, -10);
    CameraRotateX(0.5235988f);
    CameraTranslate(0, -1, 0);
    const Matrix4 view = ViewMatrix;
    for (auto _ : state) {
        Matrix4 inverse = view.Inverse();
        benchmark::DoNotOptimize(inverse.m);
    }
}
BENCHMARK(BM_MatrixInverse);

// A value line as the scene queues it every frame: fits the first buffer.
void BM_FormatTextValueLine(benchmark::State& state)
{
    float furSize = 0.5f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatString(FurSizeLine, double(furSize)));
        furSize += 0.001f;
    }
}
BENCHMARK(BM_FormatTextValueLine);

// A "%s" line of the given length: 100 fits the first buffer, longer ones go through the
// heap attempts (320, 640, ...).
void BM_FormatTextLength(benchmark::State& state)
{
    const std::string text(std::size_t(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatString("%s", text.c_str()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FormatTextLength)->Arg(100)->Arg(1000)->Arg(100000);

// What a run of --frames adds to each frame for its report: the first frame's start and each
// frame's time kept in the memory reserved for the run (a million frames, started again once
// they are all kept, outside the timing).
void BM_ReportFrameRecord(benchmark::State& state)
{
    ResetLaunchState();
    RunOptions.frames = MaxFrames;
    LaunchStart();
    int kept = 0;
    std::uint32_t ms = 0;
    for (auto _ : state) {
        LaunchFrameStarts();
        LaunchFrameTimed(ms++ & 31);
        if (++kept == MaxFrames) {
            state.PauseTiming();
            ResetLaunchState();
            RunOptions.frames = MaxFrames;
            LaunchStart();
            kept = 0;
            state.ResumeTiming();
        }
    }
    ResetLaunchState();
}
BENCHMARK(BM_ReportFrameRecord);

// Debian's libbenchmark is compiled with -O2 but without NDEBUG, so its own reporters call
// every run a debug build. What is timed (the loops above, and the library's iteration loop,
// which is inline in its header) is compiled here, with this program's flags; the reporters
// below describe that build instead.
#if defined(NDEBUG) && defined(__OPTIMIZE__)
constexpr const char* MeasuredBuild = "release";
#else
constexpr const char* MeasuredBuild = "debug";
#endif

void PrintBuild(std::ostream& out)
{
    out << "Build of the timed code: " << MeasuredBuild
        << " (furmicro's own flags; Debian's library: -O2, assertions on)\n";
    if (std::string(MeasuredBuild) == "debug")
        out << "***WARNING*** furmicro was built without optimisation or with assertions: timings "
               "are "
               "not representative\n";
}

// Tabular, without colour codes: the output goes into result files.
class ConsoleReporter : public benchmark::ConsoleReporter {
public:
    ConsoleReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
    bool ReportContext(const Context& context) override
    {
        name_field_width_ = context.name_field_width;
        printed_header_ = false;
        prev_counters_.clear();
        const benchmark::CPUInfo& cpu = context.cpu_info;
        std::ostream& out = GetErrorStream();
        out << "Run on (" << cpu.num_cpus << " X " << (cpu.cycles_per_second / 1e6)
            << " MHz CPU s)\n";
        if (!cpu.load_avg.empty()) {
            out << "Load Average:";
            for (double load : cpu.load_avg)
                out << " " << load;
            out << "\n";
        }
        PrintBuild(out);
        return true;
    }
};

class JsonReporter : public benchmark::JSONReporter {
public:
    bool ReportContext(const Context& context) override
    {
        const benchmark::CPUInfo& cpu = context.cpu_info;
        char date[64] = "";
        const std::time_t now = std::time(nullptr);
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S%z", std::localtime(&now));
        nlohmann::json caches = nlohmann::json::array();
        for (const benchmark::CPUInfo::CacheInfo& c : cpu.caches)
            caches.push_back({{"type", c.type},
                              {"level", c.level},
                              {"size", c.size},
                              {"num_sharing", c.num_sharing}});
        const nlohmann::json info = {
            {"date", date},
            {"host_name", context.sys_info.name},
            {"executable", Context::executable_name ? Context::executable_name : ""},
            {"num_cpus", cpu.num_cpus},
            {"mhz_per_cpu", int(cpu.cycles_per_second / 1e6)},
            {"caches", caches},
            {"load_avg", cpu.load_avg},
            {"library_build_type", MeasuredBuild},
            {"library_build_note",
             "the timed loops are compiled with furmicro's flags; Debian's "
             "library itself is built -O2 with assertions on"}};
        GetOutputStream() << "{\n  \"context\": " << info.dump(2) << ",\n  \"benchmarks\": [\n";
        return true;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Initialize takes the library's flags out of argv, so the file output is looked for first.
    bool toFile = false;
    for (int i = 1; i < argc; ++i)
        toFile = toFile || std::string(argv[i]).rfind("--benchmark_out=", 0) == 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ConsoleReporter console;
    JsonReporter json;
    benchmark::RunSpecifiedBenchmarks(&console, toFile ? &json : nullptr);
    benchmark::Shutdown();
    return 0;
}
