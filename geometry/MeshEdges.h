// The edges of a triangle mesh, each with the normals of the faces on either side: what fins
// along the silhouettes are built from. Pure computation, no OpenGL.
#pragma once

#include <vector>

#include "geometry/Surface.h"

// One edge between vertices a < b. faceCount is 1 on the border of an open mesh (the second
// normal is then a copy of the first) and 2 inside it.
struct MeshEdge {
    unsigned a;
    unsigned b;
    Vec3 faceNormal[2];
    int faceCount;
};

// The triangles of a grid of `columns` x `rows` samples (index i * columns + j), split as the
// strips of Surface and Terrain draw them: in each cell (i, j), (i, j) (i+1, j) (i, j+1) and
// (i, j+1) (i+1, j) (i+1, j+1). With wrapColumns (wrapRows) the last column (row) is the first
// one again and the triangles use the first's indices, so that the seam has shared edges.
std::vector<unsigned> GridTriangles(int columns, int rows, bool wrapColumns, bool wrapRows);

// Every distinct edge of the triangles (three indices each), in the order first met, with the
// unit normals of its faces, turned to the side of the vertex normals. Degenerate triangles
// (a repeated index or no area) are skipped. An edge shared by more than two faces keeps the
// first two.
std::vector<MeshEdge> MeshEdgeList(const std::vector<MeshVertex>& vertices,
                                   const std::vector<unsigned>& triangles);
