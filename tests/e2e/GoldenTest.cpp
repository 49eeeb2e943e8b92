// The golden pictures, rendered by the demo from the build's run folder: each case of
// tests/golden/cases.json (both models without options, and each option that changes the
// picture with a picture of its own); GoldenPicture.h has the comparison and its tolerance.
// Cases with wind are the first frame, before the wind has moved.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/GoldenCases.h"
#include "tests/e2e/DemoSession.h"
#include "tests/e2e/GoldenPicture.h"
#include "tests/e2e/PngFile.h"

namespace {

// The cases as tests/golden/cases.json lists them. A list that cannot be read is one case
// that fails, saying why.
std::vector<GoldenCase> ListedCases()
{
    std::vector<GoldenCase> cases;
    std::string error;
    if (!ReadGoldenCases(SourceDir() + "/tests/golden/cases.json", &cases, &error))
        return {GoldenCase{"unreadable", error, {}, 0}};
    return cases;
}

}  // namespace

// Printed for a case in the test's name and on failure.
void PrintTo(const GoldenCase& c, std::ostream* out)
{
    *out << c.name << ": --model " << c.model;
    for (const std::string& option : c.options)
        *out << " " << option;
    *out << ", " << c.frames << (c.frames == 1 ? " frame" : " frames");
}

class Golden : public DemoTest, public ::testing::WithParamInterface<GoldenCase> {
protected:
    Golden()
    {
        screenWidth = 1024;
        screenHeight = 768;
    }
};

TEST_P(Golden, RenderedPictureMatchesTheReference)
{
    const GoldenCase& golden = GetParam();
    ASSERT_GT(golden.frames, 0) << golden.model;
    const std::string shot = temp->File(std::string(golden.name) + ".png");
    DemoOptions options;
    options.args = GoldenArguments(golden.model, shot, golden.frames);
    options.args.insert(options.args.end(), golden.options.begin(), golden.options.end());
    demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
    ASSERT_EQ(demo->WaitForExit(120), 0) << demo->StandardError();
    Picture rendered;
    ASSERT_TRUE(ReadPng(shot, &rendered)) << "the demo wrote no readable " << shot;
    ExpectGoldenPicture(golden.name, rendered, x->Name(), true);
}

// The list and the pictures agree: every reference has its case and every case its reference.
TEST(GoldenCases, EveryPictureHasACaseAndEveryCaseAPicture)
{
    std::vector<std::string> pictures;
    for (const std::string& name : FolderEntries(SourceDir() + "/tests/golden"))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
            pictures.push_back(name.substr(0, name.size() - 4));
    std::vector<std::string> listed;
    for (const GoldenCase& c : ListedCases())
        listed.push_back(c.name);
    std::sort(listed.begin(), listed.end());
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(listed, pictures);
}

INSTANTIATE_TEST_SUITE_P(Listed, Golden, ::testing::ValuesIn(ListedCases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
