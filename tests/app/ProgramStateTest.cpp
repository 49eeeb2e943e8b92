// The one reset of the program: whatever a run left in any owner's record, the next run in
// the same process starts from the state a fresh process has.
#include <string>

#include <gtest/gtest.h>

#include "app/Launch.h"
#include "app/MainLoop.h"
#include "app/ProgramState.h"
#include "app/WindowProc.h"
#include "files/DataFolder.h"
#include "overlay/Overlay.h"
#include "scene/FurLook.h"
#include "scene/FurScene.h"
#include "window/FrameClock.h"
#include "window/Window.h"

TEST(ProgramState, EveryOwnersRecordStartsAgain)
{
    ResetProgramState();
    ClientWidth = 640;
    FrameSeconds = 0.5f;
    RecordFrameTime(0.5f);
    SetDataFolder("/somewhere");
    HudPrint("a line");
    CurrentModel = 0;
    SceneLook.msaa = 4;
    SceneLook.fins = true;
    CameraKeysEnabled = false;
    QuitRequested = true;
    InputLine = "typed";
    RunOptions.frames = 3;

    ResetProgramState();
    EXPECT_EQ(ClientWidth, 0);
    EXPECT_EQ(FrameSeconds, 0.0f);
    EXPECT_EQ(FrameTimeCount, 0);
    EXPECT_EQ(dataFolderState.named, "");
    EXPECT_TRUE(HudLines.empty());
    EXPECT_EQ(CurrentModel, 1) << "the demo opens on the terrain";
    EXPECT_EQ(SceneLook.msaa, 0);
    EXPECT_FALSE(SceneLook.fins);
    EXPECT_TRUE(CameraKeysEnabled);
    EXPECT_FALSE(QuitRequested);
    EXPECT_EQ(InputLine, "");
    EXPECT_EQ(RunOptions.frames, 0);
}

TEST(ProgramState, ARunsFrameCountDoesNotReachTheNextRun)
{
    ResetProgramState();
    RunOptions.frames = 2;
    LaunchBeforeSwap(nullptr);  // one of two frames finished

    ResetProgramState();
    RunOptions.frames = 1;
    RunOptions.screenshot = "never-written.png";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LaunchFinish());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "furdemo: the window closed after 0 of 1 frames; no screenshot written\n")
        << "the new run has finished no frame yet";
    ResetProgramState();
}
