// Texture files read for the image library: the check of a TGA file's bytes before the
// library decodes them, and the decision which files get that check: the library picks
// its reader by the file's extension and, for an extension it does not know, by the file's
// content, so both ways to its TGA reader are covered.
#include "files/TextureFile.h"

#include <limits>

#include <IL/il.h>

#include "files/DataFile.h"

namespace {

constexpr std::size_t HeaderSize = 18;

struct TargaHeader {
    unsigned idLength;
    unsigned colorMapType;
    unsigned imageType;
    unsigned mapFirst;
    unsigned mapLength;
    unsigned mapEntryBits;
    unsigned width;
    unsigned height;
    unsigned pixelBits;
    std::uint64_t dataStart;  // offset of the first pixel byte
    unsigned bytesPerPixel;   // of the stored pixels (an index byte for colour-mapped types)
};

unsigned Word(const unsigned char* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }

bool IsColorMapped(unsigned imageType) { return imageType == 1 || imageType == 9; }
bool IsRunLength(unsigned imageType) { return imageType >= 9; }

// The header's fields and everything that follows from them alone; null when they are sound.
const char* HeaderProblem(const unsigned char* bytes, std::size_t size, TargaHeader& h)
{
    if (size < HeaderSize)
        return "shorter than the 18-byte header";
    h.idLength = bytes[0];
    h.colorMapType = bytes[1];
    h.imageType = bytes[2];
    h.mapFirst = Word(bytes + 3);
    h.mapLength = Word(bytes + 5);
    h.mapEntryBits = bytes[7];
    h.width = Word(bytes + 12);
    h.height = Word(bytes + 14);
    h.pixelBits = bytes[16];

    if (h.colorMapType > 1)
        return "unknown colour-map type";
    const bool hasMap = h.colorMapType == 1;
    switch (h.imageType) {
    case 1:
    case 9:
        // The library expands 8-bit indices only; wider ones give no texture at all.
        if (!hasMap || h.mapLength == 0)
            return "colour-mapped image without a colour map";
        if (h.pixelBits != 8)
            return "colour-map index depth other than 8 bits";
        // 16-bit entries fill one palette entry and leave the rest uninitialised; 15-bit
        // ones give no palette at all.
        if (h.mapEntryBits == 15 || h.mapEntryBits == 16)
            return "colour map of 15- or 16-bit entries, which the image library decodes wrongly";
        break;
    case 2:
    case 10:
        if (h.pixelBits != 15 && h.pixelBits != 16 && h.pixelBits != 24 && h.pixelBits != 32)
            return "true-colour pixel depth other than 15, 16, 24 or 32 bits";
        // The library's true-colour and grey readers do not skip a colour map: they would
        // decode it as pixels.
        if (hasMap)
            return "true-colour image with a colour map, which the image library reads as pixels";
        break;
    case 3:
    case 11:
        if (h.pixelBits == 16)
            return "16-bit grey, which the image library decodes wrongly";
        if (h.pixelBits != 8)
            return "grey pixel depth other than 8 bits";
        if (hasMap)
            return "grey image with a colour map, which the image library reads as pixels";
        break;
    default: return "image type the reader does not handle";
    }
    if (hasMap && h.mapEntryBits != 24 && h.mapEntryBits != 32)
        return "colour-map entry depth other than 15, 16, 24 or 32 bits";  // 15 and 16 above
    if (h.width == 0 || h.height == 0)
        return "zero width or height";
    // The library refuses right-to-left rows itself; refused here with its reason.
    if (bytes[17] & 0x10)
        return "right-to-left pixel order, which the image library does not read";
    if (std::uint64_t(h.width) * h.height * 4 > TargaMaxDecodedBytes)
        return "image larger than the accepted maximum";

    // What the library consumes before the pixels: the identification field, then, for a
    // colour-mapped image only, the map at 3 or 4 bytes an entry. Colour-map fields without
    // colour-map type 1 take no bytes.
    const std::uint64_t mapBytes = hasMap ? std::uint64_t(h.mapLength) * (h.mapEntryBits / 8) : 0;
    h.dataStart = HeaderSize + h.idLength + mapBytes;
    h.bytesPerPixel = (h.pixelBits + 7) / 8;
    return nullptr;
}

const char* PixelProblem(const unsigned char* bytes, std::size_t size, const TargaHeader& h)
{
    if (h.dataStart > size)
        return "identification field or colour map runs past the end of the file";
    const std::uint64_t pixels = std::uint64_t(h.width) * h.height;
    const unsigned char* p = bytes + h.dataStart;
    const std::uint64_t available = size - h.dataStart;
    const bool mapped = IsColorMapped(h.imageType);

    if (!IsRunLength(h.imageType)) {
        if (available < pixels * h.bytesPerPixel)
            return "file shorter than the pixels it declares";
        if (mapped)
            for (std::uint64_t i = 0; i < pixels; ++i)
                if (p[i] >= h.mapLength)
                    return "colour-map index outside the map";
        return nullptr;
    }

    // Run-length packets: one byte holding the count less one (low seven bits) and whether
    // it is a run (high bit), then one pixel for a run or `count` pixels for a raw packet.
    std::uint64_t done = 0;
    std::uint64_t at = 0;
    while (done < pixels) {
        if (at >= available)
            return "run-length packets end before the image is covered";
        const unsigned packet = p[at++];
        const std::uint64_t count = (packet & 0x7F) + 1;
        if (done + count > pixels)
            return "run-length packet runs past the end of the image";
        const std::uint64_t stored = (packet & 0x80) ? 1 : count;
        if (available - at < stored * h.bytesPerPixel)
            return "run-length packet runs past the end of the file";
        if (mapped)
            for (std::uint64_t i = 0; i < stored; ++i)
                if (p[at + i] >= h.mapLength)
                    return "colour-map index outside the map";
        at += stored * h.bytesPerPixel;
        done += count;
    }
    return nullptr;
}

}  // namespace

const char* TargaProblem(const unsigned char* bytes, std::size_t size)
{
    TargaHeader header;
    if (const char* problem = HeaderProblem(bytes, size, header))
        return problem;
    return PixelProblem(bytes, size, header);
}

unsigned TextureFileType(const std::string& fileName, const std::string& bytes)
{
    const ILenum byName = ilTypeFromExt(fileName.c_str());
    if (byName != IL_TYPE_UNKNOWN)
        return byName;
    // An extension the library does not know makes it guess the type from the content.
    if (bytes.empty() || bytes.size() > std::numeric_limits<ILuint>::max())
        return IL_TYPE_UNKNOWN;
    return ilDetermineTypeL(bytes.data(), ILuint(bytes.size()));
}

bool ReadTextureFile(const std::string& fileName, std::string& bytes, unsigned& imageType,
                     std::string& problem)
{
    imageType = IL_TYPE_UNKNOWN;
    if (!ReadDataFile(fileName, TextureFileMaxBytes, bytes, problem))
        return false;
    imageType = TextureFileType(fileName, bytes);
    const char* refusal = nullptr;
    if (imageType == IL_TYPE_UNKNOWN)
        refusal = "not an image type the image library reads";
    else if (imageType == IL_TGA)
        refusal = TargaProblem(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (!refusal)
        return true;
    problem = std::string("refused: ") + refusal;
    bytes.clear();
    return false;
}
