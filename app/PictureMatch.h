// How a picture the demo drew is compared with its golden reference. Two measures:
//
// On the renderer the references were made with, the golden tolerance: outside the frame-rate
// line's corner, at most GoldenAllowedPixels pixels may differ by more than GoldenChannelLevels
// in a channel, and at most GoldenAllowedTouched may differ at all. That renderer draws the
// still scene the same every time, so there both counts are 0.
//
// On any other renderer, the block measure. A conformant driver may place an edge or an
// alpha-test cut one pixel off and round a texel's filtering or a lighting term by a level or
// two, so single pixels cannot be held; but what a block of pixels shows on average stays: both
// pictures are averaged over blocks of BlockSide x BlockSide pixels (blocks that touch the
// frame-rate corner left out), a block differs when a channel's averages are more than
// BlockChannelLevels apart, and at most BlockAllowedShare of the blocks may differ. A texture
// not loaded, a program not bound, the shells in the wrong order or the overlay missing change
// the averages of many blocks by tens of levels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Rows top to bottom, three bytes a pixel.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

constexpr int GoldenChannelLevels = 2;
constexpr long GoldenAllowedPixels = 20;
constexpr long GoldenAllowedTouched = 230;  // 0.1 % of 640 x 360

constexpr int BlockSide = 8;
constexpr double BlockChannelLevels = 24.0;
constexpr double BlockAllowedShare = 0.02;

// The frame-rate line "FPS: ..." at the bottom left shows a measurement, not the scene.
constexpr int FrameRateCornerWidth = 200;
constexpr int FrameRateCornerHeight = 24;
bool InFrameRateCorner(int x, int y, int pictureHeight);

// Pixels outside the frame-rate corner whose channels differ by more than `levels`; -1 when
// the pictures' sizes differ.
long CountDifferingPixels(const RgbPicture& a, const RgbPicture& b, int levels);

struct BlockCounts {
    long blocks = 0;     // blocks compared
    long differing = 0;  // of them, blocks whose averages differ by more than BlockChannelLevels
    double largest = 0;  // the largest difference of a channel's averages, in levels
};
BlockCounts CountDifferingBlocks(const RgbPicture& a, const RgbPicture& b);

// The verdict of one measure and its figures in words, for one line.
struct PictureVerdict {
    bool matches = false;
    std::string figures;
};
PictureVerdict GoldenToleranceVerdict(const RgbPicture& reference, const RgbPicture& drawn);
PictureVerdict BlockMeasureVerdict(const RgbPicture& reference, const RgbPicture& drawn);
