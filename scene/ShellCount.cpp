// The shell count from the screen: the nearest visible root or tip of the fur and the focal
// length give the count that keeps adjacent shells within AutoShellGap pixels.
#include "scene/ShellCount.h"

#include <algorithm>
#include <cmath>

#include "geometry/Terrain.h"

namespace {

constexpr float Pi = 3.1415927f;
constexpr int SamplesAlong = 90;    // along each side of a model: a few per cell of its mesh
constexpr float ModelLift = -4.0f;  // the scene draws both models 4 below the world origin

std::vector<MeshVertex> MakeSamples(int model)
{
    std::vector<MeshVertex> samples;
    if (model == TorusModel) {
        SampleSurface(0, 2.0f * Pi, SamplesAlong, 0, 2.0f * Pi, SamplesAlong, TorusPoint, true,
                      samples);
    } else {
        TerrainMesh* mesh = CreateTerrainMesh(TerrainSizeX, TerrainSizeZ, SamplesAlong + 1,
                                              SamplesAlong + 1, TerrainHeight);
        if (mesh != nullptr) {
            samples.assign(mesh->vertices,
                           mesh->vertices + std::size_t(mesh->countX) * std::size_t(mesh->countZ));
            DestroyTerrainMesh(mesh);
        }
    }
    for (MeshVertex& v : samples)
        v.position.y += ModelLift;
    return samples;
}

// Column-major 4x4 times (x, y, z, 1).
void Transform(const float m[16], const float p[3], float out[4])
{
    for (int r = 0; r < 4; ++r)
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

}  // namespace

const std::vector<MeshVertex>& ShellCountSamples(int model)
{
    static const std::vector<MeshVertex> samples[ModelCount] = {MakeSamples(TorusModel),
                                                                MakeSamples(TerrainModel)};
    return samples[model == TorusModel ? TorusModel : TerrainModel];
}

unsigned ScreenShellCount(const std::vector<MeshVertex>& samples, float furHeight,
                          const float view[16], const float projection[16], int viewportHeight)
{
    const float height = std::fabs(furHeight);
    if (height == 0.0f || viewportHeight <= 0)
        return LeastAutoShells;
    // The focal length in pixels: the projection's vertical scale over half the viewport.
    const double focal = double(projection[5]) * 0.5 * double(viewportHeight);
    float nearest = 0.0f;  // the least depth of a visible point; 0 while there is none
    for (const MeshVertex& v : samples) {
        for (float lift : {0.0f, furHeight}) {
            const float world[3] = {v.position.x + v.normal.x * lift,
                                    v.position.y + v.normal.y * lift,
                                    v.position.z + v.normal.z * lift};
            float eye[4], clip[4];
            Transform(view, world, eye);
            Transform(projection, eye, clip);
            // In front of the near plane and inside the view (clip w is the depth).
            if (clip[2] < -clip[3] || clip[3] <= 0.0f || std::fabs(clip[0]) > clip[3] ||
                std::fabs(clip[1]) > clip[3])
                continue;
            if (nearest == 0.0f || clip[3] < nearest)
                nearest = clip[3];
        }
    }
    if (nearest == 0.0f)
        return LeastAutoShells;
    const double gaps = std::ceil(double(height) * focal / (double(nearest) * AutoShellGap));
    return unsigned(std::clamp(gaps + 1.0, double(LeastAutoShells), double(MostAutoShells)));
}
