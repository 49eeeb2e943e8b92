// The tests' reset of the program-wide variables: each owner's own reset, called in turn.
#include "tests/support/ProgramState.h"

#include "app/MainLoop.h"
#include "app/WindowProc.h"
#include "files/DataFolder.h"
#include "overlay/Overlay.h"
#include "scene/FurScene.h"
#include "window/FrameClock.h"
#include "window/Window.h"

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
