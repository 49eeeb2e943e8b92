// The noise heightfield of the second model: a grid of positions and half-slope normals built
// in memory, then recorded as triangle strips into a display list and released.
#pragma once

#include "geometry/Surface.h"

// Terrain settings. Written by SetTerrainGrid (grid counts) and BuildTerrainList (the two
// scales); the sizes and offsets never change. Read by BuildTerrainList and TerrainHeight.
extern int TerrainGridX;
extern int TerrainGridZ;
extern float TerrainSizeX;
extern float TerrainSizeZ;
extern float TerrainNoiseOffsetX;
extern float TerrainNoiseOffsetZ;
extern float TerrainNoiseScale;
extern float TerrainHeightScale;

struct TerrainMesh {
    int countX;
    int countZ;
    float sizeX;
    float sizeZ;
    MeshVertex* vertices;  // countX * countZ, row i follows z, column j follows x
};

using HeightFn = float (*)(float x, float z);

void SetTerrainGrid(int countX, int countZ);
unsigned BuildTerrain();
unsigned BuildTerrainList(float heightScale, float noiseScale);
float TerrainHeight(float x, float z);
TerrainMesh* CreateTerrainMesh(float sizeX, float sizeZ, int countX, int countZ, HeightFn height);
unsigned CompileTerrainMesh(const TerrainMesh* mesh);
void DestroyTerrainMesh(TerrainMesh* mesh);
