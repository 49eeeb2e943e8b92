#include "TextureGenerator.h"

#include <IL/il.h>

#include "files/ReplacedFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace texgen {

namespace {

// The TGA header's x- and y-origin: two little-endian 16-bit fields from this byte on.
constexpr std::size_t OriginOffset = 8;

}  // namespace

bool HasOutputArgument(int argc, char** argv)
{
    if (argc == 2)
        return true;
    std::fprintf(stderr, "usage: %s <output.tga>\n", argv[0]);
    return false;
}

void StrandColours(Generator& random, float root[3], float tip[3])
{
    const float hue = random.Unit();
    const float bright = 0.75f + 0.5f * random.Unit();
    root[0] = (0.14f + 0.12f * hue) * bright;
    root[1] = 0.42f * bright;
    root[2] = (0.12f - 0.07f * hue) * bright;
    tip[0] = (0.42f + 0.40f * hue) * bright;
    tip[1] = (0.90f + 0.10f * hue) * bright;
    tip[2] = (0.28f - 0.14f * hue) * bright;
}

void FurColours(Generator& random, float root[3], float tip[3], bool* guard)
{
    const float warmth = random.Unit();
    const float bright = 0.8f + 0.4f * random.Unit();
    const float base[3] = {(0.66f + 0.12f * warmth) * bright, (0.44f + 0.04f * warmth) * bright,
                           (0.26f - 0.06f * warmth) * bright};
    *guard = random.Unit() < 1.0f / 6.0f;
    const float cream[3] = {0.95f, 0.84f, 0.64f};
    const float dark[3] = {0.16f, 0.10f, 0.06f};
    for (int c = 0; c < 3; ++c) {
        root[c] = 0.6f * base[c];
        tip[c] = *guard ? 0.5f * (base[c] + dark[c]) : base[c] + 0.6f * (cream[c] - base[c]);
    }
}

std::uint8_t ToByte(float v)
{
    return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::vector<std::uint8_t> TexelBytes(const std::vector<Texel>& image)
{
    std::vector<std::uint8_t> pixels;
    pixels.reserve(image.size() * 4);
    for (const Texel& t : image) {
        pixels.push_back(ToByte(t.rgb[0]));
        pixels.push_back(ToByte(t.rgb[1]));
        pixels.push_back(ToByte(t.rgb[2]));
        const std::uint8_t a = ToByte(t.alpha);
        pixels.push_back(t.alpha > 0.0f && a == 0 ? std::uint8_t(1) : a);
    }
    return pixels;
}

int WriteTga(const char* program, const char* path, int width, int height,
             const std::vector<std::uint8_t>& pixels)
{
    ilInit();
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    std::vector<unsigned char> file;
    // DevIL takes the pixels as void* but only reads them.
    bool ok = ilTexImage(ILuint(width), ILuint(height), 1, 4, IL_RGBA, IL_UNSIGNED_BYTE,
                         const_cast<std::uint8_t*>(pixels.data())) == IL_TRUE;
    if (ok) {
        const ILuint size = ilSaveL(IL_TGA, nullptr, 0);  // the size the file needs
        file.resize(size);
        ok = size > OriginOffset + 4 && ilSaveL(IL_TGA, file.data(), size) == size;
    }
    const ILenum error = ilGetError();
    ilDeleteImages(1, &name);
    ilShutDown();
    if (!ok) {
        std::fprintf(stderr, "%s: cannot encode the texture (image library error 0x%x)\n", program,
                     unsigned(error));
        return 1;
    }
    // DevIL's TGA writer leaves the high bytes of the x- and y-origin unset: both are 0 here.
    std::fill(file.begin() + OriginOffset, file.begin() + OriginOffset + 4, 0);

    // Into a temporary file beside the target, renamed over it once whole: a write that fails
    // part way leaves the earlier texture as it was, not a truncated one newer than its inputs.
    std::string reason;
    if (!WriteFileReplacing(path, file, &reason)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, path, reason.c_str());
        return 1;
    }
    return 0;
}

}  // namespace texgen
