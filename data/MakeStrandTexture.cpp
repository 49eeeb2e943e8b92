// Generator of the strand textures made for each model: fine pointed hairs in a fur palette
// for the torus ("fur") and flat pointed blades of grass for the terrain ("blades"). Each is a
// tiling RGBA image in which a strand's alpha is its height above the surface: a rising
// alpha threshold cuts a smaller cross-section the higher the shell, and since no strand
// reaches full alpha every strand ends in a point below the outermost shell. Written with
// every byte defined, so that every run on any machine writes the same file. Prints the
// texture's figures (strands, their root width, length to width in the world) on standard
// output.
//
// Usage: strandtexgen fur|blades <output file>
#include "TextureGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using texgen::Generator;
using texgen::RingWidth;
using texgen::Texel;
using texgen::ToByte;

constexpr float Pi = 3.14159265f;
// The highest alpha of any strand: one byte below full, so that no strand is cut flat by
// the rounding or by the cap at 1.
constexpr float HighestAlpha = 254.0f / 255.0f;

// What one texture is made of.
struct Kind {
    const char* name;
    int size;        // texels along each side; the pattern repeats at the edges
    int tries;       // candidate strands; those too close to an earlier one are dropped
    float gap;       // least distance between two strands' rims, in texels
    float widthMin;  // half-width of the root across the strand, in texels
    float widthMax;
    float lengthFactor;  // half-length over half-width of the root's cross-section
    bool turned;         // the cross-section's long axis turns at random (blades)
    float taperPower;    // above 1 the flanks are hollow: a finer point
    float spacing;       // share of its longer semi-axis that keeps a strand clear of others
    // The world: a texel's size along s (across the strand's width) and the fur height of the
    // model the texture is made for, for the length-to-width figure.
    float texelWorld;
    float furHeight;
    std::uint64_t seed;
};

// The torus: one repeat of the texture across its tube (circumference 2 pi 0.5) and four
// along its ring (2 pi 2.5 along the tube's centre line), so a texel is 3.07e-3 across the
// tube and 3.83e-3 along the ring; the hairs are made 0.8 as long along t as across, round
// on the surface there. Fur height 0.3.
const Kind Fur = {"fur",
                  1024,
                  240000,
                  0.0f,
                  1.9f,
                  2.4f,
                  0.8f,
                  false,
                  0.8f,
                  0.45f,
                  2.0f * Pi * 0.5f / 1024.0f,
                  0.3f,
                  0x5eed2001u};
// The terrain: its object planes repeat the texture every 2 units (fur size 0.5), 3.9e-3 a
// texel at 512. Blades three times as long as wide, turned every way. Fur height 0.5.
const Kind Blades = {"blades", 512,  120000, 0.0f,          0.75f, 1.1f,       3.0f,
                     true,     1.0f, 0.3f,   2.0f / 512.0f, 0.5f,  0x5eed2002u};

struct Strand {
    float cx, cy;
    float halfWidth, halfLength;  // semi-axes of the root's cross-section, in texels
    float ax, ay;                 // unit direction of the long axis
    float height;                 // the alpha at the strand's centre, at most HighestAlpha
    float root[3], tip[3];
};

std::vector<Strand> PlaceStrands(const Kind& kind, Generator& random)
{
    const float size = float(kind.size);
    const float reachMax = kind.widthMax * std::max(1.0f, kind.lengthFactor);
    const int cells = std::max(1, int(size / (2.0f * reachMax + kind.gap)));
    texgen::StrandBuckets buckets(size, cells);
    std::vector<Strand> strands;
    for (int attempt = 0; attempt < kind.tries; ++attempt) {
        Strand s;
        s.cx = random.Unit() * size;
        s.cy = random.Unit() * size;
        s.halfWidth = kind.widthMin + (kind.widthMax - kind.widthMin) * random.Unit();
        s.halfLength = s.halfWidth * kind.lengthFactor;
        const float angle = kind.turned ? random.Unit() * Pi : 0.5f * Pi;
        s.ax = std::cos(angle);
        s.ay = std::sin(angle);
        // Heights: most strands reach high, so the coat stays full to near its top; an
        // undercoat of short ones keeps it dense at the surface.
        const float u = random.Unit();
        const float kindOf = random.Unit();
        s.height = kindOf < 0.7f ? 0.6f + 0.39f * u : 0.2f + 0.4f * u;
        if (kind.turned) {
            texgen::StrandColours(random, s.root, s.tip);
        } else {
            bool guard = false;
            texgen::FurColours(random, s.root, s.tip, &guard);
            if (guard)
                s.height = 0.9f + 0.09f * u;
        }
        s.height = std::min(s.height, HighestAlpha);

        // A disc around each strand keeps them apart; blades may cross near their ends.
        const float reach = std::max(s.halfWidth, s.halfLength * kind.spacing);
        if (buckets.TryPlace(s.cx, s.cy, [&](int other) {
                const Strand& o = strands[std::size_t(other)];
                return reach + std::max(o.halfWidth, o.halfLength * kind.spacing) + kind.gap;
            }))
            strands.push_back(s);
    }
    return strands;
}

// One strand: alpha height * (1 - d)^taper, where d is the elliptic distance from the centre
// (1 on the root's rim), wrapped around the edges. Colour from root to tip with the alpha;
// transparent texels just outside the rim take the root colour, so that filtering across the
// rim mixes strand with strand colour instead of darkening the edge with ground.
void StampStrand(std::vector<Texel>& image, int size, const Strand& s, float taperPower)
{
    const float reach = std::max(s.halfWidth, s.halfLength) + RingWidth;
    texgen::VisitAround(image, size, s.cx, s.cy, reach, [&](Texel& t, float dx, float dy) {
        const float along = (dx * s.ax + dy * s.ay) / s.halfLength;
        const float across = (-dx * s.ay + dy * s.ax) / s.halfWidth;
        const float d = std::sqrt(along * along + across * across);
        if (d >= 1.0f) {
            // Distance past the rim, in texels, measured across the strand.
            t.MarkRing((d - 1.0f) * s.halfWidth, s.root);
            return;
        }
        const float alpha = s.height * std::pow(1.0f - d, taperPower);
        t.Raise(alpha, alpha / HighestAlpha, s.root, s.tip);
    });
}

// The ground between the strands, which only the innermost shell shows: dark brown under
// the fur, dark soil green under the grass, with a little variation from texel to texel.
void FillGround(std::vector<Texel>& image, const Kind& kind, Generator& random)
{
    const float fur[3] = {0.24f, 0.15f, 0.08f};
    const float soil[3] = {0.13f, 0.19f, 0.06f};
    const float* ground = kind.turned ? soil : fur;
    for (Texel& t : image) {
        const float shade = 0.8f + 0.4f * random.Unit();
        for (int c = 0; c < 3; ++c)
            t.rgb[c] = ground[c] * shade;
    }
}

void PrintFigures(const Kind& kind, const std::vector<Strand>& strands)
{
    double width = 0, widest = 0;
    int capped = 0;  // strands whose top would round to full alpha
    for (const Strand& s : strands) {
        capped += ToByte(s.height) == 255;
        width += 2.0 * s.halfWidth;
        widest = std::max(widest, 2.0 * double(s.halfWidth));
    }
    width /= double(std::max<std::size_t>(1, strands.size()));
    std::printf("%s: %d x %d texels, %zu strands\n", kind.name, kind.size, kind.size,
                strands.size());
    std::printf("%s: root width %.2f texels (%.4f of the texture), widest %.2f texels\n", kind.name,
                width, width / kind.size, widest);
    std::printf("%s: length to width %.1f:1 on average, %.1f:1 at the widest strand\n", kind.name,
                kind.furHeight / (width * kind.texelWorld),
                kind.furHeight / (widest * kind.texelWorld));
    std::printf("%s: strands capped at full alpha: %d\n", kind.name, capped);
}

}  // namespace

int main(int argc, char** argv)
{
    const Kind* kind = nullptr;
    if (argc == 3 && std::strcmp(argv[1], Fur.name) == 0)
        kind = &Fur;
    else if (argc == 3 && std::strcmp(argv[1], Blades.name) == 0)
        kind = &Blades;
    if (kind == nullptr) {
        std::fprintf(stderr, "usage: %s fur|blades <output.tga>\n", argv[0]);
        return 2;
    }

    Generator random{kind->seed};
    const int size = kind->size;
    std::vector<Texel> image(std::size_t(size) * std::size_t(size));
    FillGround(image, *kind, random);
    const std::vector<Strand> strands = PlaceStrands(*kind, random);
    for (const Strand& s : strands)
        StampStrand(image, size, s, kind->taperPower);

    PrintFigures(*kind, strands);
    return texgen::WriteTga(argv[0], argv[2], size, size, texgen::TexelBytes(image));
}
