// Golden pictures: the real demo renders each model at 640 x 360 with its default values for
// a fixed number of frames, without options and with --msaa 4, and writes the last one as
// PNG; the picture must match the reference kept in the source tree pixel by pixel, the
// frame-rate line's corner left out. Each option that changes the picture has a golden
// picture of its own.
//
// Tolerance, outside the frame-rate corner: at most AllowedPixels pixels may differ by more
// than ChannelTolerance levels in a channel (a moved strand, a changed threshold, lift or
// texture coordinate), and at most AllowedTouchedPixels may differ at all (a grey level or
// lighting term changed by a percent moves a tenth of the fur by one level). The scene
// without input is a still picture and llvmpipe draws it the same with any thread count,
// so on the references' renderer both counts are 0; the margins absorb a stray rounding.
//
// FUR_GOLDEN_UPDATE=1 (the golden script's --update) writes the rendered pictures as the new
// references together with the renderer they were made with. Either way, a side-by-side
// picture (reference, new, differences) is written into FUR_GOLDEN_DIFF_DIR (default: the
// working directory) whenever the two differ.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "tests/e2e/DemoSession.h"
#include "tests/e2e/PngFile.h"

namespace {

constexpr int GoldenWidth = 640;
constexpr int GoldenHeight = 360;
constexpr int GoldenFrames = 5;
constexpr int ChannelTolerance = 2;
constexpr long AllowedPixels = 20;
constexpr long AllowedTouchedPixels = 230;  // 0.1 % of the picture
// The frame-rate line "FPS: ..." sits at the bottom left; its value is a measurement.
constexpr Area FrameRateCorner{0, GoldenHeight - 24, 200, 24};

std::string GoldenDir() { return SourceDir() + "/tests/golden"; }

bool InFrameRateCorner(int x, int y)
{
    return x >= FrameRateCorner.x && x < FrameRateCorner.x + FrameRateCorner.width &&
           y >= FrameRateCorner.y && y < FrameRateCorner.y + FrameRateCorner.height;
}

bool Differs(Rgb a, Rgb b, int tolerance = ChannelTolerance)
{
    return std::abs(int(a.r) - int(b.r)) > tolerance || std::abs(int(a.g) - int(b.g)) > tolerance ||
           std::abs(int(a.b) - int(b.b)) > tolerance;
}

long CountDiffering(const Picture& a, const Picture& b, int tolerance = ChannelTolerance)
{
    long count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!InFrameRateCorner(x, y) && Differs(a.At(x, y), b.At(x, y), tolerance))
                ++count;
    return count;
}

// Reference, new picture and their differences side by side: in the third panel a differing
// pixel is magenta over the dimmed reference, the left-out corner is dark grey.
Picture SideBySide(const Picture& reference, const Picture& rendered)
{
    Picture out;
    out.width = 3 * rendered.width;
    out.height = rendered.height;
    out.rgb.assign(std::size_t(out.width) * std::size_t(out.height) * 3, 0);
    auto put = [&](int x, int y, Rgb p) {
        std::uint8_t* q = &out.rgb[(std::size_t(y) * std::size_t(out.width) + std::size_t(x)) * 3];
        q[0] = p.r;
        q[1] = p.g;
        q[2] = p.b;
    };
    const bool sameSize = reference.width == rendered.width && reference.height == rendered.height;
    for (int y = 0; y < rendered.height; ++y)
        for (int x = 0; x < rendered.width; ++x) {
            const Rgb now = rendered.At(x, y);
            const Rgb was = sameSize ? reference.At(x, y) : Rgb{0, 0, 0};
            put(x, y, was);
            put(rendered.width + x, y, now);
            Rgb mark{std::uint8_t(was.r / 4), std::uint8_t(was.g / 4), std::uint8_t(was.b / 4)};
            if (InFrameRateCorner(x, y))
                mark = Rgb{40, 40, 40};
            else if (!sameSize || Differs(was, now))
                mark = Rgb{255, 0, 255};
            put(2 * rendered.width + x, y, mark);
        }
    return out;
}

// The renderer the demo gets on this display, as "GL_RENDERER / GL_VERSION".
std::string RendererOn(const std::string& displayName)
{
    const ScopedEnvironment display("DISPLAY", displayName);
    std::string renderer = "unknown";
    {
        GlTestContext gl(64, 64);
        if (gl.Ok()) {
            const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            renderer = std::string(name ? name : "?") + " / " + (version ? version : "?");
        }
    }
    return renderer;
}

// One golden picture: the reference's name, the model and the options it is drawn with.
struct GoldenCase {
    const char* name;
    const char* model;
    std::vector<std::string> options;
    int frames;
};

// The wind sways with the frame time, so its picture is the first frame's, before any time
// has passed.
const GoldenCase GoldenCases[] = {
    {"terrain", "terrain", {}, GoldenFrames},
    {"torus", "torus", {}, GoldenFrames},
    {"torus-fins", "torus", {"--fins"}, GoldenFrames},
    {"terrain-fins", "terrain", {"--fins"}, GoldenFrames},
    {"torus-gravity", "torus", {"--gravity", "1"}, GoldenFrames},
    {"terrain-wind", "terrain", {"--wind", "2"}, 1},
};

const GoldenCase MultisampledCases[] = {
    {"terrain-msaa-4", "terrain", {"--msaa", "4"}, GoldenFrames},
    {"torus-msaa-4", "torus", {"--msaa", "4"}, GoldenFrames},
};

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
    const std::string model = golden.name;
    const std::string shot = temp->File(model + ".png");
    DemoOptions options;
    options.args = {
        "--size",       std::to_string(GoldenWidth) + "x" + std::to_string(GoldenHeight),
        "--model",      golden.model,
        "--frames",     std::to_string(golden.frames),
        "--screenshot", shot};
    options.args.insert(options.args.end(), golden.options.begin(), golden.options.end());
    demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
    ASSERT_EQ(demo->WaitForExit(120), 0) << demo->StandardError();
    Picture rendered;
    ASSERT_TRUE(ReadPng(shot, &rendered)) << "the demo wrote no readable " << shot;
    ASSERT_EQ(rendered.width, GoldenWidth);
    ASSERT_EQ(rendered.height, GoldenHeight);

    const std::string dir = GoldenDir();
    const std::string referencePath = dir + "/" + model + ".png";
    const std::string rendererPath = dir + "/renderer.txt";
    const std::string renderer = RendererOn(x->Name());
    std::string madeWith = ReadWholeFile(rendererPath);
    while (!madeWith.empty() && madeWith.back() == '\n')
        madeWith.pop_back();

    Picture reference;
    const bool haveReference = ReadPng(referencePath, &reference);
    const bool sameSize =
        haveReference && reference.width == rendered.width && reference.height == rendered.height;
    const long differing =
        sameSize ? CountDiffering(reference, rendered) : long(rendered.width) * rendered.height;
    const long touched = sameSize ? CountDiffering(reference, rendered, 0) : differing;

    std::string diffPath;
    if (touched > 0) {
        const std::string chosenDir = EnvironmentValue("FUR_GOLDEN_DIFF_DIR");
        const std::string diffDir = chosenDir.empty() ? "." : chosenDir;
        diffPath = diffDir + "/golden-diff-" + model + ".png";
        if (!WritePng(diffPath, SideBySide(reference, rendered)))
            diffPath = "(could not be written to " + diffPath + ")";
    }

    if (EnvironmentValue("FUR_GOLDEN_UPDATE") == "1") {
        ASSERT_TRUE(WritePng(referencePath, rendered)) << "cannot write " << referencePath;
        std::ofstream(rendererPath, std::ios::trunc) << renderer << "\n";
        std::printf("golden: wrote %s (%ld pixels differed from the old reference)\n",
                    referencePath.c_str(), touched);
        if (!diffPath.empty())
            std::printf("golden: side by side (old, new, differences): %s\n", diffPath.c_str());
        return;
    }

    ASSERT_TRUE(haveReference) << "no reference picture " << referencePath
                               << "; make one with scripts/golden.sh --update";
    std::string rendererNote;
    if (madeWith != renderer)
        rendererNote =
            "\nThe references were made with the renderer '" + madeWith + "', this run has '" +
            renderer +
            "': a different renderer may draw differently. If the new picture is right, run "
            "scripts/golden.sh --update.";
    std::string spread;  // how far the pixels differ, for judging a failure
    for (int levels : {0, 1, 2, 4, 8, 16})
        spread +=
            " " +
            std::to_string(sameSize ? CountDiffering(reference, rendered, levels) : differing) +
            " by more than " + std::to_string(levels) + (levels == 16 ? "." : ",");
    EXPECT_TRUE(differing <= AllowedPixels && touched <= AllowedTouchedPixels)
        << model << ": " << touched << " pixels differ from the reference (at most "
        << AllowedTouchedPixels << " may), " << differing << " by more than " << ChannelTolerance
        << " levels (at most " << AllowedPixels << " may). Pixels differing:" << spread
        << "\nSide by side: " << diffPath << rendererNote;
    RecordProperty("differingPixels", std::to_string(touched));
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
