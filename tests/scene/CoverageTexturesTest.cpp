// The coverage texture levels: the full level passes exactly the texels the alpha test keeps,
// every smaller level holds the share of passing texels under it, with the colour of the
// passing ones (and where none pass, the colour of those nearby), and the textures made from a real
// texture are complete (a shell drawn with one shows its colour, not the untextured white of an
// incomplete texture).
#include <cstdint>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "scene/CoverageTextures.h"
#include "tests/support/GlObjects.h"
#include "tests/support/GlTestContext.h"

namespace {

// 4 x 2 texels: the left 2 x 2 block has alphas 0, 100, 200, 255 in red, green, blue and white;
// the right block is all alpha 50 in grey.
std::vector<std::uint8_t> Fixture()
{
    const std::uint8_t rows[2][4][4] = {
        {{255, 0, 0, 0}, {0, 255, 0, 100}, {80, 80, 80, 50}, {80, 80, 80, 50}},
        {{0, 0, 255, 200}, {255, 255, 255, 255}, {80, 80, 80, 50}, {80, 80, 80, 50}}};
    std::vector<std::uint8_t> rgba;
    for (const auto& row : rows)
        for (const auto& texel : row)
            rgba.insert(rgba.end(), texel, texel + 4);
    return rgba;
}

}  // namespace

TEST(CoverageLevels, EachLevelHoldsTheShareOfPassingTexels)
{
    struct Case {
        int leastAlpha;
        std::uint8_t leftAlpha;   // level 1, the left block
        std::uint8_t rightAlpha;  // level 1, the right block
        std::uint8_t lastAlpha;   // level 2, the whole texture
    };
    const Case cases[] = {
        {0, 255, 255, 255},   // threshold 0 passes everything
        {50, 191, 255, 223},  // 3 of 4 on the left, all on the right
        {51, 191, 0, 96},     // the right block just fails
        {200, 128, 0, 64},   {255, 64, 0, 32},
    };
    for (const Case& c : cases) {
        const auto levels = CoverageLevels(Fixture(), 4, 2, c.leastAlpha);
        ASSERT_EQ(levels.size(), 3u) << "4 x 2, 2 x 1, 1 x 1";
        const std::vector<std::uint8_t>& full = levels[0];
        const std::vector<std::uint8_t> source = Fixture();
        for (std::size_t i = 0; i < source.size(); i += 4) {
            EXPECT_EQ(full[i + 3], source[i + 3] >= c.leastAlpha ? 255 : 0)
                << "least alpha " << c.leastAlpha << ", texel " << i / 4;
            if (full[i + 3] != 0) {
                EXPECT_EQ(full[i], source[i]) << "a covered texel keeps its colour";
            }
        }
        ASSERT_EQ(levels[1].size(), 8u);
        EXPECT_EQ(levels[1][3], c.leftAlpha) << "least alpha " << c.leastAlpha;
        EXPECT_EQ(levels[1][7], c.rightAlpha) << "least alpha " << c.leastAlpha;
        ASSERT_EQ(levels[2].size(), 4u);
        EXPECT_EQ(levels[2][3], c.lastAlpha) << "least alpha " << c.leastAlpha;
    }
}

TEST(CoverageLevels, ColourIsPremultipliedByTheShareThatPasses)
{
    // At 255 only the white texel passes on the left: the left block is white times a quarter,
    // and the full level's texels that fail are black.
    const auto strict = CoverageLevels(Fixture(), 4, 2, 255);
    EXPECT_EQ(strict[0][0], 0) << "the red texel fails at 255";
    EXPECT_EQ(strict[0][3], 0);
    EXPECT_EQ(strict[0][4 * 5 + 0], 255) << "the white texel passes";
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(strict[1][c], 64) << c;
    // Nothing passes in the grey block: no colour, no alpha.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(strict[1][4 + c], 0) << c;
    // At 101 the blue and white texels pass: a quarter blue and a quarter white, half covered.
    const auto half = CoverageLevels(Fixture(), 4, 2, 101);
    EXPECT_EQ(half[1][0], 64);
    EXPECT_EQ(half[1][1], 64);
    EXPECT_EQ(half[1][2], 128);
    EXPECT_EQ(half[1][3], 128);
}

// Each texel of the larger picture is the source's bilinear filtering at its centre, wrapping
// around the edges.
TEST(CoverageLevels, UpsampledFiltersTheSourceAtEachCentre)
{
    const std::vector<std::uint8_t> source = {0, 0, 0, 0, 200, 100, 40, 200};  // 2 x 1
    const std::vector<std::uint8_t> same = Upsampled(source, 2, 1, 1);
    EXPECT_EQ(same, source);
    const std::vector<std::uint8_t> twice = Upsampled(source, 2, 1, 2);
    ASSERT_EQ(twice.size(), 4u * 2u * 4u);
    // Centres at -0.25, 0.25, 0.75 and 1.25 among the source's: a quarter, a quarter, three
    // quarters and three quarters of the second texel; both rows alike.
    const std::uint8_t alphas[4] = {50, 50, 150, 150};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(twice[std::size_t(y * 4 + x) * 4 + 3], alphas[x]) << x << ", " << y;
            EXPECT_EQ(twice[std::size_t(y * 4 + x) * 4 + 0], alphas[x]) << x << ", " << y;
        }
}

using CoverageTextures = GlTest;

TEST_F(CoverageTextures, AreCompleteAndMadeOnceForEachThreshold)
{
    // A 4 x 4 texture of one opaque red, drawn minified through a coverage texture.
    std::vector<std::uint8_t> red(4 * 4 * 4);
    for (std::size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    GLuint source = 0;
    glGenTextures(1, &source);
    glBindTexture(GL_TEXTURE_2D, source);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, red.data());
    const unsigned texture = BindCoverageTexture(source, 0.5f);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(BindCoverageTexture(source, 0.5f), texture) << "made once for each threshold";

    glViewport(0, 0, 2, 2);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DrawTexturedViewportQuad();  // 16 texels on 4 pixels: minified
    std::uint8_t pixel[4] = {0, 0, 0, 0};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0) << "red, not the white of an incomplete texture";
    glDisable(GL_TEXTURE_2D);
    CoverageTexturesRelease();
    EXPECT_FALSE(glIsTexture(texture)) << "deleted by the release";
    // A source whose sides are not powers of two has none.
    glBindTexture(GL_TEXTURE_2D, source);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 3, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, red.data());
    EXPECT_EQ(BindCoverageTexture(source, 0.5f), 0u);
    CoverageTexturesRelease();
    glDeleteTextures(1, &source);
}
