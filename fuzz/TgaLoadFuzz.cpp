// Fuzz target: arbitrary bytes as a fur texture file through the check that guards the image
// library and, when it passes them, through the library's TGA reader and the conversion to
// RGBA that the texture upload makes. No OpenGL is needed.
#include <cstddef>
#include <cstdint>

#include <IL/il.h>

#include "files/TextureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        ilInit();
        return true;
    }();
    (void)ready;

    if (TargaProblem(data, size) != nullptr)
        return 0;
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    if (ilLoadL(IL_TGA, data, ILuint(size))) {
        // What the upload does to a colour-mapped or narrow image before handing it on.
        ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE);
        volatile ILubyte sink = 0;
        const ILubyte* pixels = ilGetData();
        const ILint bytes = ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
        for (ILint i = 0; pixels && i < bytes; i += 997)
            sink = sink + pixels[i];
    }
    ilDeleteImages(1, &image);
    while (ilGetError() != IL_NO_ERROR) {
    }
    return 0;
}
