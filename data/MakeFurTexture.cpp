// Generator of the fur texture: a tiling RGBA image in which every strand is a small
// tapered dot whose alpha is its height, so that a rising alpha threshold leaves fewer and
// thinner strands on the outer shells. Written through DevIL as a TGA file.
//
// Usage: furtexgen <output file>
#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int TextureSize = 256;   // texels along each side; the pattern repeats at the edges
constexpr int StrandCount = 6000;  // enough for the strands to touch near the roots
constexpr std::uint64_t Seed = 0x5eed2000u;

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

struct Texel {
    float alpha = 0.0f;
    float rgb[3] = {0.0f, 0.0f, 0.0f};
};

int Wrap(int i) { return ((i % TextureSize) + TextureSize) % TextureSize; }

std::uint8_t ToByte(float v)
{
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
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

// One strand: a disc of the given radius around (cx, cy), wrapped around the edges. Its
// alpha is the strand's height at the centre (at most 1) and falls to 40 % of it at the
// rim, so the strand narrows towards its tip. Where strands overlap the taller one wins the texel.
// The colour runs from the strand's root colour at low alpha to its tip colour at high
// alpha: the texels that survive to the outer shells are the lighter tips.
void StampStrand(std::vector<Texel>& image, float cx, float cy, float radius, float height,
                 const float root[3], const float tip[3])
{
    int x0 = int(std::floor(cx - radius));
    int x1 = int(std::ceil(cx + radius));
    int y0 = int(std::floor(cy - radius));
    int y1 = int(std::ceil(cy + radius));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float dx = float(x) + 0.5f - cx;
            float dy = float(y) + 0.5f - cy;
            float d2 = (dx * dx + dy * dy) / (radius * radius);
            if (d2 >= 1.0f)
                continue;
            float alpha = std::min(1.0f, height * (1.0f - 0.6f * d2));
            Texel& t = image[std::size_t(Wrap(y) * TextureSize + Wrap(x))];
            if (alpha <= t.alpha)
                continue;
            t.alpha = alpha;
            for (int c = 0; c < 3; ++c)
                t.rgb[c] = root[c] + (tip[c] - root[c]) * alpha;
        }
    }
}

void MakeStrands(std::vector<Texel>& image, Generator& random)
{
    for (int i = 0; i < StrandCount; ++i) {
        float cx = random.Unit() * TextureSize;
        float cy = random.Unit() * TextureSize;
        float radius = 1.0f + 1.1f * random.Unit();

        // Heights: most strands are long, a quarter form a short undergrowth, so the fur
        // is dense near the surface and thins out towards the outermost shell. The longest
        // reach a little past 1, so that their tips fill the outermost shell (threshold 1).
        float u = random.Unit();
        float height = (random.Unit() < 0.25f) ? 0.08f + 0.42f * u : 0.45f + 0.58f * std::sqrt(u);

        // Hue from yellowish to bluish green, brightness per strand.
        float hue = random.Unit();
        float bright = 0.75f + 0.5f * random.Unit();
        float root[3] = {(0.10f + 0.10f * hue) * bright, 0.32f * bright, (0.10f - 0.06f * hue) * bright};
        float tip[3] = {(0.30f + 0.35f * hue) * bright, (0.72f + 0.15f * hue) * bright,
                        (0.22f - 0.12f * hue) * bright};
        StampStrand(image, cx, cy, radius, height, root, tip);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.tga>\n", argv[0]);
        return 2;
    }

    Generator random{Seed};
    std::vector<Texel> image(std::size_t(TextureSize) * TextureSize);
    FillGround(image, random);
    MakeStrands(image, random);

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

    ilInit();
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    bool ok = ilTexImage(TextureSize, TextureSize, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data()) == IL_TRUE;
    if (ok) {
        ilEnable(IL_FILE_OVERWRITE);
        ok = ilSave(IL_TGA, argv[1]) == IL_TRUE;
    }
    ILenum error = ilGetError();
    ilDeleteImages(1, &name);
    ilShutDown();
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write %s (image library error 0x%x)\n", argv[0], argv[1], unsigned(error));
        return 1;
    }
    return 0;
}
