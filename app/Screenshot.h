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

// Puts `bytes` at `path` whole or not at all: they go into a new temporary file in the
// target's folder, every write, the sync and the close checked, and that file is renamed over
// the target. Symbolic links are followed, a dangling one too (the file it names is made); a
// file replaced keeps its permission bits. A target that exists and is not a regular file is
// refused without being opened, so a FIFO cannot block and a device takes nothing. On failure
// the target is as it was, no temporary file is left, and *error holds the reason: the
// system's own words (strerror) or the refusal. A signal that ends the program while the
// temporary file exists (SIGHUP, SIGQUIT, SIGUSR1... with their default action) removes it
// first.
bool WriteFileReplacing(const std::string& path, const std::vector<unsigned char>& bytes,
                        std::string* error);

// Writes the pixels as a PNG file at `path` (EncodePng, then WriteFileReplacing); the name is
// used only as the file's name (the format is always PNG, whatever the name says). Needs the
// image library initialised. False, with the reason in *error, when it was not written.
bool WritePng(const std::string& path, const FramePixels& pixels, std::string* error);
