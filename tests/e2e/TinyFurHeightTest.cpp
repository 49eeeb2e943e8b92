// Stories of fur heights at the bottom of the float range with the strands bent: a height so
// small that its inverse overflows a float (subnormals among them) draws the bare surface,
// the same picture as height 0, and never a model gone to NaN positions.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/DemoSession.h"
#include "tests/e2e/GoldenPicture.h"
#include "tests/e2e/PngFile.h"

namespace {

struct TinyHeightCase {
    const char* name;
    const char* model;
    const char* height;
    const char* zero;               // of the same sign, so that the value lines read the same
    std::vector<std::string> look;  // the options that bend the strands
};

std::ostream& operator<<(std::ostream& out, const TinyHeightCase& c) { return out << c.name; }

long DifferingPixels(const Picture& a, const Picture& b, int rows)
{
    long count = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < a.width; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            count += (p.r != q.r || p.g != q.g || p.b != q.b) ? 1 : 0;
        }
    return count;
}

}  // namespace

class TinyFurHeight : public DemoTest, public ::testing::WithParamInterface<TinyHeightCase> {
protected:
    // The last of two frames of the model at this height, or an empty picture when the run
    // failed.
    Picture Render(const std::string& height, const std::string& file)
    {
        const TinyHeightCase& c = GetParam();
        DemoOptions options;
        options.args = GoldenArguments(c.model, temp->File(file), 2);
        options.args.insert(options.args.end(), {"--fur-height", height});
        options.args.insert(options.args.end(), c.look.begin(), c.look.end());
        demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
        Picture picture;
        const int status = demo->WaitForExit(120);
        EXPECT_EQ(status, 0) << demo->StandardError();
        if (status != 0 || !ReadPng(temp->File(file), &picture))
            return Picture();
        return picture;
    }
};

TEST_P(TinyFurHeight, DrawsTheBareSurfaceAsHeightZeroDoes)
{
    const int lineHeight = Font().height;  // read before the demo runs
    const Picture bare = Render(GetParam().zero, "bare.png");
    const Picture tiny = Render(GetParam().height, "tiny.png");
    ASSERT_FALSE(bare.Empty());
    ASSERT_FALSE(tiny.Empty());
    ASSERT_EQ(tiny.width, bare.width);
    ASSERT_EQ(tiny.height, bare.height);
    // The frame-rate line's corner shows a measurement, not the scene; the value lines read
    // the same for both heights (0.000000).
    const int rows = std::max(0, bare.height - 2 * lineHeight);
    const Area scene{0, 0, bare.width, rows};
    ASSERT_LT(ClassFraction(bare, scene, PixelClass::Background), 0.98)
        << "the bare surface is in view";
    EXPECT_EQ(DifferingPixels(bare, tiny, rows), 0)
        << "at fur height " << GetParam().height << " the model is not the bare surface";
}

INSTANTIATE_TEST_SUITE_P(
    BentStrands, TinyFurHeight,
    ::testing::Values(
        TinyHeightCase{"TorusGravity", "torus", "1e-39", "0", {"--gravity", "1"}},
        TinyHeightCase{"TerrainWind", "terrain", "-1e-39", "-0", {"--wind", "1"}},
        // With the shared strands, whose green the fur measure finds (the
        // look's own fur on the torus is brown).
        TinyHeightCase{
            "TorusBestLook", "torus", "1.4e-45", "0", {"--look", "best", "--strands", "shared"}}),
    [](const ::testing::TestParamInfo<TinyHeightCase>& info) {
        return std::string(info.param.name);
    });
