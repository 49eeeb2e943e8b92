// The recording font's glyph lists.
#include "tests/support/RecordingFont.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include "window/RenderContext.h"

void InstallRecordingFont(float advance)
{
    // With OpenGL's default unpack alignment of 4, a one-pixel bitmap row is padded to four bytes,
    // so the array has to cover all four.
    static const GLubyte blank[4] = {0, 0, 0, 0};
    for (unsigned ch = 0; ch < 256; ++ch) {
        glNewList(FontListBase + ch, GL_COMPILE);
        glPassThrough(GLfloat(ch));
        glBitmap(1, 1, 0, 0, advance, 0, blank);
        glEndList();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the recording font did not compile";
}
