// The generated fur texture: read back through the image library as the demo reads it,
// made the same on every run, seamless across its edges, and with strand heights in its
// alpha that leave distinct, pointed strands on every shell and fewer of them further out.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GL/gl.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include "scene/FurScene.h"
#include "tests/support/GlObjects.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/TestFiles.h"

namespace {

constexpr int ShellCount = 30;  // the scene's start value for both models

// The generator is built into the data folder of the build tree, beside the run folder.
std::string Generator() { return DemoRunDir() + "/../data/furtexgen"; }

int RunGenerator(const std::string& output)
{
    std::string command = "'" + Generator() + "' '" + output + "' 2>/dev/null";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Image {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    int type = 0;
    std::vector<unsigned char> rgba;

    unsigned char Alpha(int x, int y) const
    {
        x = ((x % width) + width) % width;
        y = ((y % height) + height) % height;
        return rgba[std::size_t(y * width + x) * 4 + 3];
    }
};

// The shipped texture, loaded once through DevIL and converted to RGBA bytes.
const Image& FurImage()
{
    static Image image = [] {
        Image result;
        ilInit();
        ILuint name = 0;
        ilGenImages(1, &name);
        ilBindImage(name);
        if (ilLoadImage((DemoRunDir() + "/grass2.tga").c_str()) == IL_TRUE) {
            result.width = ilGetInteger(IL_IMAGE_WIDTH);
            result.height = ilGetInteger(IL_IMAGE_HEIGHT);
            result.bytesPerPixel = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
            result.type = ilGetInteger(IL_IMAGE_TYPE);
            if (ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE) {
                const ILubyte* data = ilGetData();
                result.rgba.assign(data, data + std::size_t(result.width) * result.height * 4);
            }
        }
        ilDeleteImages(1, &name);
        return result;
    }();
    return image;
}

class FurTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(DemoRunDir().empty()) << "FUR_RUN_DIR is not set";
        ASSERT_FALSE(FurImage().rgba.empty())
            << "grass2.tga is missing or unreadable in " << DemoRunDir();
    }
    const Image& image = FurImage();
};

TEST_F(FurTextureTest, SquarePowerOfTwoRgbaOfAtLeast256)
{
    EXPECT_EQ(image.width, image.height);
    EXPECT_GE(image.width, 256);
    EXPECT_EQ(image.width & (image.width - 1), 0)
        << "width " << image.width << " is not a power of two";
    EXPECT_EQ(image.bytesPerPixel, 4) << "the file carries an alpha channel";
    EXPECT_EQ(image.type, IL_UNSIGNED_BYTE);
}

// The sanitizer settings of a sanitized test run, passed on to a generator started with an
// emptied environment.
std::string SanitizerSettings()
{
    std::string settings;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            settings += std::string(name) + "='" + value + "' ";
    return settings;
}

TEST_F(FurTextureTest, GeneratorWritesTheSameBytesInAnyEnvironment)
{
    // Bytes the writer leaves unset take whatever the stack and the heap held, which moves
    // with the size of the environment and with the heap's fill pattern.
    const struct {
        const char* name;
        std::string environment;
    } runs[] = {
        {"the test's own environment", ""},
        {"an empty environment with 3 kB of padding",
         "env -i " + SanitizerSettings() + "PADDING=" + std::string(3000, 'x') + " "},
        {"an empty environment, heap filled with 0x5a",
         "env -i " + SanitizerSettings() + "MALLOC_PERTURB_=165 "},
        {"an empty environment with 17 bytes of padding, heap filled with 0xc3",
         "env -i " + SanitizerSettings() + "PADDING=" + std::string(17, 'y') +
             " MALLOC_PERTURB_=60 "},
    };
    // The fur texture's generator, the fin texture's and the strand textures' (named with the
    // kind it makes), each with the file it made at build time and its least size in pixel
    // bytes.
    const std::string strands = DemoRunDir() + "/../data/strandtexgen";
    const struct {
        std::string generator;
        const char* file;
        std::size_t pixelBytes;
    } textures[] = {{Generator(), "grass2.tga", 256 * 256 * 4},
                    {DemoRunDir() + "/../data/fintexgen", "fins.tga", 128 * 64 * 4},
                    {strands + "' 'fur", "fur.tga", 1024 * 1024 * 4},
                    {strands + "' 'blades", "blades.tga", 512 * 512 * 4},
                    {DemoRunDir() + "/../data/fintexgen' 'fur", "fins-fur.tga", 128 * 64 * 4}};
    for (const auto& texture : textures) {
        const std::string shipped = ReadWholeFile(DemoRunDir() + "/" + texture.file);
        EXPECT_GT(shipped.size(), texture.pixelBytes) << texture.file;
        TempDir dir;
        for (const auto& run : runs) {
            const std::string output = dir.File("texture.tga");
            const std::string command =
                run.environment + "'" + texture.generator + "' '" + output + "' >/dev/null 2>&1";
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << run.name << ": " << command;
            const std::string written = ReadWholeFile(output);
            ASSERT_EQ(written.size(), shipped.size()) << texture.file << ", " << run.name;
            for (std::size_t i = 0; i < written.size(); ++i)
                ASSERT_EQ(int((unsigned char)written[i]), int((unsigned char)shipped[i]))
                    << "byte " << i << " of " << texture.file << " written in " << run.name
                    << " differs from the one made at build time";
        }
    }
}

TEST_F(FurTextureTest, GeneratorReportsFailure)
{
    TempDir dir;
    EXPECT_NE(RunGenerator(dir.File("no/such/folder/out.tga")), 0)
        << "an unwritable path is an error";
    std::string noArgument = "'" + Generator() + "' 2>/dev/null";
    int status = std::system(noArgument.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0)
        << "a missing output path is an error";
}

TEST_F(FurTextureTest, AFailedWriteLeavesTheEarlierFileWhole)
{
    // A file size limit of a few kilobytes makes the write fail part way (with SIGXFSZ
    // ignored, the write returns EFBIG): the earlier texture must stay as it was, with no
    // temporary file beside it.
    TempDir dir;
    const std::string target = dir.File("out.tga");
    dir.Write("out.tga", "the earlier texture");
    const std::string command =
        "ulimit -f 8; trap '' XFSZ; exec '" + Generator() + "' '" + target + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "the failed write is an error";
    EXPECT_TRUE(ReadWholeFile(target) == "the earlier texture") << "the earlier file is untouched";
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"out.tga"})
        << "no temporary file is left";
}

// The generator replaces its texture as the demo replaces a screenshot: an existing file keeps
// its mode, and a symbolic link, also one that names no file yet, is followed and stays.
TEST_F(FurTextureTest, AReplacedTextureKeepsItsModeAndLinksAreFollowed)
{
    TempDir dir;
    dir.Write("kept.tga", "the earlier texture");
    ASSERT_EQ(chmod(dir.File("kept.tga").c_str(), 0600), 0);
    ASSERT_EQ(symlink("made.tga", dir.File("link.tga").c_str()), 0);
    ASSERT_EQ(RunGenerator(dir.File("kept.tga")), 0);
    ASSERT_EQ(RunGenerator(dir.File("link.tga")), 0);
    struct stat info;
    ASSERT_EQ(lstat(dir.File("kept.tga").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
    EXPECT_NE(ReadWholeFile(dir.File("kept.tga")), "the earlier texture");
    ASSERT_EQ(lstat(dir.File("link.tga").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
    EXPECT_EQ(ReadWholeFile(dir.File("made.tga")), ReadWholeFile(dir.File("kept.tga")))
        << "the texture is made where the link points";
    EXPECT_EQ(FolderEntries(dir.Path()),
              (std::vector<std::string>{"kept.tga", "link.tga", "made.tga"}))
        << "no temporary file is left";
}

// Mean absolute alpha difference between column a and column b (or rows, when rows is set).
double LineDifference(const Image& image, int a, int b, bool rows)
{
    double sum = 0;
    for (int i = 0; i < image.width; ++i)
        sum += rows ? std::abs(image.Alpha(i, a) - image.Alpha(i, b))
                    : std::abs(image.Alpha(a, i) - image.Alpha(b, i));
    return sum / image.width;
}

TEST_F(FurTextureTest, TilesWithoutASeam)
{
    // Strands are a few texels wide, so neighbouring columns look alike and distant ones do
    // not. Across the wrap (last column next to the first) the texture must look like a
    // neighbouring pair, not like two unrelated columns.
    const int n = image.width;
    for (bool rows : {false, true}) {
        double neighbours = 0;
        for (int i = 0; i + 1 < n; ++i)
            neighbours += LineDifference(image, i, i + 1, rows);
        neighbours /= n - 1;
        double unrelated = 0;
        for (int i = 0; i < n; ++i)
            unrelated += LineDifference(image, i, (i + n / 2) % n, rows);
        unrelated /= n;
        double seam = LineDifference(image, n - 1, 0, rows);
        const char* axis = rows ? "rows" : "columns";
        ASSERT_LT(neighbours, 0.75 * unrelated) << axis << ": neighbouring lines should be alike";
        EXPECT_LT(seam, 0.5 * (neighbours + unrelated))
            << axis << ": the wrap seam differs like unrelated lines (seam " << seam
            << ", neighbours " << neighbours << ", unrelated " << unrelated << ")";
    }
}

// The smallest alpha byte that passes the alpha test of shell i of ShellCount: the scene
// compares texture alpha with the threshold ShellFraction(i, N) using GL_GEQUAL, and the
// driver compares at the colour buffer's 8 bits, with the threshold rounded to the nearest
// byte (so 26 passes the threshold 3 / 29, 26.38 / 255).
int MinimumAlphaOfShell(int shell)
{
    return int(std::lround(double(ShellFraction(unsigned(shell), unsigned(ShellCount))) * 255.0));
}

// Fraction of texels that pass the alpha test of shell i.
double Coverage(const Image& image, int shell)
{
    const int minimum = MinimumAlphaOfShell(shell);
    std::size_t passed = 0, total = std::size_t(image.width) * image.height;
    for (std::size_t k = 0; k < total; ++k)
        passed += image.rgba[k * 4 + 3] >= minimum;
    return double(passed) / double(total);
}

// Texel count of the largest patch of texels with alpha >= minimum, joined through any of
// the eight neighbours and across the edges (the texture repeats).
std::size_t LargestPatch(const Image& image, int minimum)
{
    const int n = image.width;
    std::vector<char> seen(std::size_t(n) * n, 0);
    std::vector<int> stack;
    std::size_t largest = 0;
    for (int start = 0; start < n * n; ++start) {
        if (seen[std::size_t(start)] || image.rgba[std::size_t(start) * 4 + 3] < minimum)
            continue;
        std::size_t size = 0;
        seen[std::size_t(start)] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const int k = stack.back();
            stack.pop_back();
            ++size;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = ((k % n + dx) % n + n) % n;
                    const int y = ((k / n + dy) % n + n) % n;
                    const int j = y * n + x;
                    if (!seen[std::size_t(j)] && image.rgba[std::size_t(j) * 4 + 3] >= minimum) {
                        seen[std::size_t(j)] = 1;
                        stack.push_back(j);
                    }
                }
        }
        largest = std::max(largest, size);
    }
    return largest;
}

// Texels of a strand's rim: alpha above 0 with one of the four direct neighbours at 0.
template <typename Visit>
void ForEachRimTexel(const Image& image, Visit visit)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (image.Alpha(x, y) == 0)
                continue;
            if (image.Alpha(x - 1, y) == 0 || image.Alpha(x + 1, y) == 0 ||
                image.Alpha(x, y - 1) == 0 || image.Alpha(x, y + 1) == 0)
                visit(x, y);
        }
}

// Median over the rim texels of their alpha against the highest alpha within two texels:
// near 1 for flat-topped strands, small for strands that taper to a point.
double MedianRimRatio(const Image& image)
{
    std::vector<double> ratios;
    ForEachRimTexel(image, [&](int x, int y) {
        int peak = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                peak = std::max<int>(peak, image.Alpha(x + dx, y + dy));
        ratios.push_back(double(image.Alpha(x, y)) / peak);
    });
    if (ratios.empty())
        return 1.0;
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    return ratios[ratios.size() / 2];
}

// Brightness of each transparent texel next to a strand against that of the strand texel
// beside it. Bilinear filtering mixes the two, so a dark transparent texel darkens the
// strand's edge. Returns the mean and the 5th percentile of the ratios.
std::pair<double, double> RimColourRatio(const Image& image)
{
    auto brightness = [&](int x, int y) {
        x = ((x % image.width) + image.width) % image.width;
        y = ((y % image.height) + image.height) % image.height;
        const unsigned char* p = &image.rgba[std::size_t(y * image.width + x) * 4];
        return double(p[0]) + p[1] + p[2];
    };
    std::vector<double> ratios;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (image.Alpha(x, y) == 0)
                continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (image.Alpha(x + dx, y + dy) == 0)
                        ratios.push_back(brightness(x + dx, y + dy) /
                                         std::max(1.0, brightness(x, y)));
        }
    if (ratios.empty())
        return {1.0, 1.0};
    double mean = 0;
    for (double r : ratios)
        mean += r;
    mean /= double(ratios.size());
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 20, ratios.end());
    return {mean, ratios[ratios.size() / 20]};
}

// The figures below are taken at the thresholds MinimumAlphaOfShell gives; here they are held
// against the real alpha test: a strip of the 256 alpha bytes, textured and tested as the
// scene draws a shell (GL_GEQUAL against ShellFraction), passes exactly from that byte up.
class ShellThresholds : public GlTest {};

TEST_F(ShellThresholds, AreTheBytesTheScenesAlphaTestPasses)
{
    unsigned char strip[256 * 4];
    for (int a = 0; a < 256; ++a) {
        strip[a * 4 + 0] = strip[a * 4 + 1] = strip[a * 4 + 2] = 255;
        strip[a * 4 + 3] = static_cast<unsigned char>(a);
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, strip);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glViewport(0, 0, 256, 1);
    glColor4f(1, 1, 1, 1);

    for (int shell = 0; shell < ShellCount; ++shell) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glAlphaFunc(GL_GEQUAL, ShellFraction(unsigned(shell), unsigned(ShellCount)));
        DrawTexturedViewportQuad();
        unsigned char row[256 * 4];
        glReadPixels(0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
        int firstPassing = 256;
        for (int a = 255; a >= 0 && row[a * 4] == 255; --a)
            firstPassing = a;
        EXPECT_EQ(firstPassing, MinimumAlphaOfShell(shell)) << "shell " << shell;
        for (int a = 0; a < firstPassing; ++a)
            ASSERT_EQ(row[a * 4], 0)
                << "shell " << shell << ": byte " << a << " passes below " << firstPassing;
    }
    glDeleteTextures(1, &texture);
}

TEST_F(FurTextureTest, DistinctStrandsFromTheFirstShell)
{
    // Strands that merged at the roots would show a carpet with holes on the lower shells
    // instead of single strands.
    const double total = double(image.width) * image.height;
    const double largest = double(LargestPatch(image, MinimumAlphaOfShell(1))) / total;
    EXPECT_LT(largest, 0.03) << "largest connected patch at shell 1 is " << 100 * largest
                             << " % of the image";
    RecordProperty("largestPatchAtShellOnePercent", std::to_string(100 * largest));
}

TEST_F(FurTextureTest, TallestTipsSurviveTheOutermostShell)
{
    const double last = Coverage(image, ShellCount - 1);
    EXPECT_GE(last, 0.01) << "only " << 100 * last << " % of the texels reach threshold 1";
    RecordProperty("outermostShellPercent", std::to_string(100 * last));
}

TEST_F(FurTextureTest, StrandsTaperToAPoint)
{
    // A flat-topped strand keeps much of its height out to the rim; a pointed one has
    // little left there.
    const double ratio = MedianRimRatio(image);
    EXPECT_LT(ratio, 0.35) << "rim texels keep " << 100 * ratio
                           << " % of the nearby peak's alpha (median)";
    RecordProperty("medianRimRatio", std::to_string(ratio));
}

TEST_F(FurTextureTest, TransparentTexelsBesideAStrandCarryStrandColour)
{
    // Filtering takes colour from the transparent neighbours of a strand's rim: soil there
    // would give every strand a dark outline.
    const auto ratio = RimColourRatio(image);
    EXPECT_GT(ratio.first, 0.7) << "mean brightness of the transparent neighbours against the rim";
    EXPECT_GT(ratio.second, 0.4) << "5th percentile of the same ratio";
    RecordProperty("rimColourRatioMean", std::to_string(ratio.first));
    RecordProperty("rimColourRatioP5", std::to_string(ratio.second));
}

TEST_F(FurTextureTest, FewerStrandsOnEveryOuterShell)
{
    const double first = Coverage(image, 1);
    EXPECT_GT(first, 0.3) << "strands cover a good part of the surface just above it";
    EXPECT_LT(first, 0.8) << "the first shell must not be nearly solid";
    for (int shell = 2; shell < ShellCount; ++shell)
        EXPECT_LT(Coverage(image, shell), Coverage(image, shell - 1))
            << "shell " << shell << " keeps as many texels as the one below it";
    EXPECT_LT(Coverage(image, ShellCount / 2), 0.75 * first) << "the fur thins out halfway up";
    const double last = Coverage(image, ShellCount - 1);
    EXPECT_GT(last, 0.0) << "some tips reach the outermost shell";
    EXPECT_LT(last, 0.05);
}

TEST_F(FurTextureTest, AlphaSpansTheWholeRange)
{
    int bins[10] = {};
    int lowest = 256, highest = -1;
    const std::size_t total = std::size_t(image.width) * image.height;
    for (std::size_t k = 0; k < total; ++k) {
        int a = image.rgba[k * 4 + 3];
        if (a == 0)
            continue;
        lowest = std::min(lowest, a);
        highest = std::max(highest, a);
        ++bins[std::min(9, (a - 1) * 10 / 255)];
    }
    EXPECT_LE(lowest, 26) << "strand alpha reaches down to a tenth";
    EXPECT_EQ(highest, 255);
    for (int b = 0; b < 10; ++b)
        EXPECT_GT(bins[b], int(total / 1000)) << "alpha tenth " << b << " is (nearly) empty";
}

TEST_F(FurTextureTest, StrandsAreSmallBlobsNotNoise)
{
    // Correlation of alpha with the texel one step and sixteen steps to the right: high
    // within a strand, low between strands.
    auto correlation = [&](int lag) {
        double mean = 0;
        const int n = image.width;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                mean += image.Alpha(x, y);
        mean /= double(n) * n;
        double cov = 0, var = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                double a = image.Alpha(x, y) - mean;
                cov += a * (image.Alpha(x + lag, y) - mean);
                var += a * a;
            }
        return cov / var;
    };
    EXPECT_GT(correlation(1), 0.4) << "neighbouring texels belong to the same strand";
    EXPECT_LT(std::abs(correlation(16)), 0.1) << "strands far apart are independent";
}

TEST_F(FurTextureTest, GreenStrandsWithLighterTips)
{
    double sum[3] = {}, tipLight = 0, rootLight = 0;
    int strands = 0, tips = 0, roots = 0;
    const std::size_t total = std::size_t(image.width) * image.height;
    for (std::size_t k = 0; k < total; ++k) {
        const unsigned char* p = &image.rgba[k * 4];
        if (p[3] == 0)
            continue;
        ++strands;
        for (int c = 0; c < 3; ++c)
            sum[c] += p[c];
        double light = p[0] + p[1] + p[2];
        if (p[3] >= 204) {
            tipLight += light;
            ++tips;
        } else if (p[3] <= 77) {
            rootLight += light;
            ++roots;
        }
    }
    ASSERT_GT(strands, 0);
    ASSERT_GT(tips, 0);
    ASSERT_GT(roots, 0);
    EXPECT_GT(sum[1], 1.3 * sum[0]) << "green over red";
    EXPECT_GT(sum[1], 1.3 * sum[2]) << "green over blue";
    EXPECT_GT(tipLight / tips, 1.2 * rootLight / roots)
        << "texels that reach the outer shells are lighter";
}

}  // namespace
