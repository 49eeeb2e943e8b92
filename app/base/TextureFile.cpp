// The check of a TGA file before the image library reads it, and the decision which files get
// that check: the library picks its reader by the file's extension and, for an extension it
// does not know, by the file's content, so both ways to its TGA reader are covered.
#include "app/base/TextureFile.h"

#include <cstdio>
#include <vector>

#include <IL/il.h>
#include <sys/stat.h>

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
    std::uint64_t dataStart;   // offset of the first pixel byte
    unsigned bytesPerPixel;    // of the stored pixels (an index byte for colour-mapped types)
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
    switch (h.imageType) {
    case 1: case 9:
        // The library expands 8-bit indices only; wider ones give no texture at all.
        if (h.colorMapType != 1 || h.mapLength == 0)
            return "colour-mapped image without a colour map";
        if (h.pixelBits != 8)
            return "colour-map index depth other than 8 bits";
        break;
    case 2: case 10:
        if (h.pixelBits != 15 && h.pixelBits != 16 && h.pixelBits != 24 && h.pixelBits != 32)
            return "true-colour pixel depth other than 15, 16, 24 or 32 bits";
        break;
    case 3: case 11:
        if (h.pixelBits != 8 && h.pixelBits != 16)
            return "grey pixel depth other than 8 or 16 bits";
        break;
    default:
        return "image type the reader does not handle";
    }
    if (h.colorMapType == 1 && h.mapEntryBits != 15 && h.mapEntryBits != 16 &&
        h.mapEntryBits != 24 && h.mapEntryBits != 32)
        return "colour-map entry depth other than 15, 16, 24 or 32 bits";
    if (h.width == 0 || h.height == 0)
        return "zero width or height";
    if (std::uint64_t(h.width) * h.height * 4 > TargaMaxDecodedBytes)
        return "image larger than the accepted maximum";

    const std::uint64_t mapBytes =
        h.colorMapType == 1 ? std::uint64_t(h.mapLength) * ((h.mapEntryBits + 7) / 8) : 0;
    h.dataStart = HeaderSize + h.idLength + mapBytes;
    h.bytesPerPixel = (h.pixelBits + 7) / 8;
    return nullptr;
}

// Largest number of file bytes the pixel data of this header can take (run-length data at
// its worst stores one packet byte per pixel).
std::uint64_t LongestFile(const TargaHeader& h)
{
    const std::uint64_t pixels = std::uint64_t(h.width) * h.height;
    return h.dataStart + pixels * (h.bytesPerPixel + (IsRunLength(h.imageType) ? 1 : 0));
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

bool LibraryReadsAsTarga(const std::string& fileName)
{
    const ILenum byName = ilTypeFromExt(fileName.c_str());
    if (byName == IL_TGA)
        return true;
    // An extension the library does not know makes it guess the type from the content.
    return byName == IL_TYPE_UNKNOWN && ilDetermineType(fileName.c_str()) == IL_TGA;
}

}  // namespace

const char* TargaProblem(const unsigned char* bytes, std::size_t size)
{
    TargaHeader header;
    if (const char* problem = HeaderProblem(bytes, size, header))
        return problem;
    return PixelProblem(bytes, size, header);
}

bool TextureFileLoadable(const std::string& fileName)
{
    // Directories, pipes and devices hold no image; a missing file fails here too.
    struct stat info;
    if (stat(fileName.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
        return false;
    bool loadable = true;
    if (LibraryReadsAsTarga(fileName)) {
        // The header first, then no more of the file than its pixel data can take.
        std::vector<unsigned char> bytes(HeaderSize);
        bytes.resize(std::fread(bytes.data(), 1, HeaderSize, file));
        TargaHeader header;
        if (HeaderProblem(bytes.data(), bytes.size(), header)) {
            loadable = false;
        } else {
            std::uint64_t wanted = LongestFile(header);
            if (wanted > std::uint64_t(info.st_size))
                wanted = std::uint64_t(info.st_size);
            bytes.resize(std::size_t(wanted > HeaderSize ? wanted : HeaderSize));
            const std::size_t rest =
                std::fread(bytes.data() + HeaderSize, 1, bytes.size() - HeaderSize, file);
            bytes.resize(HeaderSize + rest);
            loadable = PixelProblem(bytes.data(), bytes.size(), header) == nullptr;
        }
    }
    std::fclose(file);
    return loadable;
}
