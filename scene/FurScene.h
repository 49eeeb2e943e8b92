// The fur scene: two models drawn every frame as stacked shells of one display list, their
// set-up and release, and the frame that reads the scene's keys and draws the model shown.
#pragma once

#include "scene/SceneState.h"

// Puts the scene's state back as a fresh process has it. Deletes nothing: after SceneShutdown,
// or with the context the objects lived in already gone.
void ResetSceneState();

bool SceneInit();
// i / (N - 1) as a float; 0 for a single shell, whose denominator would be zero.
float ShellFraction(unsigned shell, unsigned layerCount);
void SceneRender();
void SceneShutdown();
// Puts the fur texture's filtering back as it is without Q (the base level alone, no
// anisotropy) and leaves the texture bound, for a caller that releases Q and then draws with
// the texture before the next SceneRender (the benchmark's peers).
void ReleaseAnisotropy();
