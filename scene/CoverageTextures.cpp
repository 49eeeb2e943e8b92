// Coverage-keeping texture levels, made on the CPU from the texture's own texels and
// uploaded level by level.
#include "scene/CoverageTextures.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <GL/gl.h>

namespace {

// A source's texels, at `scale` times its size, and the textures made from it so far, by
// least passing alpha byte.
struct CoverageState {
    bool readable = false;  // its sides are powers of two
    int scale = 1;
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    std::map<int, GLuint> textures;
};
std::map<unsigned, CoverageState> sources;  // by source texture

// The mask's scale against the source: each source texel gets up to 4 x 4 alpha tests, as
// long as the mask stays within MaskSide texels a side (a 1024 x 1024 strand texture gets one
// test a texel: four times it would take 64 MB, and each shell's texture 16 MB).
constexpr int MaskScale = 4;
constexpr int MaskSide = 1024;

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The next smaller level: each texel is the mean of the 2 x 2 (or 2 x 1 once a side is 1) of
// the level above. The colour is premultiplied by the coverage, so the mean of both is the
// mean over the covered part times its share.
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
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < sy; ++dy)
                for (int dx = 0; dx < sx; ++dx) {
                    const std::uint8_t* t = &level[(std::size_t(y * sy + dy) * std::size_t(width) +
                                                    std::size_t(x * sx + dx)) *
                                                   4];
                    for (int c = 0; c < 4; ++c)
                        sum[c] += t[c];
                }
            const int n = sx * sy;
            std::uint8_t* o = &out[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            for (int c = 0; c < 4; ++c)
                o[c] = std::uint8_t((sum[c] + n / 2) / n);
        }
    *outWidth = w;
    *outHeight = h;
    return out;
}

}  // namespace

std::vector<std::uint8_t> Upsampled(const std::vector<std::uint8_t>& rgba, int width, int height,
                                    int factor)
{
    const int w = factor * width, h = factor * height;
    std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * 4);
    auto texel = [&](int x, int y) {
        x = (x % width + width) % width;
        y = (y % height + height) % height;
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Where the centre of texel x lies among the source's texel centres.
            const double sx = (x + 0.5) / factor - 0.5, sy = (y + 0.5) / factor - 0.5;
            const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            const std::uint8_t *a = texel(x0, y0), *b = texel(x0 + 1, y0), *c = texel(x0, y0 + 1),
                               *d = texel(x0 + 1, y0 + 1);
            std::uint8_t* o = &out[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            for (int k = 0; k < 4; ++k)
                o[k] = std::uint8_t(std::lround((a[k] * (1 - fx) + b[k] * fx) * (1 - fy) +
                                                (c[k] * (1 - fx) + d[k] * fx) * fy));
        }
    return out;
}

std::vector<std::vector<std::uint8_t>> CoverageLevels(const std::vector<std::uint8_t>& rgba,
                                                      int width, int height, int leastAlpha)
{
    std::vector<std::vector<std::uint8_t>> levels;
    std::vector<std::uint8_t> level = rgba;
    for (std::size_t i = 0; i < level.size(); i += 4) {
        const bool passes = level[i + 3] >= leastAlpha;
        level[i + 3] = passes ? 255 : 0;
        if (!passes)
            level[i] = level[i + 1] = level[i + 2] = 0;
    }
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

namespace {

// Reads back the source's texels into a fresh state; false when its sides are not powers of
// two.
bool ReadSource(unsigned source, CoverageState* state)
{
    glBindTexture(GL_TEXTURE_2D, source);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (!PowerOfTwo(width) || !PowerOfTwo(height))
        return false;
    state->rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, state->rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    state->width = width;
    state->height = height;
    while (state->scale < MaskScale && std::max(width, height) * state->scale * 2 <= MaskSide)
        state->scale *= 2;
    state->rgba = Upsampled(state->rgba, width, height, state->scale);
    state->width *= state->scale;
    state->height *= state->scale;
    return true;
}

}  // namespace

namespace {

// The smallest byte b with b / 255 >= t, as the alpha test compares.
int LeastPassingByte(float threshold)
{
    const double t = threshold < 0 ? 0.0 : threshold > 1 ? 1.0 : double(threshold);
    int least = int(std::ceil(t * 255.0));
    while (least > 0 && float(least - 1) / 255.0f >= float(t))
        --least;
    return least;
}

}  // namespace

unsigned BindCoverageTexture(unsigned source, float threshold)
{
    auto found = sources.find(source);
    if (found == sources.end()) {
        CoverageState state;
        state.readable = ReadSource(source, &state);
        found = sources.emplace(source, std::move(state)).first;
    }
    CoverageState& coverage = found->second;
    if (!coverage.readable)
        return 0;
    const int least = LeastPassingByte(threshold);
    GLuint& texture = coverage.textures[least];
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
    // The finest level of a finer mask is left out: the texture starts at half its scale.
    const std::size_t skip = coverage.scale > 1 ? 1 : 0;
    int w = std::max(1, coverage.width >> skip), h = std::max(1, coverage.height >> skip);
    for (std::size_t i = skip; i < levels.size(); ++i) {
        glTexImage2D(GL_TEXTURE_2D, GLint(i - skip), GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     levels[i].data());
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Bilinear within one level, half the fetches of two; the scene picks the level with the
    // texture unit's bias.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    return texture;
}

void CoverageTexturesRelease()
{
    for (auto& source : sources)
        for (auto& made : source.second.textures)
            glDeleteTextures(1, &made.second);
    sources.clear();
}
