// What drawing costs on this renderer without the fur's own work: the same-triangle floor
// (the scene's display lists, lift and view on the cheapest state: a vertex program that only
// lifts and projects, no texture, no alpha or depth test), and for information the full-window
// fill (as many textured, alpha-tested window-sized layers as there are shells) and the
// rectangle fill (as many fragments per shell as the scene's shell rasterises, as
// screen-aligned rectangles, which the renderer fills tile by tile, flat-coloured).
#pragma once

#include <vector>

// N full-window quads, textured about one texel per pixel, alpha-tested against the shell
// thresholds, each nearer than the one before so that it passes the depth test like a rising
// shell; fixed-function. The fur texture must be bound.
void DrawWindowFill(unsigned count, int width, int height);

// The fragments the scene rasterises for each shell of the current model's layerCount shells:
// its own list, vertex program, lift and view, with the alpha and depth tests off, counted by
// an occlusion query per shell. Leaves the buffers to be cleared; BenchGlReady must have
// succeeded. Empty when the model has no shells.
std::vector<unsigned long> CountShellFragments(int model);

// Compiles the floor's vertex program; false (with the reason on standard error) when the
// driver refuses it. ReleaseTriangleFloor deletes it.
bool InitTriangleFloor();
void ReleaseTriangleFloor();

// The current scene's shells of `model`, each with its grey and lift, through the floor's
// program: the same triangles and fragments as SceneRender's, none of them textured, tested
// against alpha or depth, or blended. Culling stays as the scene set it.
void DrawTriangleFloor(int model);

// The fragments DrawTriangleFloor rasterises, counted with one occlusion query.
unsigned long CountTriangleFloorFragments(int model);

// Per shell, a flat-coloured area of exactly that many pixels: whole windows, then whole rows,
// then the rest of a row. Depth test, alpha test, texturing and blending off while it draws.
void DrawRectFill(const std::vector<unsigned long>& fragments, int width, int height);

// The fragments DrawRectFill rasterises, counted with one occlusion query.
unsigned long CountRectFillFragments(const std::vector<unsigned long>& fragments, int width,
                                     int height);
