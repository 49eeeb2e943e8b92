// Additions to the shells that the user switches on: fins along the silhouettes, and strands
// bent by gravity and swayed by wind. Off, they leave every shell exactly as drawn without
// them: nothing of them reaches OpenGL.
#pragma once

#include "scene/SceneState.h"

struct FurLook {
    bool fins = false;
    float gravity = 0.0f;        // how far the tips lean downward; 0 keeps them straight
    float wind = 0.0f;           // how far the tips lean with the wind; 0 is no wind
    bool fittedStrands = false;  // each model its own strand texture, not the shared grass
    bool autoShells = false;     // the shell count follows the screen (ShellCount.h)
    bool strandLight = false;    // a highlight across the strands and a rim where seen side-on
    int msaa = 0;              // samples a pixel of the multisampled frame (2, 4 or 8); 0 for none
    bool softEdges = false;    // shells blended by their strands' coverage of each pixel
    bool filledSlabs = false;  // with soft edges: each shell also covers for the strands up to
                               // the next, as many as the view ray crosses there
};

// The strand light's weights of the highlight and the rim, on the shells and on the fins.
constexpr float StrandHighlight = 0.6f;
constexpr float StrandRim = 0.5f;

// Written by SceneApplyStartValues (with the fins only when they could be built, and msaa only
// when the multisampled frame could be made), and autoShells switched off by SceneRender when
// the D and C keys step the count; read by SceneRender.
extern FurLook& SceneLook;
// The wind's phase in cycles, in [0, 1): advanced by SceneRender with the frame time while
// there is wind.
extern float& WindPhase;
// Puts the look and the wind's phase back as a fresh process has them; called by
// ResetSceneState.
void ResetLookState();

// Cycles a second of the gusts' wave, and the wind's direction over the ground (unit).
constexpr float WindCycles = 0.4f;
constexpr float WindDirection[3] = {0.8f, 0.0f, 0.6f};

// Program local parameters 1 and 2 of the bound program for the model's fur height and the
// look's gravity and wind: 1 = (gravity lean, 1 / fur height), 2 = (wind lean, phase). Sets
// nothing while neither bends the strands.
void SetBendParameters(const FurModel& m);
// Program local parameter 3 of the bound program, the strand light's weights (highlight,
// rim, 0, 0). Sets nothing while the strand light is off.
void SetStrandLightParameters();
// Puts program local parameter 3 of both shell programs back to 0, for SceneSetLook when the
// strand light goes off. Binds the programs.
void ClearStrandLightParameters();
// Puts program local parameters 1 and 2 of both shell programs back to 0, for SceneSetLook
// when it switches gravity and wind off. Binds the programs.
void ClearBendParameters();
// Advances WindPhase by the frame time while there is wind.
void AdvanceWind(float seconds);

// Loads the strand textures made for each model (fur.tga for the torus, blades.tga for the
// terrain), which then take the shared texture's place while that model is shown. False,
// with one line on standard error, when either cannot be read; the demo then draws both
// models with the shared texture.
bool LoadFittedStrands();

// Builds the fin geometry of both models from their meshes' edges, the fin program and the
// fin texture, once. False, with one line on standard error, when the driver or the texture
// file cannot give them; the demo then runs without fins.
bool BuildFins();
// Loads the torus's fin texture in the fur palette (fins-fur.tga), which its fins draw with while
// the look has the fitted strands; after BuildFins. False, with one line on standard error, when
// it cannot be read: the torus's fins then keep fins.tga.
bool LoadFurFinTexture();
// Draws the fins of the model (TorusModel or TerrainModel) over its shells, with the model's
// transform loaded, and puts back the scene's state (texture, blending, culling, depth
// writes). The shells' program is left unbound.
void DrawFins(const FurModel& m, int model);
void ReleaseFins();
// True once BuildFins has built them, until ReleaseFins.
bool FinsBuilt();
// Forgets the fins' names without deleting anything (ReleaseFins deletes them); called by
// ResetSceneState.
void ResetFinState();

// The fin program's text (ARB vertex program), compiled by BuildFins.
extern const char* const FinProgramText;
