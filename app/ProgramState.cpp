// Every owner's reset, called in turn.
#include "app/ProgramState.h"

#include "app/Launch.h"
#include "app/WindowProc.h"
#include "files/DataFolder.h"
#include "overlay/Overlay.h"
#include "scene/FurScene.h"
#include "window/FrameClock.h"
#include "window/Window.h"

void ResetProgramState()
{
    // A new owner of program-wide state needs its reset called here, or its values carry over into
    // the next start.
    ResetWindowState();
    ResetFrameClock();
    ResetDataFolders();
    ResetOverlayState();
    ResetSceneState();
    ResetWindowProcState();
    ResetLaunchState();
}
