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
constexpr float TaperPower = 1.0f;  // above 1 the cone's flanks are hollow: a sharper point
constexpr std::uint64_t Seed = 0x5eed2000u;

using texgen::Generator;
using texgen::RingWidth;
using texgen::Texel;

struct Strand {
    float cx, cy, radius, height;
    float root[3], tip[3];
};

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
    constexpr float MaxRadius = 2.3f;
    texgen::StrandBuckets buckets(float(TextureSize), Cells);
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

        if (buckets.TryPlace(s.cx, s.cy, [&](int other) {
                return s.radius + strands[std::size_t(other)].radius + StrandGap;
            }))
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
    texgen::VisitAround(
        image, TextureSize, s.cx, s.cy, s.radius + RingWidth, [&](Texel& t, float dx, float dy) {
            const float distance = std::sqrt(dx * dx + dy * dy);
            if (distance >= s.radius) {
                t.MarkRing(distance - s.radius, s.root);
                return;
            }
            const float alpha =
                std::min(1.0f, s.height * std::pow(1.0f - distance / s.radius, TaperPower));
            t.Raise(alpha, alpha, s.root, s.tip);
        });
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

    return texgen::WriteTga(argv[0], argv[1], TextureSize, TextureSize, texgen::TexelBytes(image));
}
