// What the texture generators share: the command line, the seeded random numbers, the
// colours of a strand, the texels of a strand texture and the search that keeps its strands
// apart, the rounding of a colour channel to a byte, and the TGA file written through DevIL
// with every byte defined.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace texgen {

// A 64-bit linear congruential generator; the high half of the state is the output, which
// is the well-mixed part. The same seed gives the same texture on every machine.
struct Generator {
    std::uint64_t state;

    std::uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(state >> 32);
    }
    // Uniform in [0, 1).
    float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }
};

// True when the command line names the output file; otherwise prints the usage line on
// stderr (the generator then exits with 2).
bool HasOutputArgument(int argc, char** argv);

// A strand's root and tip colours: its hue, from yellowish to bluish green, and its
// brightness, drawn in that order from random.
void StrandColours(Generator& random, float root[3], float tip[3]);

// A hair's root and tip colours: brown of varying warmth and brightness from the root, lighter
// and warmer to a cream tip; one in six (*guard) a guard hair that darkens again towards its
// tip. Drawn from random in that order.
void FurColours(Generator& random, float root[3], float tip[3], bool* guard);

// A channel in [0, 1] (clamped) to the nearest byte.
std::uint8_t ToByte(float v);

// Width of the transparent ring around a strand that takes its root colour.
constexpr float RingWidth = 1.5f;

// A texel of a strand texture while it is made: a strand's alpha is its height there.
struct Texel {
    float alpha = 0.0f;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    float ringDistance = RingWidth;  // distance past the nearest strand's rim, while in a ring

    // A transparent texel `past` texels outside a strand's rim takes the root colour of the
    // nearest such strand, so that filtering across the rim mixes strand with strand colour
    // instead of darkening the edge with ground.
    void MarkRing(float past, const float root[3])
    {
        if (alpha == 0.0f && past < ringDistance) {
            ringDistance = past;
            for (int c = 0; c < 3; ++c)
                rgb[c] = root[c];
        }
    }
    // A texel of a strand at height `a`, coloured from root to tip by `f` (0 to 1): it takes
    // the strand unless an earlier strand stands as high or higher here.
    void Raise(float a, float f, const float root[3], const float tip[3])
    {
        if (a <= alpha)
            return;
        alpha = a;
        for (int c = 0; c < 3; ++c)
            rgb[c] = root[c] + (tip[c] - root[c]) * f;
    }
};

// The texels as RGBA bytes in their order. Every strand texel keeps an alpha of at least 1,
// so that no strand vanishes in the rounding.
std::vector<std::uint8_t> TexelBytes(const std::vector<Texel>& image);

// An index on a texture of `size` texels along a side that repeats at its edges.
inline int Wrap(int i, int size) { return ((i % size) + size) % size; }

// Shortest distance along one axis between two places on a texture that repeats every `size`.
inline float WrappedDelta(float a, float b, float size)
{
    const float d = std::fabs(a - b);
    return std::min(d, size - d);
}

// Calls visit(texel, dx, dy) for each texel of a repeating image of `size` x `size` within
// the square of half-side `reach` around (cx, cy), wrapped around the edges; (dx, dy) runs
// from the centre to the texel's centre.
template <typename Visit>
void VisitAround(std::vector<Texel>& image, int size, float cx, float cy, float reach, Visit visit)
{
    const int x0 = int(std::floor(cx - reach));
    const int x1 = int(std::ceil(cx + reach));
    const int y0 = int(std::floor(cy - reach));
    const int y1 = int(std::ceil(cy + reach));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            visit(image[std::size_t(Wrap(y, size) * size + Wrap(x, size))], float(x) + 0.5f - cx,
                  float(y) + 0.5f - cy);
}

// The strands placed so far on a repeating texture of `size` texels along a side, in a
// square grid of `cells` x `cells` buckets, so that a new strand is checked only against
// those in its own bucket and the eight around it. A bucket must be at least as wide as the
// farthest two strands can stand and still be too close.
class StrandBuckets {
public:
    StrandBuckets(float size, int cells)
        : size(size), cells(cells), cellSize(size / float(cells)),
          buckets(std::size_t(cells) * std::size_t(cells))
    {}

    // Places the next strand (index: the number placed before it) at (x, y) unless its centre
    // comes closer than least(other) to the centre of a placed strand `other`; true when
    // placed.
    template <typename Least>
    bool TryPlace(float x, float y, Least least)
    {
        const int bx = Cell(x), by = Cell(y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                for (const Placed& o : buckets[std::size_t(((by + dy + cells) % cells) * cells +
                                                           (bx + dx + cells) % cells)]) {
                    const float ddx = WrappedDelta(x, o.x, size);
                    const float ddy = WrappedDelta(y, o.y, size);
                    const float l = least(o.index);
                    if (ddx * ddx + ddy * ddy < l * l)
                        return false;
                }
        buckets[std::size_t(by * cells + bx)].push_back(Placed{placed++, x, y});
        return true;
    }

private:
    struct Placed {
        int index;
        float x, y;
    };

    int Cell(float v) const { return std::min(cells - 1, int(v / cellSize)); }

    float size;
    int cells;
    float cellSize;
    std::vector<std::vector<Placed>> buckets;
    int placed = 0;
};

// Encodes width x height RGBA bytes, bottom row first, as a TGA file at path. On failure
// says why on stderr, prefixed with program, and returns 1; returns 0 when the file is
// written.
int WriteTga(const char* program, const char* path, int width, int height,
             const std::vector<std::uint8_t>& pixels);

}  // namespace texgen
