// Tessellation of a parametric surface into a grid of samples with smoothed normals, sent
// to OpenGL as triangle strips; and the torus of the first model.
#include "geometry/Surface.h"

#include <GL/gl.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// Adds the unit normal of one face when the face is not degenerate.
void AddFaceNormal(Vec3& sum, const Vec3& face)
{
    if (face.LengthSquared() > 0.0f)
        sum += face.Normalized();
}

}  // namespace

// Positions first, row by row (v outer), then the normals from the four neighbours. The
// interior parameters are float running sums of the steps; the last column and row are
// pinned to exactly uEnd and vEnd.
bool SampleSurface(float uStart, float uEnd, int nu, float vStart, float vEnd, int nv,
                   SurfacePointFn fn, bool wrap, std::vector<MeshVertex>& grid)
{
    grid.clear();
    if (nu < 1 || nv < 1 || fn == nullptr)
        return false;
    const std::size_t columns = std::size_t(nu) + 1;
    const std::size_t rows = std::size_t(nv) + 1;
    if (columns > std::numeric_limits<std::size_t>::max() / sizeof(MeshVertex) / rows)
        return false;
    try {
        grid.resize(columns * rows);
    } catch (const std::bad_alloc&) {
        grid.clear();
        return false;
    } catch (const std::length_error&) {
        grid.clear();
        return false;
    }

    const float du = float((double(uEnd) - double(uStart)) / double(nu));
    const float dv = float((double(vEnd) - double(vStart)) / double(nv));

    float v = vStart;
    for (int i = 0; i <= nv; ++i) {
        if (i == nv)
            v = vEnd;
        float u = uStart;
        for (int j = 0; j <= nu; ++j) {
            if (j == nu)
                u = uEnd;
            grid[std::size_t(i) * columns + std::size_t(j)].position = fn(u, v);
            u = u + du;
        }
        v = v + dv;
    }

    auto at = [&grid, columns](int i, int j) -> const Vec3& {
        return grid[std::size_t(i) * columns + std::size_t(j)].position;
    };
    const Vec3 zero(0.0f, 0.0f, 0.0f);

    for (int i = 0; i <= nv; ++i) {
        for (int j = 0; j <= nu; ++j) {
            const Vec3& p = at(i, j);
            Vec3 ub = zero, uf = zero, vb = zero, vf = zero;
            if (j >= 1)
                ub = at(i, j - 1) - p;
            else if (wrap)
                ub = at(i, nu - 1) - p;
            if (j < nu)
                uf = at(i, j + 1) - p;
            else if (wrap)
                uf = at(i, 1) - p;
            if (i >= 1)
                vb = at(i - 1, j) - p;
            else if (wrap)
                vb = at(nv - 1, j) - p;
            if (i < nv)
                vf = at(i + 1, j) - p;
            else if (wrap)
                vf = at(1, j) - p;

            // All four products point along dP/dv x dP/du; the sum of unit face normals
            // is made unit again rather than averaged. A point where every face is
            // degenerate has no normal: it gets the zero vector instead of NaNs.
            Vec3 sum = zero;
            AddFaceNormal(sum, vb.Cross(ub));
            AddFaceNormal(sum, uf.Cross(vb));
            AddFaceNormal(sum, vf.Cross(uf));
            AddFaceNormal(sum, ub.Cross(vf));
            grid[std::size_t(i) * columns + std::size_t(j)].normal =
                sum.LengthSquared() > 0.0f ? sum.Normalized() : zero;
        }
    }
    return true;
}

// One strip per row pair; each vertex is texture coordinate, normal, position. s and t are
// float running sums of 1/nu and 1/nv, and a strip's upper t is passed on unchanged as the
// next strip's lower t. A grid that cannot be made emits nothing.
void TessellateSurface(float uStart, float uEnd, int nu, float vStart, float vEnd, int nv,
                       SurfacePointFn fn, bool wrap)
{
    std::vector<MeshVertex> grid;
    if (!SampleSurface(uStart, uEnd, nu, vStart, vEnd, nv, fn, wrap, grid))
        return;

    const std::size_t columns = std::size_t(nu) + 1;
    const float ds = float(1.0 / double(nu));
    const float dt = float(1.0 / double(nv));
    float tLo = 0.0f;
    float tHi = dt;
    for (int i = 0; i < nv; ++i) {
        glBegin(GL_TRIANGLE_STRIP);
        float s = 0.0f;
        for (int j = 0; j <= nu; ++j) {
            const MeshVertex& lo = grid[std::size_t(i) * columns + std::size_t(j)];
            const MeshVertex& hi = grid[std::size_t(i + 1) * columns + std::size_t(j)];
            glTexCoord2f(s, tLo);
            glNormal3fv(&lo.normal.x);
            glVertex3fv(&lo.position.x);
            glTexCoord2f(s, tHi);
            glNormal3fv(&hi.normal.x);
            glVertex3fv(&hi.position.x);
            s = s + ds;
        }
        glEnd();
        tLo = tHi;
        tHi = tHi + dt;
    }
}

// u runs around the tube (0 on the outer equator, pi/2 at the bottom), v around the y axis
// (0 on +x, pi/2 on +z). Trigonometry in double of the float arguments.
Vec3 TorusPoint(float u, float v)
{
    const double bigR = 2.5;
    const double smallR = 0.5;
    const double ring = bigR + smallR * std::cos(double(u));
    return Vec3(float(ring * std::cos(double(v))), float(-smallR * std::sin(double(u))),
                float(ring * std::sin(double(v))));
}
