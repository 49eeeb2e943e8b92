// PNG reading (the demo's own, which --validate uses) and writing through DevIL, with the
// origin fixed at the upper left so that rows come and go top to bottom as in Picture.
#include "tests/e2e/PngFile.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <IL/il.h>

#include "app/PngRead.h"

namespace {

// The image library keeps global state; it is started once for the test process.
void StartImageLibrary()
{
    static bool started = false;
    if (!started) {
        ilInit();
        started = true;
    }
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
}

}  // namespace

bool ReadPng(const std::string& path, Picture* picture)
{
    StartImageLibrary();
    RgbPicture read;
    if (!ReadPngPicture(path, &read))
        return false;
    picture->width = read.width;
    picture->height = read.height;
    picture->rgb = std::move(read.rgb);
    return true;
}

bool WritePng(const std::string& path, const Picture& picture)
{
    if (picture.Empty())
        return false;
    StartImageLibrary();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // The library takes new pixels as rows bottom to top, whatever origin is set for loading.
    const std::size_t row = std::size_t(picture.width) * 3;
    std::vector<std::uint8_t> bottomUp(picture.rgb.size());
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.rgb.begin() + std::ptrdiff_t(row * std::size_t(y)), row,
                    bottomUp.begin() + std::ptrdiff_t(row * std::size_t(picture.height - 1 - y)));
    bool ok = ilTexImage(ILuint(picture.width), ILuint(picture.height), 1, 3, IL_RGB,
                         IL_UNSIGNED_BYTE, bottomUp.data()) == IL_TRUE;
    if (ok) {
        ilEnable(IL_FILE_OVERWRITE);
        ok = ilSave(IL_PNG, path.c_str()) == IL_TRUE;
    }
    ilBindImage(0);
    ilDeleteImages(1, &image);
    return ok;
}
