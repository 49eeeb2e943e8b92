// Back-buffer read-back and PNG writing for the screenshot of the last frame.
#include "app/Screenshot.h"

#include <cstdio>

#include <GL/gl.h>
#include <IL/il.h>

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

bool WritePng(const std::string& path, const FramePixels& pixels, std::string* error)
{
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgb.size() != std::size_t(pixels.width) * std::size_t(pixels.height) * 3) {
        *error = "no picture to write";
        return false;
    }
    if (path.empty() || path.find('\0') != std::string::npos) {
        *error = "no usable file name";
        return false;
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // The image library's default origin is the lower left, as OpenGL's rows come; it turns
    // the rows over when it writes the file, whose first row is the top.
    bool ok = ilTexImage(ILuint(pixels.width), ILuint(pixels.height), 1, 3, IL_RGB,
                         IL_UNSIGNED_BYTE, const_cast<std::uint8_t*>(pixels.rgb.data())) == IL_TRUE;
    const ILboolean overwrite = ilIsEnabled(IL_FILE_OVERWRITE);
    if (ok) {
        ilEnable(IL_FILE_OVERWRITE);
        ok = ilSave(IL_PNG, path.c_str()) == IL_TRUE;
    }
    if (!overwrite)
        ilDisable(IL_FILE_OVERWRITE);
    const ILenum code = ilGetError();
    ilBindImage(0);
    ilDeleteImages(1, &image);
    if (!ok) {
        char text[64];
        std::snprintf(text, sizeof text, "the image library could not write it (error 0x%x)",
                      unsigned(code));
        *error = text;
    }
    return ok;
}
