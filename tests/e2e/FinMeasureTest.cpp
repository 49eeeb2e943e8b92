// What the fins are for, measured on real frames: at the silhouettes 30 shells show as
// separate slices with the background between them, where 512 shells draw continuous
// strands. The measure is taken in the silhouette band, the pixels outside the bare surface
// (the model drawn with one shell) within BandWidth pixels of it: the picture is averaged
// over blocks of Block x Block pixels, so that it compares how much fur covers the band and
// with what colour, not where each strand falls, and the mean absolute channel difference of
// those block averages to the 512-shell reference is the slices' error. With --fins it must
// fall well below the error of the shells alone, on both models.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/DemoSession.h"
#include "tests/e2e/PngFile.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 360;
constexpr int BandWidth = 8;
constexpr int Block = 4;
constexpr unsigned ReferenceShells = 512;

struct FinCase {
    const char* model;
    double largestRatio;  // the fins' error over the shells' error may be at most this
};

// Measured on llvmpipe: 0.59 on the torus, 0.80 on the terrain.
const FinCase FinCases[] = {{"torus", 0.7}, {"terrain", 0.9}};

void PrintTo(const FinCase& c, std::ostream* out)
{
    *out << c.model << ", fins' error at most " << c.largestRatio << " of the shells'";
}

// The help and compilation lines at the top left and the frame-rate line at the bottom left.
bool InOverlay(int x, int y) { return (x < 400 && y < 150) || (x < 200 && y >= Height - 24); }

bool Differs(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2;
}

// The blocks that hold a pixel of the silhouette band of the bare surface.
std::set<std::pair<int, int>> BandBlocks(const Picture& bare)
{
    const Rgb background = bare.At(Width - 1, 0);
    std::vector<int> distance(std::size_t(Width) * Height, BandWidth + 1);
    std::deque<int> queue;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (Differs(bare.At(x, y), background)) {
                distance[std::size_t(y * Width + x)] = 0;
                queue.push_back(y * Width + x);
            }
    while (!queue.empty()) {
        const int i = queue.front();
        queue.pop_front();
        const int x = i % Width, y = i / Width, d = distance[std::size_t(i)];
        if (d >= BandWidth)
            continue;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
            const int nx = x + s[0], ny = y + s[1];
            if (nx < 0 || ny < 0 || nx >= Width || ny >= Height)
                continue;
            int& next = distance[std::size_t(ny * Width + nx)];
            if (next > d + 1) {
                next = d + 1;
                queue.push_back(ny * Width + nx);
            }
        }
    }
    std::set<std::pair<int, int>> blocks;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int d = distance[std::size_t(y * Width + x)];
            if (d > 0 && d <= BandWidth && !InOverlay(x, y))
                blocks.insert({x / Block, y / Block});
        }
    return blocks;
}

// Mean absolute channel difference of the block averages over the band's blocks.
double BandError(const Picture& picture, const Picture& reference,
                 const std::set<std::pair<int, int>>& blocks)
{
    double sum = 0;
    for (const auto& [bx, by] : blocks) {
        double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
        for (int y = by * Block; y < (by + 1) * Block && y < Height; ++y)
            for (int x = bx * Block; x < (bx + 1) * Block && x < Width; ++x) {
                const Rgb p = picture.At(x, y), q = reference.At(x, y);
                a[0] += p.r, a[1] += p.g, a[2] += p.b;
                b[0] += q.r, b[1] += q.g, b[2] += q.b;
            }
        for (int c = 0; c < 3; ++c)
            sum += std::fabs(a[c] - b[c]) / (Block * Block) / 3.0;
    }
    return blocks.empty() ? 0.0 : sum / double(blocks.size());
}

}  // namespace

class FinMeasure : public DemoTest, public ::testing::WithParamInterface<FinCase> {
protected:
    FinMeasure()
    {
        screenWidth = 1024;
        screenHeight = 768;
    }

    // The demo's third frame of the model at 640 x 360 with the given options.
    Picture Render(const std::string& name, const std::vector<std::string>& extra)
    {
        const std::string shot = temp->File(name + ".png");
        DemoOptions options;
        options.args = {"--size",       std::to_string(Width) + "x" + std::to_string(Height),
                        "--model",      GetParam().model,
                        "--frames",     "3",
                        "--screenshot", shot};
        options.args.insert(options.args.end(), extra.begin(), extra.end());
        demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
        EXPECT_EQ(demo->WaitForExit(120), 0) << name << ": " << demo->StandardError();
        Picture picture;
        EXPECT_TRUE(ReadPng(shot, &picture)) << name << ": no readable " << shot;
        EXPECT_EQ(picture.width, Width) << name;
        EXPECT_EQ(picture.height, Height) << name;
        return picture;
    }
};

TEST_P(FinMeasure, FinsFillTheSlicesAtTheSilhouettes)
{
    const std::string model = GetParam().model;
    const Picture bare = Render("bare", {"--shells", "1"});
    const Picture reference = Render("reference", {"--shells", std::to_string(ReferenceShells)});
    const Picture shells = Render("shells", {});
    const Picture fins = Render("fins", {"--fins"});
    if (HasFailure())
        return;

    const std::set<std::pair<int, int>> blocks = BandBlocks(bare);
    ASSERT_GT(blocks.size(), 200u) << model << ": the silhouette band is too small to measure";
    const double shellsError = BandError(shells, reference, blocks);
    const double finsError = BandError(fins, reference, blocks);
    std::printf(
        "fins: %s silhouette band of %zu blocks: %.2f levels with 30 shells, %.2f with "
        "fins (ratio %.2f) against %u shells\n",
        model.c_str(), blocks.size(), shellsError, finsError, finsError / shellsError,
        ReferenceShells);
    RecordProperty("shellsError", std::to_string(shellsError));
    RecordProperty("finsError", std::to_string(finsError));
    EXPECT_GT(shellsError, 1.0) << model << ": the slices show against the reference";
    EXPECT_LE(finsError, GetParam().largestRatio * shellsError)
        << model << ": the fins bring the band's error from " << shellsError << " only to "
        << finsError;
}

INSTANTIATE_TEST_SUITE_P(BothModels, FinMeasure, ::testing::ValuesIn(FinCases),
                         [](const ::testing::TestParamInfo<FinCase>& info) {
                             return std::string(info.param.model);
                         });
