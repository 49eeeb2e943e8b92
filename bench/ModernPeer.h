// The fur drawn the way one would write it today, as the benchmark's points of comparison:
// each mesh once in a vertex buffer, a GLSL vertex shader that lifts the shell along the
// normal and a fragment shader that discards below the shell's threshold. Same meshes,
// texture, camera and shell values as the scene; blending is off, as in the scene by default.
#pragma once

#include <string>

enum class PeerOrder {
    InstancedInnerFirst,  // all shells in one instanced draw, innermost first (the scene's order)
    OuterFirst,           // one draw per shell, outermost first: the depth test drops hidden
                          // fragments before they are shaded
    OuterFirstSingle,     // outermost first in one instanced draw
};

// Compiles both programs and uploads both meshes (the terrain's after the noise lattice has
// been filled). BenchGlReady must have succeeded on this context; false with the reason in
// `error` otherwise.
bool PeerInit(std::string& error);

// Draws model 0 (torus) or 1 (terrain) with layerCount shells into the current buffers, with
// the current model-view and projection matrices (as the scene's programs read them) and the
// texture bound to unit 0. Disables the fixed-function alpha test and blending while it draws
// and restores both, and the depth function; leaves no program, buffer or vertex array bound.
void PeerDraw(PeerOrder order, int model, unsigned layerCount, float furHeight, float furSize);

// Number of triangles of one shell of the model, as uploaded.
int PeerTriangleCount(int model);

void PeerShutdown();
