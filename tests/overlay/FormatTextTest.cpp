// Tests of the overlay's formatting: the stack buffer and the doubling heap attempts, the cut
// at the last limit, a failed conversion, and user text that travels as a "%s" argument.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

#include "overlay/Overlay.h"

namespace {

// A text of the given length whose bytes differ from place to place, so a cut or a lost
// piece shows up in the comparison.
std::string Pattern(std::size_t length)
{
    std::string text(length, ' ');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = char('a' + i % 26);
    return text;
}

// Stands in for vsnprintf on a text of `length` bytes and records every buffer size asked for.
struct RecordingStep {
    std::size_t length;
    std::vector<std::size_t> sizes;
    int failAtAttempt = -1;  // attempt index (0 = stack buffer) that reports a failure

    int operator()(char* buffer, std::size_t size)
    {
        const int attempt = int(sizes.size());
        sizes.push_back(size);
        if (attempt == failAtAttempt)
            return -1;
        const std::size_t written = length < size ? length : size - 1;
        for (std::size_t i = 0; i < written; ++i)
            buffer[i] = char('a' + i % 26);
        buffer[written] = '\0';
        return int(length);
    }
};

// The sizes the attempt loop hands over: the 160-byte buffer, then limit + 1 for every limit
// from 320 up to the first one at or past 1,000,000.
std::vector<std::size_t> SizesUpTo(std::size_t lastLimit)
{
    std::vector<std::size_t> sizes = {160};
    for (std::size_t limit = 320; limit <= lastLimit; limit *= 2)
        sizes.push_back(limit + 1);
    return sizes;
}

}  // namespace

TEST(FormatWithAttemptsTest, BufferSizesFollowTheTextLength)
{
    struct Case {
        std::size_t length;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {0, {160}},
        {159, {160}},       // fits the stack buffer with its zero
        {160, {160, 321}},  // one too many: the first heap attempt
        {320, {160, 321}},  // exactly the first heap limit
        {321, {160, 321, 641}},
        {655360, SizesUpTo(655360)},
        {655361, SizesUpTo(1310720)},
        {1310720, SizesUpTo(1310720)},
        {2000000, SizesUpTo(1310720)},  // the loop stops at the first limit past 1,000,000
    };
    for (const Case& c : cases) {
        RecordingStep step{c.length, {}};
        const std::string text = FormatWithAttempts(std::ref(step));
        EXPECT_EQ(step.sizes, c.sizes) << "text of " << c.length << " characters";
        const std::size_t kept = c.length < 1310720 ? c.length : 1310720;
        EXPECT_EQ(text, Pattern(kept)) << "text of " << c.length << " characters";
    }
    EXPECT_EQ(SizesUpTo(1310720).back(), 1310721u) << "the last limit tried is 1,310,720";
    EXPECT_EQ(SizesUpTo(1310720).size(), 14u) << "the stack buffer and 13 heap limits";
}

TEST(FormatWithAttemptsTest, AFailedConversionGivesAnEmptyText)
{
    for (int failing : {0, 1, 3}) {
        RecordingStep step{5000, {}, failing};
        EXPECT_EQ(FormatWithAttempts(std::ref(step)), "") << "failure at attempt " << failing;
        EXPECT_EQ(step.sizes.size(), std::size_t(failing + 1))
            << "nothing is tried after a failure at attempt " << failing;
    }
}

TEST(FormatTextTest, TextsUpToTheLastLimitComeBackWhole)
{
    for (std::size_t length : {0u, 1u, 159u, 160u, 161u, 320u, 321u, 5000u, 655361u, 1310720u}) {
        const std::string text = Pattern(length);
        EXPECT_EQ(FormatString("%s", text.c_str()), text) << length << " characters";
    }
}

TEST(FormatTextTest, TextPastTheLastLimitIsCut)
{
    const std::string text = Pattern(2000000);
    const std::string result = FormatString("%s", text.c_str());
    ASSERT_EQ(result.size(), 1310720u);
    EXPECT_EQ(result, text.substr(0, 1310720)) << "the cut keeps the beginning";
}

TEST(FormatTextTest, ConversionsAreApplied)
{
    EXPECT_EQ(FormatString("%d shells, height %.2f, %s", 30, 0.5, "torus"),
              "30 shells, height 0.50, torus");
    EXPECT_EQ(FormatString("%5.1f|%-3d|%c", 2.25, 7, 'x'), "  2.2|7  |x");
    // A long text made by the conversions themselves, not by one long argument.
    const std::string piece = Pattern(100);
    EXPECT_EQ(FormatString("%s%s%s%d", piece.c_str(), piece.c_str(), piece.c_str(), 42),
              piece + piece + piece + "42");
}

TEST(FormatTextTest, AnEncodingErrorGivesAnEmptyText)
{
    // In the C locale a wide character outside ASCII cannot be converted: vsnprintf fails.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "C");
    const std::string text = FormatString("before %lc after", wint_t(0x20AC));
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, "") << "a failed conversion must give an empty text, not garbage";
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HudLines.clear();
        LogLines.clear();
    }
    void TearDown() override
    {
        HudLines.clear();
        LogLines.clear();
    }
};

TEST_F(PrintTest, UserTextAsAStringArgumentIsKeptVerbatim)
{
    const std::string typed = "%s%n%x";
    HudPrint("%s", typed.c_str());
    LogPrint("%s", typed.c_str());
    ASSERT_EQ(HudLines.size(), 1u);
    ASSERT_EQ(LogLines.size(), 1u);
    EXPECT_EQ(HudLines[0].text, typed) << "typed conversions are shown, not interpreted";
    EXPECT_EQ(LogLines[0].text, typed);
}

TEST_F(PrintTest, LinesAreAppendedInOrderWithTheTextColour)
{
    HudPrint("first %d", 1);
    HudPrint("%s", "");
    HudPrint("third");
    LogPrint("compiled %s", "p1.vsh");
    ASSERT_EQ(HudLines.size(), 3u);
    EXPECT_EQ(HudLines[0].text, "first 1");
    EXPECT_EQ(HudLines[1].text, "");
    EXPECT_EQ(HudLines[2].text, "third");
    ASSERT_EQ(LogLines.size(), 1u) << "LogPrint goes to the persistent list only";
    EXPECT_EQ(LogLines[0].text, "compiled p1.vsh");
    for (const TextLine& line : HudLines)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(line.color[k], 1.0f) << "every line is opaque white";
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(TextColor[k], 1.0f) << "the text colour starts opaque white";
}

TEST(ShowFpsTest, SetShowFpsSetsTheFlag)
{
    SetShowFps(true);
    EXPECT_TRUE(ShowFps);
    SetShowFps(false);
    EXPECT_FALSE(ShowFps);
}
