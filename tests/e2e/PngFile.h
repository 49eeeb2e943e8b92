// PNG files as the end-to-end suite meets them: the demo's screenshots and the reference
// pictures, read and written through the image library as pictures with rows top to bottom.
#pragma once

#include <string>

#include "tests/support/Picture.h"

// False when the file is missing or not a readable image.
bool ReadPng(const std::string& path, Picture* picture);
bool WritePng(const std::string& path, const Picture& picture);
