// A PNG file read through the image library into a picture with rows top to bottom: the
// golden references and the screenshots --validate compares.
#pragma once

#include <string>

#include "app/PictureMatch.h"

// False when the file is missing or not a readable image; the picture is then left as it was.
// The image library must be started (ilInit); its error stack is left empty.
bool ReadPngPicture(const std::string& path, RgbPicture* picture);
