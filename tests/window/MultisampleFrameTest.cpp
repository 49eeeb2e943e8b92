// The multisampled frame: it keeps several samples a pixel (an edge drawn into it resolves to
// a colour between the two sides), it holds at least the samples asked for, and a count the
// driver cannot draw is refused with the reason.
#include <string>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "glext/Extensions.h"

#include "tests/support/GlTestContext.h"
#include "window/MultisampleFrame.h"

// The frame's entry points come from the loader.
using MultisampleFrame = ArbGlTest;

TEST_F(MultisampleFrame, AnEdgeResolvesToPartialCoverage)
{
    for (int asked : {2, 4}) {
        ASSERT_TRUE(MultisampleFrameInit(asked)) << asked << ": " << MultisampleFrameProblem();
        EXPECT_GE(MultisampleFrameSamples(), asked);
        ASSERT_TRUE(MultisampleFrameBegin(8, 8));
        glViewport(0, 0, 8, 8);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
        // A white triangle whose edge runs diagonally through the pixels of the bottom row.
        glBegin(GL_TRIANGLES);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glEnd();
        MultisampleFrameResolve();
        unsigned char row[8 * 3] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(0, 3, 8, 1, GL_RGB, GL_UNSIGNED_BYTE, row);
        int between = 0;
        for (int x = 0; x < 8; ++x)
            between += row[3 * x] > 20 && row[3 * x] < 235;
        EXPECT_GE(between, 1) << asked << " samples: the edge's pixel is neither side's colour";
        MultisampleFrameRelease();
        EXPECT_EQ(MultisampleFrameSamples(), 0);
    }
}

TEST_F(MultisampleFrame, TooManySamplesAreRefusedWithTheReason)
{
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    EXPECT_FALSE(MultisampleFrameInit(most + 1));
    EXPECT_EQ(std::string(MultisampleFrameProblem()),
              "the driver draws at most " + std::to_string(most) + " samples a pixel");
    EXPECT_EQ(MultisampleFrameSamples(), 0);
    EXPECT_FALSE(MultisampleFrameBegin(8, 8)) << "nothing to draw into";
    EXPECT_FALSE(MultisampleFrameInit(1));
}

TEST_F(MultisampleFrame, WithoutFramebufferObjectsNothingIsMade)
{
    // The loader's flag decides, not the pointers (Mesa hands out a stub for any name).
    ASSERT_EQ(OwnFlags.GL_VERSION_3_0, 1);
    OwnFlags.GL_VERSION_3_0 = 0;
    EXPECT_FALSE(MultisampleFrameInit(4));
    EXPECT_EQ(std::string(MultisampleFrameProblem()),
              "the driver has no framebuffer objects (OpenGL 3.0)");
    EXPECT_EQ(MultisampleFrameSamples(), 0);
    EXPECT_FALSE(MultisampleFrameBegin(8, 8));
    OwnFlags.GL_VERSION_3_0 = 1;
}
