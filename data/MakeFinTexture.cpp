// Generator of the fin texture: strands seen from the side, standing on the bottom row and
// tapering to a point, with soft rims in alpha. Fins along the silhouettes draw it where the
// shells would show as separate slices. The colours run from root to tip as the fur
// texture's strands do with their height. Encoded by DevIL as a TGA file with every byte
// defined. Given "fur" before the file, the strands take the fur palette of the torus's own
// strands (fins-fur.tga), for the fitted strands.
//
// Usage: fintexgen [fur] <output file>
#include "TextureGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Width = 128;   // texels along the edge; the pattern repeats sideways
constexpr int Height = 64;   // texels from root (row 0) to tip (the top row stays clear)
constexpr int Strands = 56;  // strands across the width
constexpr std::uint64_t Seed = 0xf1a5eedu;

using texgen::Generator;
using texgen::ToByte;

struct Texel {
    float alpha = 0.0f;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
};

// Shortest distance along the repeating width.
float WrappedDelta(float a, float b)
{
    const float d = std::fabs(a - b);
    return std::min(d, float(Width) - d);
}

// One strand: centre cx, half width at the root, height as a fraction of the fin. Its half
// width shrinks linearly to 0 at the tip; a texel's alpha is its coverage across the rim (one
// texel of ramp). The colour at height t of the strand is root + (tip - root) * t, as on a
// fur-texture strand cut at threshold t.
void StampStrand(std::vector<Texel>& image, float cx, float halfWidth, float height,
                 const float root[3], const float tip[3])
{
    const int top = std::min(Height - 2, int(std::ceil(height * float(Height - 1))));
    for (int y = 0; y <= top; ++y) {
        const float t = (float(y) + 0.5f) / float(Height - 1);
        if (t >= height)
            break;
        const float half = halfWidth * (1.0f - t / height);
        for (int x = 0; x < Width; ++x) {
            const float d = WrappedDelta(float(x) + 0.5f, cx);
            const float coverage = std::clamp(half - d + 0.5f, 0.0f, 1.0f);
            if (coverage <= 0.0f)
                continue;
            Texel& texel = image[std::size_t(y * Width + x)];
            const float shade = std::min(1.0f, t / height + 0.15f);
            for (int c = 0; c < 3; ++c) {
                const float colour = root[c] + (tip[c] - root[c]) * shade;
                // The nearer strand covers what lies behind it.
                texel.rgb[c] = texel.rgb[c] * (1.0f - coverage) + colour * coverage;
            }
            texel.alpha = std::max(texel.alpha, coverage);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool fur = argc == 3 && std::strcmp(argv[1], "fur") == 0;
    if (fur) {
        argv[1] = argv[2];
        argc = 2;
    }
    if (!texgen::HasOutputArgument(argc, argv))
        return 2;

    Generator random{Seed};
    std::vector<Texel> image(std::size_t(Width) * Height);
    for (int s = 0; s < Strands; ++s) {
        const float cx = random.Unit() * Width;
        const float halfWidth = 0.6f + 0.7f * random.Unit();
        // As in the fur texture: many tall strands, a middle layer, a little undergrowth.
        const float kind = random.Unit();
        const float u = random.Unit();
        const float height =
            kind < 0.4f ? 0.85f + 0.15f * u : (kind < 0.85f ? 0.5f + 0.4f * u : 0.15f + 0.35f * u);
        float root[3], tip[3];
        bool guard = false;
        if (fur)
            texgen::FurColours(random, root, tip, &guard);
        else
            texgen::StrandColours(random, root, tip);
        StampStrand(image, cx, halfWidth, height, root, tip);
    }

    // Clear texels take the colour of the strand texels below or beside them, so that
    // filtering across a rim does not darken it; where there is none, a dark root green (or
    // brown, under fur).
    std::vector<std::uint8_t> pixels;
    pixels.reserve(image.size() * 4);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const Texel& t = image[std::size_t(y * Width + x)];
            float rgb[3] = {t.rgb[0], t.rgb[1], t.rgb[2]};
            if (t.alpha < 1.0f) {
                const float green[3] = {0.16f, 0.40f, 0.10f};
                const float brown[3] = {0.36f, 0.24f, 0.14f};
                const float* fill = fur ? brown : green;
                for (int c = 0; c < 3; ++c)
                    rgb[c] = t.alpha > 0.0f ? rgb[c] / t.alpha : fill[c];
            }
            for (int c = 0; c < 3; ++c)
                pixels.push_back(ToByte(rgb[c]));
            pixels.push_back(ToByte(t.alpha));
        }

    return texgen::WriteTga(argv[0], argv[1], Width, Height, pixels);
}
