// --frames N seen from inside the program, on a private X server with a window manager: the
// demo's own loop run in this process, every frame marked with its number before its overlay
// is drawn. The run ends by itself after exactly N frames, and the screenshot is the Nth.
#include <string>

#include <GL/gl.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/MainLoop.h"
#include "app/ProgramState.h"
#include "overlay/Overlay.h"
#include "tests/e2e/PngFile.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/PrivateDisplay.h"
#include "window/Window.h"

namespace {

constexpr int MarkSide = 8;        // the marked square in the client's bottom-right corner
constexpr int RunawayFrames = 50;  // frames past the count after which the test closes the window

int framesAskedFor = 0;
int framesDrawn = 0;

// The frame-end hook, called once per frame before the overlay and the swap: clears the
// bottom-right corner of the back buffer to the grey level of the frame's number, leaving
// the GL state as it found it. A run that does not end by itself is closed, so that the
// count fails instead of the test hanging.
void MarkFrame()
{
    framesDrawn += 1;
    GLfloat clearColor[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glEnable(GL_SCISSOR_TEST);
    glScissor(ClientWidth - MarkSide, 0, MarkSide, MarkSide);
    const float level = float(framesDrawn) / 255.0f;
    glClearColor(level, level, level, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    if (!scissor)
        glDisable(GL_SCISSOR_TEST);
    if (framesDrawn == framesAskedFor + RunawayFrames)
        PostMessage(MainWindow, WM_CLOSE, 0, 0);
}

}  // namespace

class FrameCount : public ::testing::TestWithParam<int> {};

TEST_P(FrameCount, TheRunEndsAfterTheNthFrameAndTheScreenshotIsThatFrame)
{
    PrivateDisplay x(1024, 768, true);
    ASSERT_TRUE(x.Ok()) << x.Error();
    ScopedEnvironment display("DISPLAY", x.Name());
    WorkingDirectory runFolder(DemoRunDir());
    ASSERT_TRUE(runFolder.Ok()) << "FUR_RUN_DIR names the folder with the data files";
    TempDir temp;

    CommandLineOptions options;
    options.size = ClientSize{320, 200};
    options.frames = GetParam();
    options.screenshot = temp.File("last.png");
    framesAskedFor = options.frames;
    framesDrawn = 0;
    BeforeFinishFrame = MarkFrame;
    const int exitCode = AppMain(options);
    BeforeFinishFrame = nullptr;
    ResetProgramState();

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(framesDrawn, options.frames) << "the window closes right after the last frame";
    ilInit();  // shut down with the render context at the end of the run
    Picture shot;
    ASSERT_TRUE(ReadPng(options.screenshot, &shot)) << options.screenshot;
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 200);
    const Rgb mark = shot.At(shot.width - MarkSide / 2, shot.height - MarkSide / 2);
    EXPECT_EQ(int(mark.r), options.frames) << "the screenshot shows the frame of that number";
    EXPECT_EQ(int(mark.g), options.frames);
    EXPECT_EQ(int(mark.b), options.frames);
}

// One frame is the first paint's own frame; the others come from the loop.
INSTANTIATE_TEST_SUITE_P(Counts, FrameCount, ::testing::Values(1, 2, 7),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Frames";
                         });
