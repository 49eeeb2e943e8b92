// The scene's shared records with their start values.
#include "scene/SceneState.h"

namespace {

// The records with their start values: the names of the header refer into it.
struct SceneRecords {
    FurModel furModels[ModelCount] = {};
    int currentModel = TerrainModel;  // the demo opens on the terrain
    bool blendLayers = false;
    float layerAccumulator = 0.0f;
    unsigned furTexture = 0;
    unsigned surfaceProgram = 0;
    unsigned terrainProgram = 0;
};
SceneRecords records;

}  // namespace

FurModel (&FurModels)[ModelCount] = records.furModels;
int& CurrentModel = records.currentModel;
bool& BlendLayers = records.blendLayers;
float& LayerAccumulator = records.layerAccumulator;
unsigned& FurTexture = records.furTexture;
unsigned& SurfaceProgram = records.surfaceProgram;
unsigned& TerrainProgram = records.terrainProgram;

void ResetSceneRecords() { records = {}; }
