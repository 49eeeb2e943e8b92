// The golden pictures of both models, rendered by the demo from the build's run folder.
#include <string>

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
    const std::string model = GetParam();
    const std::string shot = temp->File(model + ".png");
    DemoOptions options;
    options.args = GoldenArguments(model, shot);
    demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
    ASSERT_EQ(demo->WaitForExit(120), 0) << demo->StandardError();
    Picture rendered;
    ASSERT_TRUE(ReadPng(shot, &rendered)) << "the demo wrote no readable " << shot;
    ExpectGoldenPicture(model, rendered, x->Name(), true);
}

INSTANTIATE_TEST_SUITE_P(BothModels, Golden, ::testing::Values("terrain", "torus"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });
