// Coverage-keeping texture levels, made on the CPU from the texture's own texels and
// uploaded level by level.
#include "scene/CoverageTextures.h"

#include <array>
#include <cmath>

#include <GL/gl.h>

namespace {

// The source texels and the textures made so far, one slot for each least passing alpha byte.
struct CoverageState {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    std::array<GLuint, 256> textures{};
};
CoverageState coverage;

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The next smaller level: each texel covers 2 x 2 (or 2 x 1 once a side is 1) of the level
// above. Alpha is the mean coverage; the colour is the mean over the covering part, or the
// plain mean where nothing covers.
std::vector<std::uint8_t> Halve(const std::vector<std::uint8_t>& level, int width, int height,
                                int* outWidth, int* outHeight)
{
    const int w = width > 1 ? width / 2 : 1;
    const int h = height > 1 ? height / 2 : 1;
    const int sx = width > 1 ? 2 : 1;
    const int sy = height > 1 ? 2 : 1;
    std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double weighted[3] = {0, 0, 0}, plain[3] = {0, 0, 0}, alpha = 0;
            for (int dy = 0; dy < sy; ++dy)
                for (int dx = 0; dx < sx; ++dx) {
                    const std::uint8_t* t = &level[(std::size_t(y * sy + dy) * std::size_t(width) +
                                                    std::size_t(x * sx + dx)) *
                                                   4];
                    const double a = t[3] / 255.0;
                    for (int c = 0; c < 3; ++c) {
                        weighted[c] += t[c] * a;
                        plain[c] += t[c];
                    }
                    alpha += a;
                }
            const int n = sx * sy;
            std::uint8_t* o = &out[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            for (int c = 0; c < 3; ++c)
                o[c] = std::uint8_t(std::lround(alpha > 0 ? weighted[c] / alpha : plain[c] / n));
            o[3] = std::uint8_t(std::lround(alpha / n * 255.0));
        }
    *outWidth = w;
    *outHeight = h;
    return out;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> CoverageLevels(const std::vector<std::uint8_t>& rgba,
                                                      int width, int height, int leastAlpha)
{
    std::vector<std::vector<std::uint8_t>> levels;
    std::vector<std::uint8_t> level = rgba;
    for (std::size_t i = 3; i < level.size(); i += 4)
        level[i] = level[i] >= leastAlpha ? 255 : 0;
    levels.push_back(level);
    int w = width, h = height;
    while (w > 1 || h > 1) {
        int nw = 0, nh = 0;
        levels.push_back(Halve(levels.back(), w, h, &nw, &nh));
        w = nw;
        h = nh;
    }
    return levels;
}

bool CoverageTexturesInit(unsigned source)
{
    CoverageTexturesRelease();
    glBindTexture(GL_TEXTURE_2D, source);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (!PowerOfTwo(width) || !PowerOfTwo(height))
        return false;
    coverage.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, coverage.rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    coverage.width = width;
    coverage.height = height;
    return true;
}

unsigned BindCoverageTexture(float threshold)
{
    if (coverage.rgba.empty())
        return 0;
    const double t = threshold < 0 ? 0.0 : threshold > 1 ? 1.0 : double(threshold);
    // The smallest byte b with b / 255 >= t, as the alpha test compares.
    int least = int(std::ceil(t * 255.0));
    while (least > 0 && float(least - 1) / 255.0f >= float(t))
        --least;
    GLuint& texture = coverage.textures[std::size_t(least)];
    if (texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        return texture;
    }
    const auto levels = CoverageLevels(coverage.rgba, coverage.width, coverage.height, least);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint unpackAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int w = coverage.width, h = coverage.height;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     levels[i].data());
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    return texture;
}

void CoverageTexturesRelease()
{
    for (GLuint& texture : coverage.textures)
        if (texture)
            glDeleteTextures(1, &texture);
    coverage = {};
}
