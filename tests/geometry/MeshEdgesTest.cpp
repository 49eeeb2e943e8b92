// The edge list the fins are built from: every edge of a grid's triangles once, two faces
// inside the mesh and one on an open border, the face normals of unit length on the side of
// the vertex normals; on a closed surface (the torus) every edge has two faces.
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/MeshEdges.h"
#include "geometry/Surface.h"

namespace {

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A flat grid in the x-z plane, normals up, row i along z and column j along x.
std::vector<MeshVertex> FlatGrid(int columns, int rows)
{
    std::vector<MeshVertex> grid;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            grid.push_back(MeshVertex{Vec3(float(j), 0.0f, float(i)), Vec3(0.0f, 1.0f, 0.0f)});
    return grid;
}

TEST(MeshEdges, GridEdgesAreCountedOnceWithTheirFaces)
{
    const struct {
        int columns, rows;
    } cases[] = {{2, 2}, {3, 2}, {4, 5}, {30, 30}};
    for (const auto& c : cases) {
        const std::vector<MeshVertex> grid = FlatGrid(c.columns, c.rows);
        const std::vector<unsigned> triangles = GridTriangles(c.columns, c.rows, false, false);
        ASSERT_EQ(triangles.size(), std::size_t(6 * (c.columns - 1) * (c.rows - 1)));
        const std::vector<MeshEdge> edges = MeshEdgeList(grid, triangles);
        const int cells = (c.columns - 1) * (c.rows - 1);
        // Along x, along z, and one diagonal per cell.
        const int expected = (c.columns - 1) * c.rows + c.columns * (c.rows - 1) + cells;
        EXPECT_EQ(int(edges.size()), expected) << c.columns << " x " << c.rows;
        const int border = 2 * (c.columns - 1) + 2 * (c.rows - 1);
        int single = 0;
        std::set<std::pair<unsigned, unsigned>> seen;
        for (const MeshEdge& e : edges) {
            EXPECT_LT(e.a, e.b);
            EXPECT_TRUE(seen.insert({e.a, e.b}).second) << "edge " << e.a << "-" << e.b << " twice";
            single += e.faceCount == 1;
            for (const Vec3& n : e.faceNormal) {
                EXPECT_NEAR(n.Length(), 1.0f, 1e-6f);
                EXPECT_GT(Dot(n, Vec3(0, 1, 0)), 0.999f) << "turned to the vertex normals' side";
            }
        }
        EXPECT_EQ(single, border) << "only the border edges have one face";
    }
}

TEST(MeshEdges, FaceNormalsOnEitherSideOfAFold)
{
    // Two triangles meeting at the edge 0-1 along z, one tilted up towards -x, one towards +x.
    std::vector<MeshVertex> v = {{Vec3(0, 0, 0), Vec3(0, 1, 0)},
                                 {Vec3(0, 0, 1), Vec3(0, 1, 0)},
                                 {Vec3(-1, -1, 0), Vec3(0, 1, 0)},
                                 {Vec3(1, -1, 0), Vec3(0, 1, 0)}};
    const std::vector<MeshEdge> edges = MeshEdgeList(v, {0, 1, 2, 0, 3, 1});
    ASSERT_EQ(edges.size(), 5u);
    const MeshEdge& fold = edges[0];
    ASSERT_EQ(fold.a, 0u);
    ASSERT_EQ(fold.b, 1u);
    ASSERT_EQ(fold.faceCount, 2);
    const float s = std::sqrt(0.5f);
    EXPECT_NEAR(fold.faceNormal[0].x, -s, 1e-6f);
    EXPECT_NEAR(fold.faceNormal[0].y, s, 1e-6f);
    EXPECT_NEAR(fold.faceNormal[1].x, s, 1e-6f);
    EXPECT_NEAR(fold.faceNormal[1].y, s, 1e-6f);
}

TEST(MeshEdges, TheTorusIsClosedAcrossItsSeams)
{
    std::vector<MeshVertex> grid;
    ASSERT_TRUE(SampleSurface(0, 6.2831855f, 30, 0, 6.2831855f, 30, TorusPoint, true, grid));
    const std::vector<MeshEdge> edges = MeshEdgeList(grid, GridTriangles(31, 31, true, true));
    EXPECT_EQ(edges.size(), std::size_t(3 * 30 * 30));
    for (const MeshEdge& e : edges) {
        EXPECT_EQ(e.faceCount, 2) << "edge " << e.a << "-" << e.b << " lies on an open seam";
        EXPECT_GT(Dot(e.faceNormal[0], e.faceNormal[1]), 0.9f)
            << "neighbouring faces of a smooth surface";
    }
}

TEST(MeshEdges, DegenerateTrianglesAreSkipped)
{
    const std::vector<MeshVertex> v = FlatGrid(2, 2);
    EXPECT_TRUE(MeshEdgeList(v, {0, 0, 1}).empty()) << "a repeated index";
    EXPECT_TRUE(MeshEdgeList(v, {0, 1, 9}).empty()) << "an index past the vertices";
    const std::vector<MeshVertex> line = {{Vec3(0, 0, 0), Vec3(0, 1, 0)},
                                          {Vec3(1, 0, 0), Vec3(0, 1, 0)},
                                          {Vec3(2, 0, 0), Vec3(0, 1, 0)}};
    EXPECT_TRUE(MeshEdgeList(line, {0, 1, 2}).empty()) << "no area";
    EXPECT_TRUE(GridTriangles(1, 5, false, false).empty());
}

}  // namespace
