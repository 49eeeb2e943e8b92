// Tests of the overlay's layout without a context: which bytes land on which screen line,
// where each screen line starts, the colour of each line, and the frame-rate text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "overlay/Overlay.h"

namespace {

TextLine Line(const std::string& text, float red = 1.0f)
{
    return TextLine{text, {red, 1.0f, 1.0f, 1.0f}};
}

// The layout read back as screen lines: the text drawn on each raster position, indexed by
// the line number y / lineHeight. Fails the test on a raster position off the left edge or
// between lines, and on a glyph drawn before any raster position.
std::vector<std::string> ScreenLines(const std::vector<OverlayStep>& steps, int lineHeight)
{
    std::vector<std::string> lines;
    int current = -1;
    for (const OverlayStep& step : steps) {
        if (step.kind == OverlayStep::RasterPos) {
            EXPECT_EQ(step.x, 0.0f) << "every screen line starts at the left edge";
            current = int(step.y) / lineHeight;
            EXPECT_EQ(float(current * lineHeight), step.y)
                << "raster positions sit on line multiples";
            if (int(lines.size()) <= current)
                lines.resize(std::size_t(current) + 1);
        } else if (step.kind == OverlayStep::Glyph) {
            EXPECT_GE(current, 0) << "a glyph before any raster position";
            if (current >= 0)
                lines[std::size_t(current)].push_back(char(step.ch));
        }
    }
    return lines;
}

}  // namespace

TEST(LayoutTextTest, ScreenLinesFollowLineFeedsWrapsAndLines)
{
    struct Case {
        const char* what;
        std::vector<TextLine> lines;
        int width;
        int charWidth;
        std::vector<std::string> expected;  // index 0 is above the first baseline: always empty
    };
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    const Case cases[] = {
        {"a line feed makes two screen lines, the next line starts on the third",
         {Line("ab\ncd"), Line("x")},
         320,
         8,
         {"", "ab", "cd", "x"}},
        {"an empty line leaves a blank screen line", {Line(""), Line("x")}, 320, 8, {"", "", "x"}},
        {"30 characters at width 100 and 8 px split 12/13/5",
         {Line(thirty)},
         100,
         8,
         {"", thirty.substr(0, 12), thirty.substr(12, 13), thirty.substr(25, 5)}},
        {"a character that reaches the width exactly still fits",
         {Line(std::string(13, 'w'))},
         96,
         8,
         {"", std::string(12, 'w'), "w"}},
        {"line feeds at both ends and twice in a row",
         {Line("\nab\n\nc\n"), Line("d")},
         320,
         8,
         {"", "", "ab", "", "c", "", "d"}},
        {"carriage return and tab are drawn as glyphs", {Line("a\rb\tc")}, 320, 8, {"", "a\rb\tc"}},
        {"the counter restarts after a line feed",
         {Line("abcdefghijk\nabcdefghijklm")},
         96,
         8,
         {"", "abcdefghijk", "abcdefghijkl", "m"}},
        {"zero width: every character wraps, so each sits on its own line",
         {Line("abc")},
         0,
         8,
         {"", "", "a", "b", "c"}},
        {"zero character width never wraps",
         {Line(std::string(500, 'z'))},
         10,
         0,
         {"", std::string(500, 'z')}},
        {"no lines, nothing drawn", {}, 320, 8, {}},
    };
    for (const Case& c : cases) {
        const std::vector<OverlayStep> steps = LayoutText(c.lines, c.width, 18, c.charWidth);
        EXPECT_EQ(ScreenLines(steps, 18), c.expected) << c.what;
    }
}

TEST(LayoutTextTest, EachLineSetsItsColourThenItsFirstRasterPosition)
{
    const std::vector<TextLine> lines = {Line("a\nb", 0.25f), Line("", 0.5f), Line("c", 0.75f)};
    const std::vector<OverlayStep> steps = LayoutText(lines, 320, 15, 8);
    // colour, line 1, a, line feed -> line 2, b | colour, line 3 | colour, line 4, c
    const OverlayStep::Kind kinds[] = {OverlayStep::Color,     OverlayStep::RasterPos,
                                       OverlayStep::Glyph,     OverlayStep::RasterPos,
                                       OverlayStep::Glyph,     OverlayStep::Color,
                                       OverlayStep::RasterPos, OverlayStep::Color,
                                       OverlayStep::RasterPos, OverlayStep::Glyph};
    ASSERT_EQ(steps.size(), sizeof kinds / sizeof kinds[0]);
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].kind, kinds[i]) << "step " << i;
    EXPECT_EQ(steps[0].color[0], 0.25f);
    EXPECT_EQ(steps[5].color[0], 0.5f);
    EXPECT_EQ(steps[7].color[0], 0.75f);
    const float ys[] = {steps[1].y, steps[3].y, steps[6].y, steps[8].y};
    EXPECT_EQ(ys[0], 15.0f) << "the first baseline is one line height below the top";
    EXPECT_EQ(ys[1], 30.0f);
    EXPECT_EQ(ys[2], 45.0f);
    EXPECT_EQ(ys[3], 60.0f);
}

TEST(LayoutTextTest, BytesAboveTheAsciiRangeKeepTheirCode)
{
    const std::vector<OverlayStep> steps = LayoutText({Line("\xe4\xff\x01")}, 320, 15, 8);
    std::vector<unsigned> codes;
    for (const OverlayStep& step : steps)
        if (step.kind == OverlayStep::Glyph)
            codes.push_back(step.ch);
    EXPECT_EQ(codes, (std::vector<unsigned>{0xe4, 0xff, 0x01}))
        << "bytes are unsigned list offsets";
}

TEST(FrameRateTextTest, AverageOfTheValidEntries)
{
    const float history[20] = {0.25f, 0.25f, 0.5f, 0.5f, 100.0f, 100.0f};
    EXPECT_EQ(FrameRateText(history, 4), "FPS: 2.666667") << "1 / 0.375; later entries ignored";
    EXPECT_EQ(FrameRateText(history, 1), "FPS: 4.000000");
    EXPECT_EQ(FrameRateText(history, 0), "FPS: inf") << "no durations: the infinite rate";
    const float zeros[20] = {};
    EXPECT_EQ(FrameRateText(zeros, 3), "FPS: inf") << "frames measured as 0 ms";
    // 1 followed by nineteen durations below half a float step of 1: a float sum never moves
    // off 1 (a double sum would reach 1.00000095 and print 19.999981).
    float tiny[20] = {1.0f};
    for (int i = 1; i < 20; ++i)
        tiny[i] = 5e-8f;
    EXPECT_EQ(FrameRateText(tiny, 20), "FPS: 20.000000") << "the sum is accumulated as a float";
}
