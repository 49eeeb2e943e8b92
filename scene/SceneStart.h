// What the command line may change in the scene: the start values of the model shown first.
#pragma once

#include <optional>

#include "scene/FurLook.h"

// A camera pose as the command line gives it: the eye's position in the world (the models'
// centres lie 4 below the origin) and its turns in degrees, yaw about the vertical (to the
// right, towards +x) and pitch down from the horizontal.
struct ViewPose {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
};

// The camera pose the model shown first starts from: one of the named poses of that model, or
// the pose given in numbers.
struct StartView {
    enum class Name { Start, Close, Grazing, Given };
    Name name = Name::Start;  // Start: the pose SceneInit sets, as without the option
    ViewPose given;           // read only for Given
};

// The named poses of a model (TorusModel or TerrainModel) other than Start, as numbers: Close fills
// the window with the model, its strands a few pixels wide; Grazing looks along a silhouette.
ViewPose NamedViewPose(StartView::Name name, int model);

// Each value applies only when it is given; the rest keep SceneInit's values.
struct SceneStartValues {
    std::optional<int> model;            // TorusModel or TerrainModel; without it the terrain
    std::optional<unsigned> layerCount;  // at least 1
    std::optional<float> furHeight;
    std::optional<float> furSize;
    FurLook look;    // fins, gravity and wind, for both models
    StartView view;  // the camera pose of the model shown first
};

// Called once after SceneInit has succeeded and before the first SceneRender. Both models
// have the same camera pose then, so choosing the model moves no camera; a view other than
// Start moves the camera of the model shown first, and the other keeps SceneInit's pose.
void SceneApplyStartValues(const SceneStartValues& values);

// The scene's setters, for SceneApplyStartValues and for a caller that draws frames of its own
// choosing (the benchmark, the tests); each takes effect from the next SceneRender.
// The model shown, TorusModel or TerrainModel (another number changes nothing); the camera
// stays.
void SceneShowModel(int model);
// The shell count of one model; a count below 1 or another model changes nothing.
void SceneSetLayerCount(int model, unsigned layerCount);
// The look, with the fins only when they are built (BuildFins) and the shells' multisampled
// path while msaa asks for it and a multisampled frame exists. Neither makes anything: the
// fins and the frame are made beforehand. Switching the bend off puts the shell programs'
// bend parameters back to 0, and switching the strand light off its weights; a look that never
// bent or lit the strands touches no OpenGL state for them. Once the fitted strands are loaded
// (LoadFittedStrands), the look's fittedStrands chooses between them and the shared texture.
void SceneSetLook(const FurLook& look);
