// The strand textures made for each model (fur.tga for the torus, blades.tga for the terrain):
// the figures their generator prints against the shared grass texture's, and the images read
// back as the demo reads them: seamless RGBA of the printed size in which no texel reaches full
// alpha, so that every strand ends in a point below the outermost shell.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <IL/il.h>
#include <gtest/gtest.h>

#include "tests/support/TestFiles.h"

namespace {

std::string StrandGenerator() { return DemoRunDir() + "/../data/strandtexgen"; }

// The generator's standard output for one kind, written into a scratch folder; empty when it
// failed.
std::string GeneratorFigures(const std::string& kind)
{
    TempDir dir;
    const std::string command =
        "'" + StrandGenerator() + "' '" + kind + "' '" + dir.File("out.tga") + "' 2>/dev/null";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    return pclose(pipe) == 0 ? out : std::string();
}

// The figures the generator prints, one line each after the kind's name.
struct Figures {
    int size = 0;
    int strands = 0;
    double rootWidthShare = 0;  // mean root width over the texture's side
    double lengthToWidthAtWidest = 0;
    int capped = -1;
};

Figures ParseFigures(const std::string& kind, const std::string& text)
{
    Figures f;
    double width = 0, widest = 0, mean = 0;
    int square = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        const std::string name = kind + ": ";
        if (line.compare(0, name.size(), name) != 0)
            continue;
        const char* rest = line.c_str() + name.size();
        std::sscanf(rest, "%d x %d texels, %d strands", &f.size, &square, &f.strands);
        std::sscanf(rest, "root width %lf texels (%lf of the texture), widest %lf", &width,
                    &f.rootWidthShare, &widest);
        std::sscanf(rest, "length to width %lf:1 on average, %lf:1 at the widest", &mean,
                    &f.lengthToWidthAtWidest);
        std::sscanf(rest, "strands capped at full alpha: %d", &f.capped);
    }
    return f;
}

// The shared texture's figures on the same repeat of the surface, counted from the grass
// generator's placement: 3170 strands in its 256 x 256 texels (1354 of them reach past full
// alpha and are cut flat), 3.27 texels of root width on average.
constexpr int SharedStrands = 3170;
constexpr double SharedRootWidthShare = 3.27 / 256.0;

// The highest alpha byte of the texture as the demo loads it, and whether it read; the side
// length too.
struct Peak {
    bool read = false;
    int side = 0;
    int highest = -1;
    double seam = 0;       // mean alpha difference between the last and the first column
    double neighbour = 0;  // the same between two neighbouring columns in the middle
};

Peak ReadPeak(const std::string& file)
{
    Peak peak;
    ilInit();
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    if (ilLoadImage((DemoRunDir() + "/" + file).c_str()) == IL_TRUE &&
        ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE) {
        const int w = ilGetInteger(IL_IMAGE_WIDTH);
        const int h = ilGetInteger(IL_IMAGE_HEIGHT);
        const ILubyte* data = ilGetData();
        auto alpha = [&](int x, int y) { return int(data[(std::size_t(y) * w + x) * 4 + 3]); };
        peak.read = w == h && w > 0;
        peak.side = w;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                peak.highest = std::max(peak.highest, alpha(x, y));
            peak.seam += std::abs(alpha(w - 1, y) - alpha(0, y));
            peak.neighbour += std::abs(alpha(w / 2, y) - alpha(w / 2 + 1, y));
        }
        peak.seam /= h;
        peak.neighbour /= h;
    }
    ilDeleteImages(1, &name);
    return peak;
}

}  // namespace

TEST(StrandTextures, FurHasThreeTimesTheStrandsAtAThirdOfTheWidth)
{
    const Figures fur = ParseFigures("fur", GeneratorFigures("fur"));
    ASSERT_GT(fur.size, 0) << "no figures from " << StrandGenerator();
    EXPECT_GE(fur.strands, 3 * SharedStrands) << "strands in one repeat";
    EXPECT_LE(fur.rootWidthShare, SharedRootWidthShare / 3.0) << "root width of one repeat";
    EXPECT_GE(fur.lengthToWidthAtWidest, 20.0) << "even the widest strand is 20 times as long";
    EXPECT_EQ(fur.capped, 0) << "no strand cut flat at full alpha";
    RecordProperty("furStrands", fur.strands);
    RecordProperty("furLengthToWidthAtWidest", std::to_string(fur.lengthToWidthAtWidest));
}

TEST(StrandTextures, BladesArePointedAndNoneIsCapped)
{
    const Figures blades = ParseFigures("blades", GeneratorFigures("blades"));
    ASSERT_GT(blades.size, 0) << "no figures from " << StrandGenerator();
    EXPECT_GE(blades.strands, SharedStrands) << "at least as dense as the shared grass";
    EXPECT_EQ(blades.capped, 0);
}

// The files in the run folder, as the demo loads them: the size printed, no texel at full
// alpha, and no seam where the texture repeats.
TEST(StrandTextures, FilesAsTheDemoReadsThem)
{
    for (const char* kind : {"fur", "blades"}) {
        const Figures figures = ParseFigures(kind, GeneratorFigures(kind));
        const Peak peak = ReadPeak(std::string(kind) + ".tga");
        ASSERT_TRUE(peak.read) << kind << ".tga is missing or unreadable in " << DemoRunDir();
        EXPECT_EQ(peak.side, figures.size) << kind;
        EXPECT_LT(peak.highest, 255) << kind << ": a texel at full alpha is a strand cut flat";
        EXPECT_GT(peak.highest, 200) << kind << ": the tallest strands reach the outer shells";
        EXPECT_LT(peak.seam, 2.0 * peak.neighbour + 1.0)
            << kind << ": the wrap differs more than neighbouring columns";
    }
}

TEST(StrandTextures, GeneratorRefusesAnUnknownKind)
{
    EXPECT_TRUE(GeneratorFigures("grass").empty());
    const std::string command = "'" + StrandGenerator() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "no arguments: usage, exit 2";
}
