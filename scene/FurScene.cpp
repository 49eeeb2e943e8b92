// The fur scene: the torus and the terrain, each one display list drawn once per shell with a
// rising alpha threshold, grey level and vertex-program lift.
#include "scene/FurScene.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

#include "files/DataFolder.h"
#include "geometry/Noise.h"
#include "geometry/Surface.h"
#include "geometry/Terrain.h"
#include "glext/Extensions.h"
#include "math/Camera.h"
#include "overlay/Overlay.h"
#include "scene/FurLook.h"
#include "scene/ProgramReload.h"
#include "scene/SceneHelp.h"
#include "scene/SceneKeys.h"
#include "scene/ShellCount.h"
#include "scene/ShellCoverage.h"
#include "scene/VertexProgram.h"
#include "window/FrameClock.h"
#include "window/MultisampleFrame.h"
#include "window/RenderContext.h"
#include "window/Window.h"

namespace {

// The objects the scene made and the textures' state, with their start values (the records
// shared with the rest of the scene are in SceneState.h); ResetSceneState puts them back as the
// program starts.
struct SceneObjects {
    bool created = false;  // SceneInit has made the GL objects that SceneShutdown deletes
    // The shared texture and, with fitted strands, each model's own (0 while not loaded);
    // FurTexture is the one the model shown draws with.
    unsigned sharedTexture = 0;
    unsigned fittedTextures[ModelCount] = {0, 0};
    // Each of these textures' mipmap levels were asked for (the first frame with Q held
    // does it), and made: 0 the shared texture, 1 and 2 the fitted ones of the torus and the
    // terrain.
    bool furTextureLevelsTried[3] = {false, false, false};
    bool furTextureLevels[3] = {false, false, false};
    // The frame being drawn goes into the multisampled frame; the driver refused that frame's
    // storage at the size of the frames before (said once on standard error).
    bool multisampled = false;
    bool storageRefused = false;
};
SceneObjects sceneState;

constexpr float Pi = 3.1415927f;

// Soft edges, for each model with the shared strands and with its own, measured at the start
// and close views (README, Looks): the values that bring its soft shells nearest their ideal
// frame. The torus, minified across its tube, needs finer levels of the grass than the
// terrain does; the terrain's blades are three times as dense as the grass.
constexpr SoftEdgeTuning SoftEdges[ModelCount][2] = {
    {{-1.75f, 120.0f, 1.0f}, {-0.75f, 120.0f, 1.0f}},  // torus: grass, fur
    {{-0.75f, 120.0f, 1.0f}, {0.0f, 360.0f, 1.5f}},    // terrain: grass, blades
};
const SoftEdgeTuning& CurrentSoftEdges()
{
    const bool own = FurTexture != 0 && FurTexture == sceneState.fittedTextures[CurrentModel];
    return SoftEdges[CurrentModel][own ? 1 : 0];
}

// Threshold, grey and lift of shell i of count.
void SetShellState(unsigned i, unsigned count, float furHeight)
{
    const float f = ShellFraction(i, count);
    if (sceneState.multisampled || ShellCoverageSoft)
        ShellCoverageShell(FurTexture, f);
    else
        glAlphaFunc(GL_GEQUAL, f);
    const auto grey = [](float share) { return float(0.3 + (1.0 - 0.3) * double(share)); };
    const float g = grey(f);
    glColor3f(g, g, g);
    const float h = float(double(f) * double(furHeight));
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, h, h, h, h);
    if (ShellCoverageSoft) {
        // The height between two shells in strands across, and the grey of the shell below.
        const float step = count > 1 ? furHeight / float(count - 1) : 0.0f;
        const float below = i > 0 ? grey(ShellFraction(i - 1, count)) : 0.0f;
        ShellCoverageLayer(i > 0, CurrentSoftEdges().strandsAcross * step, below / g);
    }
}

// Unblended, a pixel keeps the nearest fragment that passes its shell's alpha test, whatever
// order the shells come in, and the order only settles depth ties. Drawn outermost first, the
// depth test drops the inner shells' hidden fragments before they are textured, and GL_LEQUAL
// gives a tie between two shells to the inner one as the innermost-first order does; a tie
// between two triangles of one shell (where a lifted shell folds through itself) would go
// the other way. A depth buffer of 24 bits or more has practically none of those; one of 16
// bits has enough of them at tall fur to show, so it keeps the innermost-first order.
bool OutermostFirst()
{
    if (BlendLayers || ShellCoverageSoft)
        return false;  // blended shells are drawn over what lies below them
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    return depthBits >= 24;
}

// Q: the highest anisotropy while the key is held, 1 otherwise. llvmpipe filters a texture
// without mipmap levels anisotropically at the base level, at seconds a frame; with levels and
// a mipmapped minification filter the same anisotropy costs a few plain frames. So the levels
// are made the first time Q is held, and the mipmapped filter is used only while it is held:
// without Q the filter is the base level's GL_LINEAR, and the picture is what it always was.
void ApplyAnisotropy(bool held, GLfloat highest)
{
    const int slot = FurTexture != 0 && FurTexture == sceneState.fittedTextures[CurrentModel]
                         ? 1 + CurrentModel
                         : 0;
    if (held && !sceneState.furTextureLevelsTried[slot]) {
        sceneState.furTextureLevelsTried[slot] = true;
        sceneState.furTextureLevels[slot] = MakeTextureLevels();
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    held && sceneState.furTextureLevels[slot] ? GL_LINEAR_MIPMAP_LINEAR
                                                              : GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, held ? highest : 1.0f);
}

}  // namespace

void ResetSceneState()
{
    sceneState = {};
    ResetSceneRecords();
    ResetLookState();
    ResetFinState();
}

float ShellFraction(unsigned shell, unsigned layerCount)
{
    // A single shell has no outer end to spread over: it is drawn as the innermost one.
    if (layerCount < 2)
        return 0.0f;
    return float(double(shell) / double(layerCount - 1));
}

unsigned MakeTorusList()
{
    const unsigned list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    TessellateSurface(0, 2.0f * Pi, 30, 0, 2.0f * Pi, 30, TorusPoint, true);
    glEndList();
    return list;
}

void FillSceneNoise()
{
    SeedRandom(2000);
    FillNoiseLattice();
}

unsigned MakeTerrainList()
{
    SetTerrainGrid(30, 30);
    return BuildTerrain();
}

unsigned LoadModelProgram(int model)
{
    return model == TorusModel ? LoadVertexProgram(DataFilePath("p1.vsh"),
                                                   "the torus is not drawn (no vertex program)")
                               : LoadVertexProgram(DataFilePath("p2.vsh"),
                                                   "the terrain is not drawn (no vertex program)");
}

unsigned LoadSharedFurTexture() { return LoadTexture(DataFilePath("grass2.tga"), false); }

bool SceneInit()
{
    if (!ExtensionFlags.GL_ARB_vertex_program)
        return false;

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glEnable(GL_ALPHA_TEST);
    glColor3f(1, 1, 1);
    // The reverse of the usual pairing: the shell keeps source-alpha of what lies below.
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);

    glClearColor(0.3f, 0.0f, 0.0f, 1.0f);

    CameraTranslate(0, 0, -10);
    CameraRotateX(0.5235988f);
    CameraTranslate(0, -1, 0);

    FurModels[TorusModel].layerCount = 30;
    FurModels[TorusModel].displayList = MakeTorusList();
    FurModels[TorusModel].furHeight = 0.3f;
    FurModels[TorusModel].furSize = 1.0f;
    FurModels[TorusModel].pose = GetCameraPose();

    FillSceneNoise();  // nothing draws from the generator before
    FurModels[TerrainModel].layerCount = 30;
    FurModels[TerrainModel].displayList = MakeTerrainList();
    FurModels[TerrainModel].furHeight = 0.5f;
    FurModels[TerrainModel].furSize = 0.5f;
    FurModels[TerrainModel].pose = GetCameraPose();

    // Without its program a model is not drawn at all; standard error says so. The terrain's
    // program stays bound.
    ForgetReloadLines();
    SurfaceProgram = LoadModelProgram(0);
    TerrainProgram = LoadModelProgram(1);

    // Stays bound for the whole run, unless fitted strands take its place.
    FurTexture = LoadSharedFurTexture();
    sceneState.sharedTexture = FurTexture;
    SetShowFps(true);
    sceneState.created = true;
    return true;
}

bool LoadFittedStrands()
{
    const char* const files[ModelCount] = {"fur.tga", "blades.tga"};
    if (FurTexture != sceneState.sharedTexture)
        FurTexture = sceneState.sharedTexture;  // loaded again: the earlier ones go
    glDeleteTextures(2, sceneState.fittedTextures);
    for (int model = 0; model < ModelCount; ++model) {
        sceneState.fittedTextures[model] = LoadTexture(DataFilePath(files[model]), true);
        if (sceneState.fittedTextures[model] == 0) {
            std::fprintf(stderr, "furdemo: --strands fitted: no %s; both models keep %s\n",
                         files[model], "the shared strands");
            glDeleteTextures(2, sceneState.fittedTextures);
            sceneState.fittedTextures[0] = sceneState.fittedTextures[1] = 0;
            glBindTexture(GL_TEXTURE_2D, FurTexture);
            return false;
        }
    }
    // The coverage textures made so far hold the shared texture's shares.
    ShellCoverageDropTextures();
    FurTexture = sceneState.fittedTextures[CurrentModel];
    glBindTexture(GL_TEXTURE_2D, FurTexture);
    return true;
}

void ReleaseAnisotropy()
{
    glBindTexture(GL_TEXTURE_2D, FurTexture);
    if (ExtensionFlags.GL_EXT_texture_filter_anisotropic)
        ApplyAnisotropy(false, 1.0f);
}

void SceneRender()
{
    ApplyModelKeys();
    FurModel& m = FurModels[CurrentModel];
    // Once the fitted strands are loaded, the model shown draws with its own while the look
    // asks for them and with the shared texture otherwise.
    if (sceneState.fittedTextures[0] != 0 || sceneState.fittedTextures[1] != 0) {
        const unsigned wanted = SceneLook.fittedStrands && sceneState.fittedTextures[CurrentModel]
                                    ? sceneState.fittedTextures[CurrentModel]
                                    : sceneState.sharedTexture;
        if (FurTexture != wanted) {
            FurTexture = wanted;
            glBindTexture(GL_TEXTURE_2D, FurTexture);
        }
    }

    if (ExtensionFlags.GL_EXT_texture_filter_anisotropic) {
        GLfloat maxAnisotropy = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
        ApplyAnisotropy(KeyDown('Q'), maxAnisotropy);
    }
    FurModel shown = m;  // the help lines show the values the frame starts from

    ApplyView();
    // Where the driver cannot make the multisampled frame at this size, the frame is drawn
    // as without multisampling, until a size where it can.
    sceneState.multisampled =
        ShellCoveragePerSample && MultisampleFrameBegin(ClientWidth, ClientHeight);
    if (ShellCoveragePerSample && !sceneState.multisampled && !sceneState.storageRefused)
        std::fprintf(stderr,
                     "furdemo: --msaa %d: %s; drawing without multisampling until it can "
                     "be made\n",
                     SceneLook.msaa, MultisampleFrameProblem());
    sceneState.storageRefused = ShellCoveragePerSample && !sceneState.multisampled;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, KeyDown('W') ? GL_LINE : GL_FILL);
    glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB,
                            CurrentModel == TorusModel ? SurfaceProgram : TerrainProgram);

    const float dt = GetFrameSeconds();
    ApplyFurKeys(m, dt);
    if (SceneLook.autoShells) {
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        m.layerCount = ScreenShellCount(ShellCountSamples(CurrentModel), m.furHeight, ViewMatrix.m,
                                        projection, ClientHeight);
    }
    shown.layerCount = m.layerCount;
    QueueSceneHelp(shown);
    // D and C leave the count from the screen: it steps from the count this frame draws, and
    // stays where the keys leave it.
    if (ApplyLayerKeys(m, dt))
        SceneLook.autoShells = false;

    if (CurrentModel == TorusModel) {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(m.furSize, 4.0f * m.furSize, 1.0f);
        glMatrixMode(GL_MODELVIEW);
    } else {
        const GLfloat planeS[4] = {m.furSize, 0, 0, 0};
        const GLfloat planeT[4] = {0, 0, m.furSize, 0};
        glTexGenfv(GL_S, GL_OBJECT_PLANE, planeS);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, planeT);
    }

    glEnable(GL_VERTEX_PROGRAM_ARB);
    glDisable(GL_BLEND);
    glTranslatef(0, -4, 0);
    AdvanceWind(dt);
    SetBendParameters(m);        // nothing unless gravity or wind bend the strands
    SetStrandLightParameters();  // nothing unless the strand light is on

    if (sceneState.multisampled || ShellCoverageSoft)
        ShellCoverageBegin(FurTexture, CurrentSoftEdges());
    const unsigned count = m.layerCount;
    if (OutermostFirst()) {
        // GL_LEQUAL hands a depth tie between two shells to the inner one, which comes later.
        glDepthFunc(GL_LEQUAL);
        for (unsigned i = count; i-- > 0;) {
            SetShellState(i, count, m.furHeight);
            glCallList(m.displayList);
        }
        glDepthFunc(GL_LESS);
        // The frame leaves the outermost shell's values behind, whichever way it went.
        if (count > 1)
            SetShellState(count - 1, count, m.furHeight);
    } else {
        for (unsigned i = 0; i < count; ++i) {
            if (BlendLayers && i > 0)
                glEnable(GL_BLEND);  // the innermost shell is never blended
            SetShellState(i, count, m.furHeight);
            glCallList(m.displayList);
        }
    }
    if (sceneState.multisampled || ShellCoverageSoft)
        ShellCoverageEnd(FurTexture);
    if (SceneLook.fins)
        DrawFins(m, CurrentModel);
    if (sceneState.multisampled)
        MultisampleFrameResolve();
    glDisable(GL_VERTEX_PROGRAM_ARB);
    FinishFrame();
}

void SceneShutdown()
{
    if (!sceneState.created)
        return;
    glDeleteLists(FurModels[TorusModel].displayList, 1);
    glDeleteLists(FurModels[TerrainModel].displayList, 1);
    glDeleteTextures(1, &sceneState.sharedTexture);
    glDeleteTextures(2, sceneState.fittedTextures);
    glext::glDeleteProgramsARB(1, &SurfaceProgram);
    glext::glDeleteProgramsARB(1, &TerrainProgram);
    ReleaseFins();
    ShellCoverageShutdown();
    sceneState.created = false;
}
