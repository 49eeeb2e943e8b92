// The golden tolerance, pixel by pixel, and the block measure over averages of 8 x 8 pixels.
#include "app/PictureMatch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool SameSize(const RgbPicture& a, const RgbPicture& b)
{
    // The product is taken in std::size_t, so a large picture does not overflow int. Checking both
    // buffers against it keeps every index the loops below compute inside both vectors.
    const std::size_t bytes = std::size_t(a.width) * std::size_t(a.height) * 3;
    return a.width == b.width && a.height == b.height && a.width > 0 && a.height > 0 &&
           a.rgb.size() == bytes && b.rgb.size() == bytes;
}

std::string SizeMismatch(const RgbPicture& reference, const RgbPicture& drawn)
{
    return "the picture is " + std::to_string(drawn.width) + " x " + std::to_string(drawn.height) +
           ", the reference " + std::to_string(reference.width) + " x " +
           std::to_string(reference.height);
}

}  // namespace

bool InFrameRateCorner(int x, int y, int pictureHeight)
{
    // Rows run top to bottom, so the bottom of the picture has the largest y: at height 360 the
    // corner is x 0 to 199 and y 336 to 359.
    return x < FrameRateCornerWidth && y >= pictureHeight - FrameRateCornerHeight;
}

long CountDifferingPixels(const RgbPicture& a, const RgbPicture& b, int levels)
{
    // An empty picture or a buffer of the wrong length gives -1 too, so it cannot pass for a count
    // of 0.
    if (!SameSize(a, b))
        return -1;
    long count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (InFrameRateCorner(x, y, a.height))
                continue;
            const std::size_t i = (std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 3;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])) > levels) {
                    ++count;
                    // A pixel counts once, however many of its channels differ.
                    break;
                }
        }
    return count;
}

BlockCounts CountDifferingBlocks(const RgbPicture& a, const RgbPicture& b)
{
    BlockCounts counts;
    if (!SameSize(a, b))
        return counts;
    for (int top = 0; top < a.height; top += BlockSide)
        for (int left = 0; left < a.width; left += BlockSide) {
            // Blocks at the right and bottom edges are cut to the picture: at width 100 the last
            // block starts at 96 and is 4 pixels wide.
            const int right = std::min(left + BlockSide, a.width);
            const int bottom = std::min(top + BlockSide, a.height);
            // The block's bottom left pixel is the one nearest the corner.
            if (InFrameRateCorner(left, bottom - 1, a.height))
                continue;
            long sum[2][3] = {};
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    const std::size_t i =
                        (std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 3;
                    for (int c = 0; c < 3; ++c) {
                        sum[0][c] += a.rgb[i + c];
                        sum[1][c] += b.rgb[i + c];
                    }
                }
            // The pixels really summed, not always 64, so a cut block's averages are on the same
            // scale as a full one's.
            const double pixels = double((right - left) * (bottom - top));
            double largest = 0.0;
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::fabs(double(sum[0][c] - sum[1][c]) / pixels));
            // The sums are subtracted, not the single pixels, so detail that only moves within a
            // block cancels out. In a full block, 6 pixels off by 255 in a channel average 23.9
            // and pass; 7 average 27.9 and count as differing.
            counts.blocks += 1;
            counts.differing += largest > BlockChannelLevels ? 1 : 0;
            counts.largest = std::max(counts.largest, largest);
        }
    return counts;
}

PictureVerdict GoldenToleranceVerdict(const RgbPicture& reference, const RgbPicture& drawn)
{
    PictureVerdict verdict;
    const long touched = CountDifferingPixels(reference, drawn, 0);
    if (touched < 0) {
        verdict.figures = SizeMismatch(reference, drawn);
        return verdict;
    }
    const long differing = CountDifferingPixels(reference, drawn, GoldenChannelLevels);
    // Both limits are inclusive. A large change in a few pixels is caught by the second, a faint
    // one spread over many by the first.
    verdict.matches = touched <= GoldenAllowedTouched && differing <= GoldenAllowedPixels;
    verdict.figures = std::to_string(touched) + " pixels differ (at most " +
                      std::to_string(GoldenAllowedTouched) + " may), " + std::to_string(differing) +
                      " by more than " + std::to_string(GoldenChannelLevels) + " levels (at most " +
                      std::to_string(GoldenAllowedPixels) + " may)";
    return verdict;
}

PictureVerdict BlockMeasureVerdict(const RgbPicture& reference, const RgbPicture& drawn)
{
    PictureVerdict verdict;
    const BlockCounts counts = CountDifferingBlocks(reference, drawn);
    // With no block compared, matches stays false.
    if (counts.blocks == 0) {
        verdict.figures = SizeMismatch(reference, drawn);
        return verdict;
    }
    // Rounded down: 640 x 360 has 3600 blocks, 75 of them left out for the corner, and 2 % of the
    // other 3525 is 70.5, so 70 may differ. Under 50 blocks, none may.
    const long allowed = long(std::floor(BlockAllowedShare * double(counts.blocks)));
    verdict.matches = counts.differing <= allowed;
    char largest[32];
    std::snprintf(largest, sizeof largest, "%.1f", counts.largest);
    verdict.figures = std::to_string(counts.differing) + " of " + std::to_string(counts.blocks) +
                      " blocks of " + std::to_string(BlockSide) + " x " +
                      std::to_string(BlockSide) + " pixels differ by more than " +
                      std::to_string(int(BlockChannelLevels)) + " levels on average (at most " +
                      std::to_string(allowed) + " may; the largest difference " + largest + ")";
    return verdict;
}
