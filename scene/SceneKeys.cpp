// The scene's held keys.
#include "scene/SceneKeys.h"

#include "math/Camera.h"
#include "window/Window.h"

namespace {

void ShowModel(int model)
{
    if (CurrentModel == model)
        return;
    // Saved before SetCameraPose replaces the camera and while CurrentModel still names the
    // outgoing model; any later, the pose would land in the wrong record.
    FurModels[CurrentModel].pose = GetCameraPose();
    SetCameraPose(FurModels[model].pose);
    CurrentModel = model;
}

}  // namespace

void ApplyModelKeys()
{
    if (KeyDown('1'))
        ShowModel(TorusModel);
    // Tested last, so with both keys held the terrain ends up shown.
    if (KeyDown('2'))
        ShowModel(TerrainModel);
}

void ApplyFurKeys(FurModel& m, float seconds)
{
    if (KeyDown('A'))
        m.furSize += 0.5f * seconds;
    if (KeyDown('Y'))
        m.furSize -= 0.5f * seconds;
    if (KeyDown('S'))
        m.furHeight += 0.5f * seconds;
    if (KeyDown('X'))
        m.furHeight -= 0.5f * seconds;
}

bool ApplyLayerKeys(FurModel& m, float seconds)
{
    // Frames of 0.02 s add 0.4 each: 0.4, 0.8, then 1.2 passes 1 and adds a layer on the third.
    if (KeyDown('D'))
        LayerAccumulator += 20.0f * seconds;
    if (KeyDown('C'))
        LayerAccumulator -= 20.0f * seconds;
    if (KeyDown('F'))
        BlendLayers = true;
    if (KeyDown('V'))
        BlendLayers = false;

    // At most one layer more or less per frame; the excess over one is dropped.
    if (LayerAccumulator > 1.0f) {
        LayerAccumulator = 0.0f;
        m.layerCount += 1;
        return true;
    }
    if (LayerAccumulator < -1.0f) {
        LayerAccumulator = 0.0f;
        // The count is unsigned, so stopping at 1 also keeps it from wrapping below 0.
        if (m.layerCount > 1)
            m.layerCount -= 1;
        return true;
    }
    return false;
}
