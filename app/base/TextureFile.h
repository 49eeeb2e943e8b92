// A look at an image file before the image library reads it. The library's TGA reader trusts
// the header: it sizes its pixel buffer in 32 bits, reports short files as loaded and indexes
// past the colour map, so a TGA file is checked here first and a bad one counts as unreadable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The largest decoded image accepted, in bytes at four bytes per pixel (8192 x 8192 RGBA):
// far below where the library's 32-bit size arithmetic wraps.
constexpr std::uint64_t TargaMaxDecodedBytes = std::uint64_t(1) << 28;

// Why the bytes of a TGA file cannot be handed to the image library, or null when they can:
// a short or inconsistent header, an image type or pixel depth it does not read, a size
// beyond TargaMaxDecodedBytes, pixel data (uncompressed or run-length packets) that does not
// cover the image within the file, or a colour-map index outside the map. Reads only the
// `size` bytes given. The reasons are short fixed texts.
const char* TargaProblem(const unsigned char* bytes, std::size_t size);

// Whether LoadTexture may hand the file to the image library: false for a path that is not a
// regular file (a directory, a missing file), for a file that cannot be opened, and for a
// file the library would read as TGA (by its extension, or by its content when the extension
// is not one the library knows) that TargaProblem rejects. Other files pass unchanged. Needs
// the image library initialised.
bool TextureFileLoadable(const std::string& fileName);
