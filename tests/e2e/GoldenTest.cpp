// The golden pictures, rendered by the demo from the build's run folder: both models without
// options and with --msaa 4, and each option that changes the picture with a golden picture of
// its own (GoldenPicture.h has the comparison and its tolerance).
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/DemoSession.h"
#include "tests/e2e/GoldenPicture.h"
#include "tests/e2e/PngFile.h"

namespace {

// One golden picture: the reference's name, the model and the options it is drawn with.
struct GoldenCase {
    const char* name;
    const char* model;
    std::vector<std::string> options;
    int frames;
};

// The wind sways with the frame time (--look best has wind too), so its picture is the first
// frame's, before any time has passed.
const GoldenCase GoldenCases[] = {
    {"terrain", "terrain", {}, GoldenFrames},
    {"torus", "torus", {}, GoldenFrames},
    {"torus-fins", "torus", {"--fins"}, GoldenFrames},
    {"terrain-fins", "terrain", {"--fins"}, GoldenFrames},
    {"torus-gravity", "torus", {"--gravity", "1"}, GoldenFrames},
    {"terrain-wind", "terrain", {"--wind", "2"}, 1},
    {"terrain-look-best", "terrain", {"--look", "best"}, 1},
    {"torus-look-best", "torus", {"--look", "best"}, 1},
    {"terrain-close", "terrain", {"--view", "close"}, GoldenFrames},
    {"torus-close", "torus", {"--view", "close"}, GoldenFrames},
    {"terrain-shells-auto", "terrain", {"--shells", "auto"}, GoldenFrames},
    {"torus-shells-auto-close", "torus", {"--shells", "auto", "--view", "close"}, GoldenFrames},
    {"terrain-strand-light", "terrain", {"--strand-light"}, GoldenFrames},
    {"torus-strand-light", "torus", {"--strand-light"}, GoldenFrames},
    {"terrain-strands", "terrain", {"--strands", "fitted"}, GoldenFrames},
    {"torus-strands", "torus", {"--strands", "fitted"}, GoldenFrames},
    {"terrain-strands-close", "terrain", {"--strands", "fitted", "--view", "close"}, GoldenFrames},
    {"torus-strands-close", "torus", {"--strands", "fitted", "--view", "close"}, GoldenFrames},
};

const GoldenCase MultisampledCases[] = {
    {"terrain-msaa-4", "terrain", {"--msaa", "4"}, GoldenFrames},
    {"torus-msaa-4", "torus", {"--msaa", "4"}, GoldenFrames},
};

void PrintTo(const GoldenCase& c, std::ostream* out)
{
    *out << c.name << ": --model " << c.model;
    for (const std::string& option : c.options)
        *out << " " << option;
    *out << ", " << c.frames << (c.frames == 1 ? " frame" : " frames");
}

}  // namespace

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

INSTANTIATE_TEST_SUITE_P(BothModels, Golden, ::testing::ValuesIn(GoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// The multisampled frame of --msaa 4.
INSTANTIATE_TEST_SUITE_P(Multisampled, Golden, ::testing::ValuesIn(MultisampledCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             return std::string(info.param.model) + "Msaa4";
                         });
