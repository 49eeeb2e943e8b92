// The scene's shared records: the two models and what every part of the scene draws with (the
// model shown, blending, the fur texture, the two shell programs). The floor of the scene: the
// parts above read and write these names, and this room knows none of them.
#pragma once

#include "math/Matrix4.h"

struct FurModel {
    unsigned layerCount;
    unsigned displayList;
    float furHeight;
    float furSize;
    Matrix4 pose;
};

// The models by their index into FurModels (and into every table kept per model).
constexpr int TorusModel = 0;
constexpr int TerrainModel = 1;
constexpr int ModelCount = 2;

// Written by SceneInit, the scene's keys and SceneShutdown, and from outside the keys only by
// the scene's setters (SceneShowModel, SceneSetLayerCount, SceneApplyStartValues) and
// SceneReloadProgram (the two programs); read by the scene itself and by the benchmark.
extern FurModel (&FurModels)[ModelCount];
extern int& CurrentModel;  // the model shown; the demo opens on the terrain
extern bool& BlendLayers;
extern float& LayerAccumulator;
extern unsigned& FurTexture;
extern unsigned& SurfaceProgram;  // the torus's shell program
extern unsigned& TerrainProgram;  // the terrain's
// Puts the records above back as a fresh process has them; called by ResetSceneState.
void ResetSceneRecords();
