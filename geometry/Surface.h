// Parametric surfaces sent to OpenGL as triangle strips with smoothed normals and texture
// coordinates, and the torus of the first model.
#pragma once

#include <vector>

#include "math/Vec3.h"

// One mesh vertex: position, then unit normal. Shared by the torus and the terrain.
struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};
static_assert(sizeof(MeshVertex) == 6 * sizeof(float), "MeshVertex must stay six floats");

using SurfacePointFn = Vec3 (*)(float u, float v);

// Samples fn on (nu + 1) x (nv + 1) points, row by row (v outer), and computes the smoothed
// normals, without touching OpenGL. Index of sample (i, j): i * (nu + 1) + j. False when the
// grid cannot be allocated.
bool SampleSurface(float uStart, float uEnd, int nu, float vStart, float vEnd, int nv,
                   SurfacePointFn fn, bool wrap, std::vector<MeshVertex>& grid);

// Samples the surface and emits it as nv strips of 2 (nu + 1) vertices with glTexCoord2f,
// glNormal3fv, glVertex3fv. Needs a current context; the caller opens and closes any list.
void TessellateSurface(float uStart, float uEnd, int nu, float vStart, float vEnd, int nv,
                       SurfacePointFn fn, bool wrap);

// Torus around the y axis, tube-centre radius 2.5, tube radius 0.5.
Vec3 TorusPoint(float u, float v);
