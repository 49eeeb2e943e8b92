// Back-buffer read-back and the screenshot file: the image library encodes the PNG in memory,
// and the bytes reach the disk through WriteFileReplacing.
#include "app/Screenshot.h"

#include <GL/gl.h>
#include <IL/il.h>

#include "files/ReplacedFile.h"

FramePixels ReadBackBuffer(int width, int height)
{
    FramePixels pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgb.resize(std::size_t(width) * std::size_t(height) * 3);

    GLint readBuffer = GL_BACK;
    GLint packAlignment = 4;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glReadBuffer(GLenum(readBuffer));
    return pixels;
}

bool EncodePng(const FramePixels& pixels, std::vector<unsigned char>* bytes)
{
    bytes->clear();
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgb.size() != std::size_t(pixels.width) * std::size_t(pixels.height) * 3)
        return false;
    // Room for the worst case: every row stored uncompressed with its filter byte, deflate's
    // block headers, libpng's chunk framing and the file's fixed chunks.
    const std::size_t raw = std::size_t(pixels.height) * (std::size_t(pixels.width) * 3 + 1);
    const std::size_t room = raw + raw / 64 + 4096;
    if (room > std::size_t(0xFFFFFFFFu))
        return false;
    while (ilGetError() != IL_NO_ERROR) {
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // The image library's default origin is the lower left, as OpenGL's rows come; it turns
    // the rows over when it encodes, and the file's first row is the top.
    bool ok = ilTexImage(ILuint(pixels.width), ILuint(pixels.height), 1, 3, IL_RGB,
                         IL_UNSIGNED_BYTE, const_cast<std::uint8_t*>(pixels.rgb.data())) == IL_TRUE;
    if (ok) {
        bytes->resize(room);
        const ILuint size = ilSaveL(IL_PNG, bytes->data(), ILuint(room));
        // A lump too small still reports the bytes it took; only the error state tells.
        ok = size > 0 && size <= room && ilGetError() == IL_NO_ERROR;
        bytes->resize(ok ? size : 0);
    }
    ilBindImage(0);
    ilDeleteImages(1, &image);
    return ok;
}

bool WritePng(const std::string& path, const FramePixels& pixels, std::string* error)
{
    std::vector<unsigned char> bytes;
    if (!EncodePng(pixels, &bytes)) {
        *error = "the picture could not be encoded as PNG";
        return false;
    }
    return WriteFileReplacing(path, bytes, error);
}
