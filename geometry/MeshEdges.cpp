// Edge list of a triangle mesh with the face normals on either side of each edge.
#include "geometry/MeshEdges.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace {

float Dot(const Vec3& a, const Vec3& b)
{
    // The products and their sum are formed in double, so the only rounding to float is on return.
    return float(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z);
}

}  // namespace

std::vector<unsigned> GridTriangles(int columns, int rows, bool wrapColumns, bool wrapRows)
{
    std::vector<unsigned> triangles;
    if (columns < 2 || rows < 2)
        return triangles;
    // The stride stays at the full column count even when wrapping, so the seam's duplicate
    // samples remain in the grid unreferenced. With 4 columns wrapped, (1, 3) gives 4 instead of
    // 7.
    auto index = [&](int i, int j) {
        if (wrapRows && i == rows - 1)
            i = 0;
        if (wrapColumns && j == columns - 1)
            j = 0;
        return unsigned(i * columns + j);
    };
    triangles.reserve(std::size_t(rows - 1) * std::size_t(columns - 1) * 6);
    for (int i = 0; i + 1 < rows; ++i)
        for (int j = 0; j + 1 < columns; ++j) {
            const unsigned lo0 = index(i, j), hi0 = index(i + 1, j);
            const unsigned lo1 = index(i, j + 1), hi1 = index(i + 1, j + 1);
            triangles.insert(triangles.end(), {lo0, hi0, lo1, lo1, hi0, hi1});
        }
    return triangles;
}

std::vector<MeshEdge> MeshEdgeList(const std::vector<MeshVertex>& vertices,
                                   const std::vector<unsigned>& triangles)
{
    std::vector<MeshEdge> edges;
    // Maps an edge's key to its position in edges; a position stays valid when push_back
    // reallocates, a pointer would not.
    std::unordered_map<std::uint64_t, std::size_t> byEnds;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const unsigned v[3] = {triangles[t], triangles[t + 1], triangles[t + 2]};
        // A grid wrapped with only two columns or rows yields such triangles, since both ends of a
        // cell get the same index.
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
            continue;
        if (v[0] >= vertices.size() || v[1] >= vertices.size() || v[2] >= vertices.size())
            continue;
        const Vec3& p0 = vertices[v[0]].position;
        Vec3 normal = (vertices[v[1]].position - p0).Cross(vertices[v[2]].position - p0);
        // Tested before Normalize, which has no direction to work with at zero length.
        if (normal.LengthSquared() <= 0.0f)
            continue;
        normal.Normalize();
        Vec3 smooth = vertices[v[0]].normal;
        smooth += vertices[v[1]].normal;
        smooth += vertices[v[2]].normal;
        // Makes the result independent of the triangle's winding; a sum of exactly zero leaves the
        // winding's own normal.
        if (Dot(normal, smooth) < 0.0f)
            normal.Set(-normal.x, -normal.y, -normal.z);

        for (int k = 0; k < 3; ++k) {
            unsigned a = v[k], b = v[(k + 1) % 3];
            // Neighbouring faces may run along an edge in opposite directions: 7 to 3 and 3 to 7
            // both become a = 3, b = 7 and share one key.
            if (a > b)
                std::swap(a, b);
            const std::uint64_t key = (std::uint64_t(a) << 32) | b;
            const auto found = byEnds.find(key);
            if (found == byEnds.end()) {
                byEnds.emplace(key, edges.size());
                edges.push_back(MeshEdge{a, b, {normal, normal}, 1});
            } else if (edges[found->second].faceCount == 1) {
                edges[found->second].faceNormal[1] = normal;
                edges[found->second].faceCount = 2;
            }
        }
    }
    return edges;
}
