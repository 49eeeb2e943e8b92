// The frame-end hook FinishFrame calls when it is set: once per frame, before any of the
// overlay's own GL work (matrices still the scene's, this frame's lines still queued), and
// never when it is null, as in the demo.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "overlay/Overlay.h"
#include "tests/support/GlTestContext.h"
#include "window/RenderContext.h"

namespace {

struct HookSeen {
    int calls = 0;
    std::size_t queuedLines = 0;
    GLint modelViewDepth = 0;
    GLint projectionDepth = 0;
    GLfloat projection[16] = {};
};

HookSeen seen;

void RecordFrameEnd()
{
    seen.calls += 1;
    seen.queuedLines = HudLines.size();
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &seen.modelViewDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &seen.projectionDepth);
    glGetFloatv(GL_PROJECTION_MATRIX, seen.projection);
}

class FrameEndHookTest : public RenderContextTest {
protected:
    void SetUp() override
    {
        RenderContextTest::SetUp();
        seen = HookSeen{};
        ResetOverlayState();
    }
};

TEST_F(FrameEndHookTest, RunsOnceBeforeTheOverlayTouchesAnything)
{
    ASSERT_EQ(BeforeFinishFrame, nullptr) << "the demo runs without a hook";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(2.0f, 3.0f, 4.0f);  // a projection FinishFrame would replace with its own
    glMatrixMode(GL_MODELVIEW);
    GLint depthBefore = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    HudPrint("first");
    HudPrint("second");

    BeforeFinishFrame = RecordFrameEnd;
    FinishFrame();

    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.queuedLines, 2u) << "the hook runs before the frame's lines are taken";
    EXPECT_EQ(seen.modelViewDepth, depthBefore) << "and before the overlay pushes its matrices";
    EXPECT_EQ(seen.projectionDepth, 1);
    EXPECT_FLOAT_EQ(seen.projection[0], 2.0f) << "the scene's projection is still current";
    EXPECT_FLOAT_EQ(seen.projection[5], 3.0f);
    EXPECT_TRUE(HudLines.empty()) << "FinishFrame itself still ran";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    BeforeFinishFrame = nullptr;
    FinishFrame();
    EXPECT_EQ(seen.calls, 1) << "a null hook is not called";
}

}  // namespace
