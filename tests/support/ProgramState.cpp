// The start values of the program-wide variables, for the tests' reset.
#include "tests/support/ProgramState.h"

#include "app/MainLoop.h"
#include "app/WindowProc.h"
#include "context/FrameClock.h"
#include "overlay/Overlay.h"
#include "scene/FurLook.h"
#include "scene/FurScene.h"

void ResetFrameClock()
{
    FrameSeconds = 0.0f;
    FrameTimeCount = 0;
    for (float& entry : FrameTimeHistory)
        entry = 0.0f;
}

void ResetOverlayState()
{
    LogLines.clear();
    HudLines.clear();
    for (float& channel : TextColor)
        channel = 1.0f;
    SetShowFps(false);
    BeforeFinishFrame = nullptr;
}

void ResetSceneState()
{
    for (FurModel& model : FurModels)
        model = FurModel{};
    CurrentModel = 1;
    BlendLayers = false;
    LayerAccumulator = 0.0f;
    FurTexture = SurfaceProgram = TerrainProgram = 0;
    SceneLook = FurLook{};
    WindPhase = 0.0f;
}

void ResetShellState()
{
    SceneReady = false;
    EntryLineOpen = false;
    InputLine.clear();
    DragActive = false;
    DragLastX = DragLastY = 0;
    CameraKeysEnabled = true;
    QuitRequested = false;
}

void ResetProgramState()
{
    ResetFrameClock();
    ResetOverlayState();
    ResetSceneState();
    ResetShellState();
}
