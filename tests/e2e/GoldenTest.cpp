// The golden pictures of both models, without options and with --msaa 4, rendered by the demo
// from the build's run folder.
#include <string>
#include <vector>

#include "tests/e2e/DemoSession.h"
#include "tests/e2e/GoldenPicture.h"
#include "tests/e2e/PngFile.h"

class Golden : public DemoTest, public ::testing::WithParamInterface<const char*> {
protected:
    Golden()
    {
        screenWidth = 1024;
        screenHeight = 768;
    }
};

TEST_P(Golden, RenderedPictureMatchesTheReference)
{
    // "torus" or "terrain", or one of them with the options after it ("terrain --msaa 4"); the
    // reference is named after all of it ("terrain-msaa-4.png").
    const std::string param = GetParam();
    std::vector<std::string> words;
    for (std::size_t at = 0; at < param.size();) {
        const std::size_t space = param.find(' ', at);
        const std::size_t end = space == std::string::npos ? param.size() : space;
        words.push_back(param.substr(at, end - at));
        at = end + 1;
    }
    std::string reference = words[0];
    for (std::size_t i = 1; i < words.size(); ++i)
        reference += "-" + words[i].substr(words[i].find_first_not_of('-'));
    const std::string shot = temp->File(reference + ".png");
    DemoOptions options;
    options.args = GoldenArguments(words[0], shot);
    options.args.insert(options.args.end(), words.begin() + 1, words.end());
    demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
    ASSERT_EQ(demo->WaitForExit(120), 0) << demo->StandardError();
    Picture rendered;
    ASSERT_TRUE(ReadPng(shot, &rendered)) << "the demo wrote no readable " << shot;
    ExpectGoldenPicture(reference, rendered, x->Name(), true);
}

INSTANTIATE_TEST_SUITE_P(BothModels, Golden, ::testing::Values("terrain", "torus"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// The multisampled frame of --msaa 4.
INSTANTIATE_TEST_SUITE_P(Multisampled, Golden,
                         ::testing::Values("terrain --msaa 4", "torus --msaa 4"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find(' ')) + "Msaa4";
                         });
