// furmicro: CPU-side micro-benchmarks of the set-up and per-frame helpers, with Google
// Benchmark: the fractal noise, the terrain's mesh, the torus samples, the matrix inverse and
// the overlay's text formatting. No window or OpenGL context is needed.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "geometry/Noise.h"
#include "geometry/Surface.h"
#include "geometry/Terrain.h"
#include "math/Camera.h"
#include "math/Matrix4.h"
#include "overlay/Overlay.h"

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
        benchmark::DoNotOptimize(FormatString("A/Y change fur size, currently %f", double(furSize)));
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

}  // namespace

BENCHMARK_MAIN();
