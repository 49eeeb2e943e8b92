// The fur scene: two models drawn every frame as stacked shells of one display list, their
// set-up and release, and the frame that reads the scene's keys and draws the model shown.
#pragma once

#include "scene/SceneState.h"

// Puts the scene's state back as a fresh process has it. Deletes nothing: after SceneShutdown,
// or with the context the objects lived in already gone.
void ResetSceneState();

bool SceneInit();
// SceneInit's steps that make something, in its order, each returning what it made; the benchmark
// times them apart. The torus tessellated into a new display list; the generator seeded and the
// noise lattice filled; the terrain's grid into a new display list (after the noise); the model's
// vertex program (TorusModel, p1.vsh; TerrainModel, p2.vsh) found and compiled, with its overlay
// line, and 0 with one line on standard error when it cannot be; the shared fur texture, bound.
unsigned MakeTorusList();
void FillSceneNoise();
unsigned MakeTerrainList();
unsigned LoadModelProgram(int model);
unsigned LoadSharedFurTexture();
// i / (N - 1) as a float; 0 for a single shell, whose denominator would be zero.
float ShellFraction(unsigned shell, unsigned layerCount);
void SceneRender();
void SceneShutdown();
// Puts the fur texture's filtering back as it is without Q (the base level alone, no
// anisotropy) and leaves the texture bound, for a caller that releases Q and then draws with
// the texture before the next SceneRender (the benchmark's peers).
void ReleaseAnisotropy();
