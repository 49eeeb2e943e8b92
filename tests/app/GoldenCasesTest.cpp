// The golden cases' list: the records read from JSON, anything else refused with the file
// and the case named, and the arguments a case is drawn with.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GoldenCases.h"
#include "tests/support/TestFiles.h"

namespace {

// Puts the text into cases.json inside temp and returns its path. Each call truncates the file, so
// one directory can serve a whole loop of cases as long as each file is read before the next is
// written.
std::string Written(const TempDir& temp, const std::string& text)
{
    const std::string path = temp.File("cases.json");
    // Binary mode keeps the line ends as given. The stream is a temporary that closes at the end
    // of this statement, so the text is on disk before a reader opens the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

TEST(GoldenCases, ReadsEveryRecord)
{
    TempDir temp;
    const std::string path = Written(temp, R"([
        {"name": "torus", "model": "torus", "frames": 5},
        {"name": "terrain-wind", "model": "terrain", "options": ["--wind", "2"], "frames": 1}
    ])");
    std::vector<GoldenCase> cases;
    std::string error;
    ASSERT_TRUE(ReadGoldenCases(path, &cases, &error)) << error;
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0].name, "torus");
    EXPECT_TRUE(cases[0].options.empty());
    EXPECT_EQ(cases[1].options, (std::vector<std::string>{"--wind", "2"}));
    EXPECT_EQ(cases[1].frames, 1);
    // The two sizes are joined as 640x360, and the case's own options come after all the fixed
    // arguments.
    EXPECT_EQ(GoldenCaseArguments(cases[1], 640, 360, "out.png"),
              (std::vector<std::string>{"--size", "640x360", "--model", "terrain", "--frames", "1",
                                        "--screenshot", "out.png", "--wind", "2"}));
}

TEST(GoldenCases, RefusesWhatIsNotAListOfCases)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Empty text, an empty list and a lone record outside a list share one message. Records are
    // numbered from 1, so a good first record followed by a bad name gives case 2, and the good
    // one must not be handed back either.
    const Case cases[] = {
        {"", "not a JSON list of golden cases"},
        {"[]", "not a JSON list of golden cases"},
        {R"({"name": "torus"})", "not a JSON list of golden cases"},
        {R"([{"model": "torus", "frames": 5}])", "case 1 is not"},
        {R"([{"name": "a", "model": "torus", "frames": 5}, {"name": "../up", "model": "torus",
             "frames": 5}])",
         "case 2 is not"},
        {R"([{"name": "a", "model": "torus", "frames": 0}])", "case 1 is not"},
        {R"([{"name": "a", "model": "torus", "frames": "5"}])", "case 1 is not"},
        {R"([{"name": "a", "model": "torus", "frames": 5, "options": ["--fins", 1]}])",
         "case 1 is not"},
    };
    TempDir temp;
    for (const Case& c : cases) {
        const std::string path = Written(temp, c.text);
        std::vector<GoldenCase> read;
        std::string error;
        EXPECT_FALSE(ReadGoldenCases(path, &read, &error)) << c.text;
        EXPECT_TRUE(read.empty()) << c.text;
        // Searching backwards from position 0 can only match at the start, so this checks a
        // prefix: the path, a colon and the expected words. What follows them is left open.
        EXPECT_EQ(error.rfind(path + ": " + c.error, 0), 0u) << c.text << " gave: " << error;
    }
    std::vector<GoldenCase> read;
    std::string error;
    EXPECT_FALSE(ReadGoldenCases(temp.File("missing.json"), &read, &error));
    EXPECT_EQ(error, temp.File("missing.json") + ": cannot be read");
}

}  // namespace
