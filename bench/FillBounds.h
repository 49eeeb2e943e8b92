// What filling costs on this renderer without the fur: the full-window fill (as many
// textured, alpha-tested window-sized layers as there are shells) and the coverage-matched
// bound (exactly as many fragments per shell as the scene's shell rasterises, drawn as
// screen-aligned quads on the cheapest fragment path: no texture, no tests, flat colour).
#pragma once

#include <vector>

// N full-window quads, textured about one texel per pixel, alpha-tested against the shell
// thresholds, each nearer than the one before so that it passes the depth test like a rising
// shell; fixed-function. The fur texture must be bound.
void DrawWindowFill(unsigned count, int width, int height);

// The fragments the scene rasterises for each shell of the current model's layerCount shells:
// its own list, vertex program, lift and view, with the alpha and depth tests off, counted by
// an occlusion query per shell. Leaves the buffers to be cleared; FetchBenchGl must have
// succeeded. Empty when the model has no shells.
std::vector<unsigned long> CountShellFragments(int model);

// Per shell, a flat-coloured area of exactly that many pixels: whole windows, then whole rows,
// then the rest of a row. Depth test, alpha test, texturing and blending off while it draws.
void DrawCoverageBound(const std::vector<unsigned long>& fragments, int width, int height);

// The fragments DrawCoverageBound rasterises, counted with one occlusion query.
unsigned long CountBoundFragments(const std::vector<unsigned long>& fragments, int width,
                                  int height);
