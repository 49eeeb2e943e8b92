// The tests' reset of the program-wide variables: each owner's own reset, called in turn.
#include "tests/support/ProgramState.h"

#include "app/MainLoop.h"
#include "app/WindowProc.h"
#include "context/DataFolder.h"
#include "context/FrameClock.h"
#include "context/Window.h"
#include "overlay/Overlay.h"
#include "scene/FurScene.h"

void ResetShellState()
{
    ResetWindowProcState();
    ResetMainLoopState();
}

void ResetProgramState()
{
    ResetWindowState();
    ResetFrameClock();
    ResetDataFolders();
    ResetOverlayState();
    ResetSceneState();
    ResetShellState();
}
