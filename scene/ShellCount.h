// The shell count that follows the screen (--shells auto): enough shells that two adjacent
// ones lie at most half a pixel apart on the screen where the model comes nearest the eye.
#pragma once

#include <vector>

#include "geometry/Surface.h"
#include "scene/SceneState.h"

constexpr unsigned LeastAutoShells = 1;
constexpr unsigned MostAutoShells = 1000;
// The largest gap between adjacent shells on the screen, in pixels.
constexpr float AutoShellGap = 0.5f;

// Points of a model's surface in world coordinates (the scene's lift of the models included)
// with their normals, dense enough that a pose close to the surface finds one near the
// nearest point: TorusModel or TerrainModel. Made once, on first use.
const std::vector<MeshVertex>& ShellCountSamples(int model);

// The count for a fur of height furHeight over the samples seen through view (world to eye)
// and projection (eye to clip, column-major as OpenGL keeps them) on a viewport viewportHeight
// pixels high. A shell at share f of the height lies f furHeight along the normal, so adjacent
// shells are furHeight / (N - 1) apart, which at depth z covers that times the focal length
// in pixels over z. Counted are the roots and tips inside the view and in front of the eye;
// the nearest of them sets N, from LeastAutoShells to MostAutoShells (the least when none is
// in view or there is no fur).
unsigned ScreenShellCount(const std::vector<MeshVertex>& samples, float furHeight,
                          const float view[16], const float projection[16], int viewportHeight);
