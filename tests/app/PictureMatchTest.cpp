// The two measures a drawn picture is held to: the golden tolerance counts pixels, the block
// measure compares averages of 8 x 8 blocks, and both leave the frame-rate corner out.
#include <string>

#include <gtest/gtest.h>

#include "app/PictureMatch.h"

namespace {

RgbPicture Filled(int width, int height, std::uint8_t level)
{
    return RgbPicture{
        width, height,
        std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 3, level)};
}

// Pixels lie row by row, three bytes each: in a picture 640 wide, x 1 and y 2 start at byte (2 *
// 640 + 1) * 3 = 3843. The caller must keep x and y inside the picture.
void Set(RgbPicture* p, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::uint8_t* q = &p->rgb[(std::size_t(y) * std::size_t(p->width) + std::size_t(x)) * 3];
    q[0] = r;
    q[1] = g;
    q[2] = b;
}

// White strokes three pixels wide every 8 columns over the top left of a dark picture, as the
// overlay's lines of text stand there, starting at column `offset`.
RgbPicture Strokes(int offset)
{
    // With offset 2 the strokes start at columns 2, 10 and so on to 394, which makes 50. The 150
    // rows reach into 19 rows of blocks, so 50 * 19 = 950 blocks hold a stroke.
    RgbPicture p = Filled(640, 360, 40);
    for (int y = 0; y < 150; ++y)
        for (int stroke = offset; stroke + 3 <= 400; stroke += 8)
            for (int x = stroke; x < stroke + 3; ++x)
                Set(&p, x, y, 255, 255, 255);
    return p;
}

TEST(PictureMatch, GoldenToleranceCountsPixels)
{
    const RgbPicture reference = Filled(640, 360, 100);
    RgbPicture drawn = reference;
    EXPECT_TRUE(GoldenToleranceVerdict(reference, drawn).matches);
    for (int x = 0; x < 20; ++x)
        Set(&drawn, 300 + x, 100, 200, 100, 100);
    EXPECT_TRUE(GoldenToleranceVerdict(reference, drawn).matches) << "20 pixels may differ";
    // Row 101 is untouched so far, so this is a new pixel and not one of the 20 above. It is only
    // 3 levels off, yet it counts as much as those that are 100 off.
    Set(&drawn, 300, 101, 103, 100, 100);
    EXPECT_FALSE(GoldenToleranceVerdict(reference, drawn).matches) << "a 21st by 3 levels";
    drawn = reference;
    // The picture has 640 * 360 = 230400 pixels, so 231 is the first count above one in a
    // thousand. This limit catches many faint changes that the count of 20 lets through.
    for (int x = 0; x < 231; ++x)
        Set(&drawn, x, 50, 102, 100, 100);
    EXPECT_FALSE(GoldenToleranceVerdict(reference, drawn).matches) << "231 touched by 2 levels";
    // A pixel counts only when it differs by more than the given level: 2 levels off is not
    // counted at 2 but is at 1.
    EXPECT_EQ(CountDifferingPixels(reference, drawn, 2), 0);
    EXPECT_EQ(CountDifferingPixels(reference, drawn, 1), 231);
}

TEST(PictureMatch, BlockMeasureTakesStrokesOnePixelOffButNotMissingOnes)
{
    const RgbPicture reference = Strokes(2);
    EXPECT_FALSE(GoldenToleranceVerdict(reference, Strokes(3)).matches) << "every stroke moved";
    // Columns 2 to 4 become 3 to 5, still inside the same 8-column block, so the block averages do
    // not change although pixels along both edges of every stroke do.
    const PictureVerdict shifted = BlockMeasureVerdict(reference, Strokes(3));
    EXPECT_TRUE(shifted.matches) << shifted.figures;
    // A stroke covers 3 of a block's 8 columns, so losing it lowers the average by 3 / 8 * (255 -
    // 40), about 80 levels.
    const PictureVerdict missing = BlockMeasureVerdict(reference, Filled(640, 360, 40));
    EXPECT_FALSE(missing.matches) << "the strokes' 950 blocks, about 80 levels off: "
                                  << missing.figures;
}

TEST(PictureMatch, BlockMeasureAllowsTwoPercentOfTheBlocks)
{
    const RgbPicture reference = Filled(640, 360, 60);
    const BlockCounts all = CountDifferingBlocks(reference, reference);
    EXPECT_EQ(all.blocks, 80 * 45 - 25 * 3) << "blocks touching the frame-rate corner left out";
    // 3600 blocks less the corner's 75 leave 3525. Two percent of that is 70.5, which the
    // conversion cuts to 70.
    const long allowed = long(BlockAllowedShare * double(all.blocks));
    struct Case {
        long blocks;
        std::uint8_t level;
        bool matches;
    };
    // The first two rows hold the level far off and step over the allowed number of blocks. The
    // last two change every counted block and step over the allowed difference, 24 levels passing
    // and 25 failing.
    const Case cases[] = {{allowed, 200, true},
                          {allowed + 1, 200, false},
                          {all.blocks, 60 + 24, true},
                          {all.blocks, 60 + 25, false}};
    for (const Case& c : cases) {
        RgbPicture drawn = reference;
        long changed = 0;
        for (int top = 0; top < 360 && changed < c.blocks; top += BlockSide)
            for (int left = 0; left < 640 && changed < c.blocks; left += BlockSide) {
                // The corner lies at the bottom left, so a block touches it exactly when its own
                // bottom left pixel is inside. Skipped blocks are not added to changed, which
                // therefore counts only blocks the measure looks at.
                if (InFrameRateCorner(left, top + BlockSide - 1, 360))
                    continue;
                for (int y = top; y < top + BlockSide; ++y)
                    for (int x = left; x < left + BlockSide; ++x)
                        Set(&drawn, x, y, 60, c.level, 60);
                ++changed;
            }
        EXPECT_EQ(BlockMeasureVerdict(reference, drawn).matches, c.matches)
            << c.blocks << " blocks at green " << int(c.level) << ": "
            << BlockMeasureVerdict(reference, drawn).figures;
    }
}

TEST(PictureMatch, FrameRateCornerIsLeftOutAndSizesMustAgree)
{
    const RgbPicture reference = Filled(640, 360, 60);
    RgbPicture drawn = reference;
    // Row 0 is the top, so the corner takes the last rows of the picture, from column 0. A limit
    // of 0 below would count even one level of difference there.
    for (int y = 360 - FrameRateCornerHeight; y < 360; ++y)
        for (int x = 0; x < FrameRateCornerWidth; ++x)
            Set(&drawn, x, y, 255, 255, 255);
    EXPECT_EQ(CountDifferingPixels(reference, drawn, 0), 0);
    EXPECT_EQ(CountDifferingBlocks(reference, drawn).differing, 0);
    EXPECT_TRUE(GoldenToleranceVerdict(reference, drawn).matches);
    // The first column to the right of the corner, in the bottom row, is compared again.
    Set(&drawn, FrameRateCornerWidth, 359, 255, 255, 255);
    EXPECT_EQ(CountDifferingPixels(reference, drawn, 0), 1) << "the corner ends there";

    // Pictures of different sizes are a mismatch under both measures, and the figures then give
    // the two sizes in place of counts.
    const PictureVerdict smaller = GoldenToleranceVerdict(reference, Filled(320, 200, 60));
    EXPECT_FALSE(smaller.matches);
    EXPECT_EQ(smaller.figures, "the picture is 320 x 200, the reference 640 x 360");
    EXPECT_FALSE(BlockMeasureVerdict(reference, Filled(320, 200, 60)).matches);
}

}  // namespace
