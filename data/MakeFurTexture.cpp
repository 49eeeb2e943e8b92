// Generator of the fur texture: a tiling RGBA image in which every strand is a small cone
// whose alpha is its height, so that a rising alpha threshold leaves fewer and thinner
// strands on the outer shells, each ending in a point. Encoded by DevIL as a TGA file, with
// every byte of it defined, so that every run in any environment writes the same file.
//
// Usage: furtexgen <output file>
#include "TextureGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int TextureSize = 256;  // texels along each side; the pattern repeats at the edges
constexpr int StrandTries =
    40000;  // candidate strands; those too close to an earlier one are dropped
constexpr float StrandGap = 0.15f;  // least distance between two strands' rims, in texels
constexpr float RingWidth = 1.5f;  // transparent ring around each strand that takes its root colour
constexpr float TaperPower = 1.0f;  // above 1 the cone's flanks are hollow: a sharper point
constexpr std::uint64_t Seed = 0x5eed2000u;

using texgen::Generator;
using texgen::ToByte;

struct Texel {
    float alpha = 0.0f;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    float ringDistance = RingWidth;  // distance past the nearest strand's rim, while in a ring
};

struct Strand {
    float cx, cy, radius, height;
    float root[3], tip[3];
};

int Wrap(int i) { return ((i % TextureSize) + TextureSize) % TextureSize; }

// Shortest distance along one axis on the repeating texture.
float WrappedDelta(float a, float b)
{
    float d = std::fabs(a - b);
    return std::min(d, float(TextureSize) - d);
}

// Ground between the strands: dark soil green with a little per-texel variation. Only the
// innermost shell (threshold 0) shows it.
void FillGround(std::vector<Texel>& image, Generator& random)
{
    for (Texel& t : image) {
        float shade = 0.8f + 0.4f * random.Unit();
        t.rgb[0] = 0.13f * shade;
        t.rgb[1] = 0.19f * shade;
        t.rgb[2] = 0.06f * shade;
    }
}

// Strands stand apart: a candidate whose disc comes closer than StrandGap to an earlier one
// is dropped, so that even the widest, lowest cross-sections do not run into each other.
// A coarse grid of buckets keeps the search local.
std::vector<Strand> PlaceStrands(Generator& random)
{
    constexpr int Cells = 32;  // buckets along each side, 8 texels each
    constexpr float CellSize = float(TextureSize) / Cells;
    constexpr float MaxRadius = 2.3f;
    std::vector<std::vector<int>> buckets(Cells * Cells);
    std::vector<Strand> strands;

    for (int attempt = 0; attempt < StrandTries; ++attempt) {
        Strand s;
        s.cx = random.Unit() * TextureSize;
        s.cy = random.Unit() * TextureSize;
        s.radius = 1.2f + (MaxRadius - 1.2f) * random.Unit();

        // Heights: a third are tall and reach past 1, so that their tips fill the outermost
        // shell (threshold 1); most of the rest stand at middle height, and a short
        // undergrowth keeps the fur dense near the surface.
        float kind = random.Unit();
        float u = random.Unit();
        if (kind < 0.4f)
            s.height = 1.05f + 0.85f * u;
        else if (kind < 0.85f)
            s.height = 0.5f + 0.55f * u;
        else
            s.height = 0.12f + 0.38f * u;

        texgen::StrandColours(random, s.root, s.tip);

        const int bx = int(s.cx / CellSize);
        const int by = int(s.cy / CellSize);
        bool free = true;
        for (int dy = -1; dy <= 1 && free; ++dy)
            for (int dx = -1; dx <= 1 && free; ++dx)
                for (int other : buckets[std::size_t(((by + dy + Cells) % Cells) * Cells +
                                                     (bx + dx + Cells) % Cells)]) {
                    const Strand& o = strands[std::size_t(other)];
                    const float ddx = WrappedDelta(s.cx, o.cx);
                    const float ddy = WrappedDelta(s.cy, o.cy);
                    const float least = s.radius + o.radius + StrandGap;
                    if (ddx * ddx + ddy * ddy < least * least) {
                        free = false;
                        break;
                    }
                }
        if (!free)
            continue;
        buckets[std::size_t(by * Cells + bx)].push_back(int(strands.size()));
        strands.push_back(s);
    }
    return strands;
}

// One strand: a cone of the given radius around (cx, cy), wrapped around the edges. Its
// alpha is the height of the cone at that texel, (1 - d)^TaperPower of the strand's height
// at distance d (a fraction of the radius), capped at 1, so a threshold cuts a smaller disc
// the higher it is and the strand ends in a point. The colour runs from the root colour at
// low alpha to the tip colour at high alpha. Transparent texels just outside the rim are
// marked with the root colour, so that filtering across the rim blends strand with strand
// colour instead of darkening the edge with soil.
void StampStrand(std::vector<Texel>& image, const Strand& s)
{
    const float reach = s.radius + RingWidth;
    const int x0 = int(std::floor(s.cx - reach));
    const int x1 = int(std::ceil(s.cx + reach));
    const int y0 = int(std::floor(s.cy - reach));
    const int y1 = int(std::ceil(s.cy + reach));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float dx = float(x) + 0.5f - s.cx;
            const float dy = float(y) + 0.5f - s.cy;
            const float distance = std::sqrt(dx * dx + dy * dy);
            Texel& t = image[std::size_t(Wrap(y) * TextureSize + Wrap(x))];
            if (distance >= s.radius) {
                const float past = distance - s.radius;
                if (t.alpha == 0.0f && past < t.ringDistance) {
                    t.ringDistance = past;
                    std::copy(s.root, s.root + 3, t.rgb);
                }
                continue;
            }
            const float alpha =
                std::min(1.0f, s.height * std::pow(1.0f - distance / s.radius, TaperPower));
            if (alpha <= t.alpha)
                continue;
            t.alpha = alpha;
            for (int c = 0; c < 3; ++c)
                t.rgb[c] = s.root[c] + (s.tip[c] - s.root[c]) * alpha;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (!texgen::HasOutputArgument(argc, argv))
        return 2;

    Generator random{Seed};
    std::vector<Texel> image(std::size_t(TextureSize) * TextureSize);
    FillGround(image, random);
    for (const Strand& s : PlaceStrands(random))
        StampStrand(image, s);

    std::vector<std::uint8_t> pixels;
    pixels.reserve(image.size() * 4);
    for (const Texel& t : image) {
        pixels.push_back(ToByte(t.rgb[0]));
        pixels.push_back(ToByte(t.rgb[1]));
        pixels.push_back(ToByte(t.rgb[2]));
        // Every strand texel keeps at least 1, so no strand vanishes in the rounding.
        std::uint8_t a = ToByte(t.alpha);
        pixels.push_back(t.alpha > 0.0f && a == 0 ? std::uint8_t(1) : a);
    }

    return texgen::WriteTga(argv[0], argv[1], TextureSize, TextureSize, pixels);
}
