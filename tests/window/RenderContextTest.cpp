// The render context set-up in a real context: font lists and metrics, texture loading with
// DevIL, and the release after a failed set-up.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <gtest/gtest.h>

#include "app/MainLoop.h"
#include "math/Camera.h"
#include "tests/support/GlTestContext.h"
#include "window/RenderContext.h"

namespace {

// An uncompressed 32-bit true-colour TGA, bottom-left origin, pixels as BGRA.
std::string MakeTga(int width, int height, std::uint8_t alphaBase)
{
    // The zeroed header means no ID field and no colour map, so the pixels follow directly at byte
    // 18.
    std::string bytes(18, '\0');
    bytes[2] = 2;
    // Sizes are stored low byte first: a width of 300 would become 44, 1, since 1 * 256 + 44 =
    // 300.
    bytes[12] = char(width & 0xFF);
    bytes[13] = char(width >> 8);
    bytes[14] = char(height & 0xFF);
    bytes[15] = char(height >> 8);
    bytes[16] = 32;
    bytes[17] = 8;  // 8 alpha bits
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each channel is cut to one byte, so large images wrap. In an 8 x 4 image blue
            // reaches 70 and green 60, and alpha runs from alphaBase to alphaBase + 7.
            bytes.push_back(char(x * 10));         // blue
            bytes.push_back(char(y * 20));         // green
            bytes.push_back(char(200));            // red
            bytes.push_back(char(alphaBase + x));  // alpha
        }
    return bytes;
}

// Reads whichever texture is bound at the time. The tests call it straight after LoadTexture,
// which leaves its new texture bound.
GLint TexParameter(GLenum name)
{
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint LevelParameter(GLenum name)
{
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}

GLint BoundTexture()
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    return bound;
}

}  // namespace

using RenderContextSetUp = RenderContextTest;

TEST_F(RenderContextSetUp, ViewMatrixIsTheIdentityAfterSetUp)
{
    // The multiples of 5 (0, 5, 10, 15) are the diagonal of a 4 x 4 matrix, whether it is stored
    // by rows or by columns.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ViewMatrix.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "element " << i;
}

TEST_F(RenderContextSetUp, EveryCodeHasAListAndTheLetterADrawsAGlyphOneCellWide)
{
    ASSERT_NE(FontListBase, 0u);
    EXPECT_TRUE(glIsList(FontListBase)) << "code 0 has a list like every other code";
    EXPECT_TRUE(glIsList(FontListBase + 255));

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit becomes one pixel with the origin at the bottom left, so raster position (20, 20)
    // is also pixel (20, 20) in what glReadPixels returns.
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The colour has to be set before glRasterPos2i, which stores the current colour with the
    // raster position; bitmaps draw in that stored colour.
    glColor3f(1, 1, 1);
    glRasterPos2i(20, 20);
    glCallList(FontListBase + 'A');
    GLfloat raster[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, raster);
    EXPECT_FLOAT_EQ(raster[0], 20.0f + float(FontMetrics.tmAveCharWidth))
        << "the glyph advances the raster position by the font's cell width";

    // Four bytes a pixel keep every row a multiple of 4 long, so the default pack alignment adds
    // no padding and the index (y * width + x) * 4 holds.
    std::vector<std::uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The bounds start beyond the opposite edges, so the first lit pixel replaces all four.
    int lit = 0, top = -1, bottom = height, left = width, right = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[(size_t(y) * size_t(width) + size_t(x)) * 4] > 128) {
                ++lit;
                top = std::max(top, y);
                bottom = std::min(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Fatal, because with no lit pixel the bounds would keep their start values and the checks
    // below would mean nothing.
    ASSERT_GT(lit, 10) << "the A draws visible pixels";
    EXPECT_GE(left, 20);
    EXPECT_LE(right, 20 + FontMetrics.tmAveCharWidth);
    EXPECT_GE(bottom, 20) << "a capital letter sits on the baseline";
    // Rows are counted from the baseline at 20 inclusive: a top row of 29 makes 10 rows.
    EXPECT_LE(top - 20 + 1, FontMetrics.tmAscent) << "and fits the ascent of the same font";
}

// InitRenderContext takes both the lists and the metrics from WindowDC, so they agree only while
// the same font stays selected there for both calls.
TEST_F(RenderContextSetUp, MetricsDescribeTheFontOfTheLists)
{
    EXPECT_EQ(FontMetrics.tmHeight, FontMetrics.tmAscent + FontMetrics.tmDescent);
    EXPECT_GE(FontMetrics.tmHeight, 12);
    EXPECT_LE(FontMetrics.tmHeight, 20);
    // A monospace face: every printable code advances by the average width.
    // Codes without a glyph (control codes) advance too, and compiling them raised no error.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (int code :
         std::initializer_list<int>{' ', '0', 'M', 'i', 'W', '~', 0xE4, 0, 1, 10, 27, 127, 0x85}) {
        // Starting afresh for each code keeps the advances from adding up and the position inside
        // the view. Only the difference is compared, so it doesn't matter which pixel (0, 0) maps
        // to.
        glRasterPos2i(0, 0);
        GLfloat before[4], after[4];
        glGetFloatv(GL_CURRENT_RASTER_POSITION, before);
        glCallList(FontListBase + unsigned(code));
        glGetFloatv(GL_CURRENT_RASTER_POSITION, after);
        EXPECT_FLOAT_EQ(after[0] - before[0], float(FontMetrics.tmAveCharWidth)) << "code " << code;
    }
}

TEST_F(RenderContextSetUp, LoadTextureMakesABoundLinearTextureOfTheImage)
{
    TempDir dir;
    // The sides differ, so a swap of width and height would show in the level checks.
    dir.Write("small.tga", MakeTga(8, 4, 100));
    // With true, a file that cannot be read gives 0 rather than the default image, which would
    // otherwise get past the next check.
    const unsigned texture = LoadTexture(dir.File("small.tga"), true);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(BoundTexture(), GLint(texture));
    EXPECT_EQ(TexParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(LevelParameter(GL_TEXTURE_WIDTH), 8);
    EXPECT_EQ(LevelParameter(GL_TEXTURE_HEIGHT), 4);
    GLint alphaBits = LevelParameter(GL_TEXTURE_ALPHA_SIZE);
    EXPECT_GT(alphaBits, 0) << "the alpha channel survives";

    std::vector<std::uint8_t> texels(8 * 4 * 4);
    // Texel (3, 2), for example, has its alpha at byte (2 * 8 + 3) * 4 + 3 = 79, and 103 is
    // expected there.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Whatever the row order, the alpha of each texel is 100 + its column.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(texels[size_t((y * 8 + x) * 4 + 3)], 100 + x) << x << "," << y;
    glDeleteTextures(1, &texture);
}

TEST_F(RenderContextSetUp, MissingFileGivesTheDefaultImageOrNothing)
{
    const unsigned fallback = LoadTexture("no-such-file.tga", false);
    ASSERT_NE(fallback, 0u) << "an unreadable file gives a texture of the default image";
    EXPECT_EQ(BoundTexture(), GLint(fallback));
    EXPECT_GT(LevelParameter(GL_TEXTURE_WIDTH), 0);
    EXPECT_EQ(TexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);

    // The freed image name is handed out again, so a failed load left nothing allocated.
    const ILuint probe = iluGenImage();
    iluDeleteImage(probe);
    // This path returns before any texture is made, so LoadTexture itself has to delete the image
    // it generated.
    EXPECT_EQ(LoadTexture("no-such-file.tga", true), 0u);
    const ILuint next = iluGenImage();
    EXPECT_EQ(next, probe) << "the failed load's image was deleted";
    iluDeleteImage(next);

    EXPECT_EQ(LoadTexture("", true), 0u) << "an empty name is just an unreadable file";
}

// A plain TEST without the fixture, so no context has been set up for it. InitRenderContext is
// expected to stop at its first step, GetDC, with both handles still null.
TEST(RenderContextFailure, ReleaseAfterAFailedSetUpIsHarmless)
{
    MainWindow = nullptr;
    EXPECT_FALSE(InitRenderContext()) << "no window, no device context";
    EXPECT_EQ(WindowDC, nullptr);
    EXPECT_EQ(RenderContext, nullptr);
    // Each release step is guarded by its own handle or flag, except for unbinding the current
    // context, which runs on both calls and must cope with there being none.
    ReleaseRenderContext();
    ReleaseRenderContext();
    // The set-up gives up before glGenLists, so no list range may be recorded here.
    EXPECT_EQ(FontListBase, 0u);
}
