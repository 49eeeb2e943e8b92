// What the command line may change in the scene: the start values of the model shown
// first, and a vertex program reloaded from its file while the demo runs.
#pragma once

#include <optional>
#include <string>

// Each value applies only when it is given; the rest keep SceneInit's values.
struct SceneStartValues {
    std::optional<int> model;  // 0 torus, 1 terrain; without it the terrain
    std::optional<unsigned> layerCount;  // at least 1
    std::optional<float> furHeight;
    std::optional<float> furSize;
};

// Called once after SceneInit has succeeded and before the first SceneRender. Both models
// have the same camera pose then, so choosing the model moves no camera.
void SceneApplyStartValues(const SceneStartValues& values);

// Reads the program file again (p1.vsh or p2.vsh, looked up as at set-up) and puts the new program in the place of the model's
// program (the torus's or the terrain's, by the name it was loaded from at set-up),
// deleting the old one. The compilation line is written as at start. A file that cannot
// be opened leaves the program in use. False for a name that is neither program's.
bool SceneReloadProgram(const std::string& fileName);
