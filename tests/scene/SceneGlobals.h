// The scene's program-wide values as a fresh process has them, for fixtures that set the
// scene up and must leave the next test of the same executable starting as the demo does.
#pragma once

#include "overlay/Overlay.h"
#include "scene/FurScene.h"

inline void ResetSceneGlobals()
{
    for (FurModel& model : FurModels)
        model = FurModel{};
    CurrentModel = 1;
    FurTexture = SurfaceProgram = TerrainProgram = 0;
    SetShowFps(false);
    LogLines.clear();
    HudLines.clear();
}
