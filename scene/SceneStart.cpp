// Start values from the command line: the model shown first, its camera pose and fur, and the
// look.
#include "scene/SceneStart.h"

#include <cstdio>

#include "math/Camera.h"
#include "scene/FurLook.h"
#include "scene/SceneState.h"
#include "scene/ShellCoverage.h"
#include "window/MultisampleFrame.h"

namespace {

constexpr float DegreesToRadians = 3.1415927f / 180.0f;

}  // namespace

ViewPose NamedViewPose(StartView::Name name, int model)
{
    // Torus: its ring of radius 2.5 around (0, -4, 0), its tube 0.5 thick. Terrain: 30 x 30
    // cells over the ground around the same centre.
    static const ViewPose Poses[ModelCount][2] = {
        {{0.0f, -1.2f, 3.6f, 0.0f, 45.0f}, {0.0f, -3.5f, 5.8f, 0.0f, 1.5f}},
        {{0.0f, -4.0f, 3.0f, 0.0f, 50.0f}, {0.0f, -2.6f, 8.0f, 0.0f, 4.0f}},
    };
    const int which = name == StartView::Name::Grazing ? 1 : 0;
    return Poses[model == TorusModel ? TorusModel : TerrainModel][which];
}

void SceneApplyStartValues(const SceneStartValues& values)
{
    if (values.model)
        SceneShowModel(*values.model);
    FurModel& m = FurModels[CurrentModel];
    if (values.view.name != StartView::Name::Start) {
        const ViewPose pose = values.view.name == StartView::Name::Given
                                  ? values.view.given
                                  : NamedViewPose(values.view.name, CurrentModel);
        SetCameraView(pose.x, pose.y, pose.z, pose.yaw * DegreesToRadians,
                      pose.pitch * DegreesToRadians);
        m.pose = GetCameraPose();
    }
    if (values.layerCount)
        SceneSetLayerCount(CurrentModel, *values.layerCount);
    if (values.furHeight)
        m.furHeight = *values.furHeight;
    if (values.furSize)
        m.furSize = *values.furSize;
    FurLook look = values.look;
    if (look.fittedStrands)
        look.fittedStrands = LoadFittedStrands();
    if (look.fins)
        look.fins = BuildFins();
    if (look.fins && look.fittedStrands)
        LoadFurFinTexture();
    // The frame is made in the context, with exactly the samples asked for; the shells then
    // keep their coverage on it.
    if (look.msaa > 0 && !MultisampleFrameInit(look.msaa)) {
        std::fprintf(stderr, "furdemo: --msaa %d: %s; drawing without multisampling\n", look.msaa,
                     MultisampleFrameProblem());
        look.msaa = 0;
    }
    SceneSetLook(look);
}

void SceneShowModel(int model)
{
    if (model == TorusModel || model == TerrainModel)
        CurrentModel = model;
}

void SceneSetLayerCount(int model, unsigned layerCount)
{
    if ((model == TorusModel || model == TerrainModel) && layerCount >= 1)
        FurModels[model].layerCount = layerCount;
}

void SceneSetLook(const FurLook& look)
{
    const bool wasBent = SceneLook.gravity != 0.0f || SceneLook.wind != 0.0f;
    const bool wasLit = SceneLook.strandLight;
    SceneLook = look;
    SceneLook.fins = look.fins && FinsBuilt();
    if (wasBent && look.gravity == 0.0f && look.wind == 0.0f)
        ClearBendParameters();  // the shells that follow are drawn unbent
    if (wasLit && !look.strandLight)
        ClearStrandLightParameters();  // and without the strand light
    if (look.msaa > 0) {
        ShellCoverageInit();
        // The coverage textures hold the shared texture's shares; the fitted strands draw
        // with the alpha test on each shell instead.
        if (look.fittedStrands)
            ShellCoverageDropTextures();
    } else {
        ShellCoverageShutdown();
    }
}
