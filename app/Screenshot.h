// The picture of a finished frame: the back buffer read just before the swap, overlay
// included, and written as a PNG file through the image library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Rows bottom to top, three bytes a pixel, as OpenGL reads them.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Reads the client area of the back buffer (call it after the frame is drawn and before the
// buffers are swapped). Leaves the read buffer and the pack alignment as they were.
// Needs the rendering context current.
FramePixels ReadBackBuffer(int width, int height);

// The pixels encoded as a PNG file's bytes by the image library, in memory. False (and no
// bytes) for an empty or inconsistent picture or when the library fails. Needs the image
// library initialised.
bool EncodePng(const FramePixels& pixels, std::vector<unsigned char>* bytes);

// Writes the pixels as a PNG file at `path` (EncodePng, then WriteFileReplacing); the name is
// used only as the file's name (the format is always PNG, whatever the name says). Needs the
// image library initialised. False, with the reason in *error, when it was not written.
bool WritePng(const std::string& path, const FramePixels& pixels, std::string* error);
