/*
 * Loads a PNG into a temporary DevIL image, converts it to packed RGB bytes and copies them out
 * before the image is deleted.
 */
#include "app/PngRead.h"

#include <cstddef>

#include <IL/il.h>

bool ReadPngPicture(const std::string& path, RgbPicture* picture)
{
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // Forces the top row first whatever the file's own origin, as RgbPicture and the frame-rate
    // corner test expect.
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    const bool ok = ilLoad(IL_PNG, path.c_str()) == IL_TRUE &&
                    ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) == IL_TRUE;
    if (ok) {
        picture->width = ilGetInteger(IL_IMAGE_WIDTH);
        picture->height = ilGetInteger(IL_IMAGE_HEIGHT);
        const ILubyte* data = ilGetData();
        picture->rgb.assign(data,
                            data + std::size_t(picture->width) * std::size_t(picture->height) * 3);
    }
    ilDisable(IL_ORIGIN_SET);
    ilBindImage(0);
    ilDeleteImages(1, &image);
    while (ilGetError() != IL_NO_ERROR) {
    }
    return ok;
}
