// Texture files read once each (through ReadDataFile), and the look at an image file's bytes
// before the image library decodes those same bytes. The
// library's TGA reader trusts the header: it sizes its pixel buffer in 32 bits, reports short
// files as loaded, indexes past the colour map and misreads some colour-map and grey layouts,
// so a TGA file is checked here first and a bad one counts as unreadable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The largest texture file read: the largest TGA the check accepts (8192 x 8192 RGBA stored as
// run-length packets of single pixels, 5 bytes a pixel, 320 MiB) with room for a colour map,
// an identification field and trailing data.
constexpr std::uint64_t TextureFileMaxBytes = std::uint64_t(384) << 20;
// The largest decoded image accepted, in bytes at four bytes per pixel (8192 x 8192 RGBA):
// far below where the library's 32-bit size arithmetic wraps.
constexpr std::uint64_t TargaMaxDecodedBytes = std::uint64_t(1) << 28;

// Why the bytes of a TGA file cannot be handed to the image library, or null when they can:
// a short or inconsistent header, an image type, pixel depth or row order it does not read, a
// layout it decodes wrongly (15- or 16-bit colour-map entries, 16-bit grey, a colour map
// carried by a true-colour or grey image, which it takes for pixels), a size beyond
// TargaMaxDecodedBytes, pixel data (uncompressed or run-length packets) that does not cover
// the image within the bytes, or a colour-map index outside the map. The bytes are counted
// as the library consumes them: the header, the identification field, the colour map of a
// colour-mapped image (3 or 4 bytes an entry; none without colour-map type 1), the pixels.
// Reads only the `size` bytes given. The reasons are short fixed texts.
const char* TargaProblem(const unsigned char* bytes, std::size_t size);

// The reader the image library picks for a file: by its extension, or, for an extension the
// library does not know, by the content. An IL image type; IL_TYPE_UNKNOWN when neither tells.
// Needs the image library initialised.
unsigned TextureFileType(const std::string& fileName, const std::string& bytes);

// Reads a texture file for the image library (ReadDataFile with TextureFileMaxBytes) and
// decides its type (TextureFileType); a file the library would read as TGA must also pass
// TargaProblem. False, with `problem` saying why, when the file cannot be read, has no type
// the library reads, or is refused by the check. Needs the image library initialised.
bool ReadTextureFile(const std::string& fileName, std::string& bytes, unsigned& imageType,
                     std::string& problem);
