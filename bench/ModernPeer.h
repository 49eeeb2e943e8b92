// The fur drawn the way one would write it today, as the benchmark's point of comparison:
// each mesh once in a vertex buffer, all shells in one instanced draw, a GLSL vertex shader
// that takes the shell index from the instance id and a fragment shader that discards
// below the shell's threshold. Same meshes, texture, camera and shell values as the scene.
#pragma once

#include <string>

// Fetches the GL 2.0-3.3 entry points, compiles both programs and uploads both meshes (the
// terrain's after the noise lattice has been filled). Needs a current context of version 3.3
// or later; false with the reason in `error` otherwise.
bool PeerInit(std::string& error);

// Draws model 0 (torus) or 1 (terrain) with layerCount shells into the current buffers,
// with mvp (column-major projection * model-view) and the texture bound to unit 0. Disables
// the fixed-function alpha test while it draws and restores it; leaves no program, buffer or
// vertex array bound.
void PeerDraw(int model, unsigned layerCount, float furHeight, float furSize, const float* mvp);

// Number of triangles of one shell of the model, as uploaded.
int PeerTriangleCount(int model);

void PeerShutdown();
