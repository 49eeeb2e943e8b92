// Golden pictures: the real demo renders each golden case (tests/golden/cases.json: the model,
// the options that change the picture and the frame count) at GoldenWidth x GoldenHeight and
// writes the last frame as PNG; the picture must match the reference kept in the source tree
// within the golden tolerance of app/PictureMatch.h, the frame-rate line's corner left out.
// The scene without input is a still picture and llvmpipe draws it the same with any thread
// count, so on the references' renderer nothing differs; the margins absorb a stray rounding.
//
// FUR_GOLDEN_UPDATE=1 (the golden script's --update) writes the rendered pictures as the new
// references together with the renderer they were made with. Either way, a side-by-side
// picture (reference, new, differences) is written into FUR_GOLDEN_DIFF_DIR (default: the
// working directory) whenever the two differ.
#pragma once

#include <string>
#include <vector>

#include "tests/support/Picture.h"

constexpr int GoldenWidth = 640;
constexpr int GoldenHeight = 360;
constexpr int GoldenFrames = 5;

// The demo's arguments that render the golden picture of `model` into `screenshot`: the size,
// the model, the frames and the screenshot (options that change the picture come after them).
std::vector<std::string> GoldenArguments(const std::string& model, const std::string& screenshot,
                                         int frames = GoldenFrames);

// Checks `rendered` against the reference `model`.png (terrain, torus, torus-fins, ...)
// with GoogleTest expectations; the renderer is asked on `displayName`. With FUR_GOLDEN_UPDATE=1
// and `mayUpdate` the picture becomes the new reference instead.
void ExpectGoldenPicture(const std::string& model, const Picture& rendered,
                         const std::string& displayName, bool mayUpdate);
