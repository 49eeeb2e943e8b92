// The screenshot path: a frame drawn into the back buffer of a real context, read back
// before the swap and written as PNG through DevIL, comes out of the file pixel for pixel,
// the right way up; unwritable names fail with a reason.
#include <string>
#include <vector>

#include <GL/gl.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include "app/Screenshot.h"
#include "context/RenderContext.h"
#include "tests/support/GlTestContext.h"

namespace {

class ScreenshotTest : public RenderContextTest {};

// Reads a PNG back through DevIL as RGB rows top to bottom.
std::vector<unsigned char> LoadPngTopDown(const std::string& path, int* width, int* height)
{
    std::vector<unsigned char> rgb;
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    if (ilLoad(IL_PNG, path.c_str()) == IL_TRUE &&
        ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) == IL_TRUE) {
        *width = ilGetInteger(IL_IMAGE_WIDTH);
        *height = ilGetInteger(IL_IMAGE_HEIGHT);
        const ILubyte* data = ilGetData();
        rgb.assign(data, data + std::size_t(*width) * std::size_t(*height) * 3);
    }
    ilDisable(IL_ORIGIN_SET);
    ilBindImage(0);
    ilDeleteImages(1, &image);
    return rgb;
}

TEST_F(ScreenshotTest, BackBufferComesOutOfTheFileTheRightWayUp)
{
    // The top half of the client area red, the bottom half blue, and one green pixel in the
    // top left corner: enough to see any flip or shift.
    glDisable(GL_DEPTH_TEST);
    glDrawBuffer(GL_BACK);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, height / 2, width, height - height / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, width, height / 2);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, height - 1, 1, 1);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);

    const FramePixels pixels = ReadBackBuffer(width, height);
    GLint readBuffer = 0, alignment = 0;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(readBuffer, GL_FRONT) << "the read buffer is restored";
    EXPECT_EQ(alignment, 8) << "the pack alignment is restored";
    ASSERT_EQ(pixels.width, width);
    ASSERT_EQ(pixels.rgb.size(), std::size_t(width * height * 3));

    TempDir dir;
    const std::string path = dir.File("frame 1 %s.png");
    std::string error;
    ASSERT_TRUE(WritePng(path, pixels, &error)) << error;
    int w = 0, h = 0;
    const std::vector<unsigned char> file = LoadPngTopDown(path, &w, &h);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    auto at = [&](int x, int y) {
        return &file[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
    };
    EXPECT_EQ(at(0, 0)[1], 255) << "the top left pixel is the green one";
    EXPECT_EQ(at(0, 0)[0], 0);
    EXPECT_EQ(at(width / 2, 1)[0], 255) << "the top half is red";
    EXPECT_EQ(at(width / 2, height - 1)[2], 255) << "the bottom half is blue";
    // Every byte equals the read-back, rows turned over.
    std::size_t differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            differing +=
                file[std::size_t(y) * std::size_t(width) * 3 + std::size_t(x)] !=
                pixels.rgb[std::size_t(height - 1 - y) * std::size_t(width) * 3 + std::size_t(x)];
    EXPECT_EQ(differing, 0u);

    // Writing again replaces the file.
    ASSERT_TRUE(WritePng(path, pixels, &error)) << error;
}

TEST_F(ScreenshotTest, UnwritableNamesFailWithAReason)
{
    FramePixels pixels;
    pixels.width = 2;
    pixels.height = 2;
    pixels.rgb.assign(12, 128);
    TempDir dir;
    const std::string cases[] = {dir.File("no/such/folder/shot.png"), dir.Path(), ""};
    for (const std::string& path : cases) {
        std::string error;
        EXPECT_FALSE(WritePng(path, pixels, &error)) << "'" << path << "'";
        EXPECT_FALSE(error.empty()) << "'" << path << "'";
    }
    FramePixels empty;
    std::string error;
    EXPECT_FALSE(WritePng(dir.File("empty.png"), empty, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
