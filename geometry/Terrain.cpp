// The terrain's builders: heights from the fractal noise, the grid and its normals, the strips
// of its display list.
#include "geometry/Terrain.h"

#include <GL/gl.h>

#include <cstddef>
#include <limits>
#include <new>

#include "geometry/Noise.h"

int TerrainGridX = 100;
int TerrainGridZ = 100;
float TerrainSizeX = 10.0f;
float TerrainSizeZ = 10.0f;
float TerrainNoiseOffsetX = 100.0f;
float TerrainNoiseOffsetZ = 100.0f;
float TerrainNoiseScale = 0.125f;
float TerrainHeightScale = 1.0f;

void SetTerrainGrid(int countX, int countZ)
{
    TerrainGridX = countX;
    TerrainGridZ = countZ;
}

unsigned BuildTerrain() { return BuildTerrainList(6.0f, 0.124f); }

unsigned BuildTerrainList(float heightScale, float noiseScale)
{
    TerrainHeightScale = heightScale;
    TerrainNoiseScale = noiseScale;
    TerrainMesh* mesh =
        CreateTerrainMesh(TerrainSizeX, TerrainSizeZ, TerrainGridX, TerrainGridZ, TerrainHeight);
    if (mesh == nullptr)
        return 0;
    const unsigned list = CompileTerrainMesh(mesh);
    DestroyTerrainMesh(mesh);
    return list;
}

// The noise coordinates are rounded to float before the noise sees them; the scaled noise
// is the height.
float TerrainHeight(float x, float z)
{
    const float nx = float(double(TerrainNoiseScale) * double(x) + double(TerrainNoiseOffsetX));
    const float nz = float(double(TerrainNoiseScale) * double(z) + double(TerrainNoiseOffsetZ));
    return float(FractalNoise(nx, nz) * double(TerrainHeightScale));
}

// Positions row by row (z outer, x inner) on a grid centred on the origin, then one normal
// per vertex from central differences over two cells. The difference is divided by twice
// the span, so the normals lean half as much as the true surface normals; border vertices
// keep 0 in the component they lack a neighbour for. Counts below 2 are refused, as is a
// grid too large to allocate.
TerrainMesh* CreateTerrainMesh(float sizeX, float sizeZ, int countX, int countZ, HeightFn height)
{
    if (countX < 2 || countZ < 2 || height == nullptr)
        return nullptr;
    const std::size_t cx = std::size_t(countX);
    const std::size_t cz = std::size_t(countZ);
    if (cx > std::numeric_limits<std::size_t>::max() / sizeof(MeshVertex) / cz)
        return nullptr;

    TerrainMesh* mesh = new (std::nothrow) TerrainMesh;
    if (mesh == nullptr)
        return nullptr;
    mesh->vertices = new (std::nothrow) MeshVertex[cx * cz];
    if (mesh->vertices == nullptr) {
        delete mesh;
        return nullptr;
    }
    mesh->countX = countX;
    mesh->countZ = countZ;
    mesh->sizeX = sizeX;
    mesh->sizeZ = sizeZ;

    MeshVertex* vertices = mesh->vertices;
    auto at = [vertices, cx](int i, int j) -> MeshVertex& {
        return vertices[std::size_t(i) * cx + std::size_t(j)];
    };

    for (int i = 0; i < countZ; ++i) {
        for (int j = 0; j < countX; ++j) {
            const float x = float((double(j) / double(countX - 1) - 0.5) * double(sizeX));
            const float z = float((double(i) / double(countZ - 1) - 0.5) * double(sizeZ));
            const float y = height(x, z);
            at(i, j).position.Set(x, y, z);
        }
    }

    for (int i = 0; i < countZ; ++i) {
        for (int j = 0; j < countX; ++j) {
            Vec3 normal(0.0f, 1.0f, 0.0f);
            if (j > 0 && j < countX - 1) {
                const Vec3& l = at(i, j - 1).position;
                const Vec3& r = at(i, j + 1).position;
                const float dy = l.y - r.y;
                normal.x = float(double(dy) / (2.0 * (double(r.x) - double(l.x))));
            }
            if (i > 0 && i < countZ - 1) {
                const Vec3& b = at(i - 1, j).position;
                const Vec3& f = at(i + 1, j).position;
                const float dy = b.y - f.y;
                normal.z = float(double(dy) / (2.0 * (double(f.z) - double(b.z))));
            }
            normal.Normalize();
            at(i, j).normal = normal;
        }
    }
    return mesh;
}

// One strip per row pair, vertex (i, j) then (i + 1, j), normal before position; the first
// triangle of each strip is counter-clockwise seen from +y, so the front faces look up.
// 0 when no list name can be had.
unsigned CompileTerrainMesh(const TerrainMesh* mesh)
{
    if (mesh == nullptr)
        return 0;
    const unsigned list = glGenLists(1);
    if (list == 0)
        return 0;
    glNewList(list, GL_COMPILE);
    const std::size_t cx = std::size_t(mesh->countX);
    for (int i = 0; i + 1 < mesh->countZ; ++i) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int j = 0; j < mesh->countX; ++j) {
            const MeshVertex& lo = mesh->vertices[std::size_t(i) * cx + std::size_t(j)];
            const MeshVertex& hi = mesh->vertices[std::size_t(i + 1) * cx + std::size_t(j)];
            glNormal3fv(&lo.normal.x);
            glVertex3fv(&lo.position.x);
            glNormal3fv(&hi.normal.x);
            glVertex3fv(&hi.position.x);
        }
        glEnd();
    }
    glEndList();
    return list;
}

void DestroyTerrainMesh(TerrainMesh* mesh)
{
    if (mesh == nullptr)
        return;
    delete[] mesh->vertices;
    delete mesh;
}
