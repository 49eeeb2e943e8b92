// The TGA check that runs before the image library reads a texture file: which byte
// sequences it lets through and why it stops the others, and which files it is applied to.
#include <ostream>
#include <string>
#include <vector>

#include <IL/il.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/base/TextureFile.h"
#include "tests/robustness/RobustnessSupport.h"
#include "tests/support/GlTestContext.h"

namespace {

TgaFields Mapped(int width, int height, int mapLength, int imageType = 1)
{
    TgaFields f;
    f.colorMapType = 1;
    f.imageType = imageType;
    f.mapLength = mapLength;
    f.mapEntryBits = 24;
    f.width = width;
    f.height = height;
    f.pixelBits = 8;
    f.descriptor = 0;
    return f;
}

TgaFields RunLength(int width, int height)
{
    TgaFields f;
    f.imageType = 10;
    f.width = width;
    f.height = height;
    return f;
}

struct TargaCase {
    const char* name;
    std::string bytes;
    bool sound;
};

std::vector<TargaCase> TargaCases()
{
    TgaFields f;
    std::vector<TargaCase> cases;
    const std::string good = SolidTga(4, 4);
    cases.push_back({"complete32Bit", good, true});
    cases.push_back({"trailingBytesAreFine", good + std::string(26, 'x'), true});
    cases.push_back({"empty", "", false});
    cases.push_back({"shortHeader", good.substr(0, 10), false});
    cases.push_back({"headerOnly", good.substr(0, 18), false});
    cases.push_back({"oneByteShort", good.substr(0, good.size() - 1), false});
    cases.push_back({"pngBytes", SmallPng(), false});

    f = TgaFields();
    f.width = 65535;
    f.height = 65535;
    cases.push_back({"declares65535Square", TgaHeader(f) + std::string(1000, '\0'), false});
    f.width = f.height = 32768;
    cases.push_back({"declares32768Square32Bit", TgaHeader(f) + std::string(1000, '\0'), false});
    f.width = f.height = 8192;
    cases.push_back({"atTheSizeCapButShort", TgaHeader(f), false});
    f.width = 8193;
    cases.push_back({"pastTheSizeCap", TgaHeader(f), false});
    f = TgaFields();
    f.width = 0;
    cases.push_back({"zeroWidth", TgaHeader(f) + std::string(64, '\0'), false});
    f = TgaFields();
    f.pixelBits = 13;
    cases.push_back({"oddPixelDepth", TgaHeader(f) + std::string(256, '\0'), false});
    f = TgaFields();
    f.imageType = 0;
    cases.push_back({"noImageData", TgaHeader(f) + std::string(64, '\0'), false});
    f.imageType = 32;
    cases.push_back({"unhandledImageType", TgaHeader(f) + std::string(64, '\0'), false});
    f = TgaFields();
    f.colorMapType = 7;
    cases.push_back({"unknownMapType", TgaHeader(f) + std::string(64, '\0'), false});
    f = TgaFields();
    f.idLength = 255;
    cases.push_back({"idFieldPastTheEnd", TgaHeader(f) + std::string(10, '\0'), false});
    f.idLength = 5;
    cases.push_back({"idFieldThenPixels", TgaHeader(f) + std::string(5 + 64, '\0'), true});
    f = TgaFields();
    f.imageType = 3;
    f.pixelBits = 8;
    cases.push_back({"grey8Bit", TgaHeader(f) + std::string(16, '\0'), true});

    // Colour-mapped: a 4-entry map of 24-bit entries, then 8-bit indices.
    const std::string map(12, '\x20');
    cases.push_back({"mappedIndicesInRange",
                     TgaHeader(Mapped(4, 4, 4)) + map + std::string("\0\1\2\3", 4) +
                         std::string(12, '\3'),
                     true});
    cases.push_back({"mappedIndexPastTheMap",
                     TgaHeader(Mapped(4, 4, 4)) + map + std::string(15, '\1') + "\xc8", false});
    cases.push_back({"mappedIndexEqualToTheMapLength",
                     TgaHeader(Mapped(4, 4, 4)) + map + std::string(15, '\0') + "\4", false});
    cases.push_back({"mapWithoutMapType",
                     [] { TgaFields m = Mapped(4, 4, 4); m.colorMapType = 0;
                          return TgaHeader(m) + std::string(28, '\0'); }(),
                     false});
    cases.push_back({"mapPastTheEnd",
                     [] { TgaFields m = Mapped(4, 4, 65535); m.mapEntryBits = 32;
                          return TgaHeader(m) + std::string(20, '\0'); }(),
                     false});
    cases.push_back({"sixteenBitIndices",
                     [] { TgaFields m = Mapped(2, 2, 4); m.pixelBits = 16;
                          return TgaHeader(m) + std::string(12 + 8, '\0'); }(),
                     false});
    cases.push_back({"mapOfOddEntryDepth",
                     [] { TgaFields m = Mapped(2, 2, 4); m.mapEntryBits = 7;
                          return TgaHeader(m) + std::string(4 + 4, '\0'); }(),
                     false});

    // Run-length true colour: packets of up to 128 pixels, runs of one stored pixel.
    cases.push_back({"runCoversTheImage",
                     TgaHeader(RunLength(4, 4)) + "\x8f" + std::string(4, '\x10'), true});
    cases.push_back({"rawAndRunPackets",
                     TgaHeader(RunLength(4, 4)) + "\x07" + std::string(32, '\x10') + "\x87" +
                         std::string(4, '\x10'),
                     true});
    cases.push_back({"runPastTheImage",
                     TgaHeader(RunLength(4, 4)) + "\xff" + std::string(4, '\x10'), false});
    cases.push_back({"packetsEndEarly",
                     TgaHeader(RunLength(64, 64)) + "\x83" + std::string(4, '\x10'), false});
    cases.push_back({"rawPacketPastTheFile",
                     TgaHeader(RunLength(4, 4)) + "\x0f" + std::string(20, '\x10'), false});
    cases.push_back({"runPixelPastTheFile",
                     TgaHeader(RunLength(4, 4)) + "\x8f" + std::string(3, '\x10'), false});
    cases.push_back({"mappedRunIndexPastTheMap",
                     TgaHeader(Mapped(4, 4, 2, 9)) + std::string(6, '\0') + "\x8f\xfa", false});
    cases.push_back({"mappedRunInRange",
                     TgaHeader(Mapped(4, 4, 2, 9)) + std::string(6, '\0') + "\x8f\x01", true});
    return cases;
}

void PrintTo(const TargaCase& c, std::ostream* out) { *out << c.name; }

class TargaBytes : public ::testing::TestWithParam<TargaCase> {};

TEST_P(TargaBytes, AreJudgedByHeaderSizeAndPixelData)
{
    const TargaCase& c = GetParam();
    const char* problem = TargaProblem(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                       c.bytes.size());
    if (c.sound)
        EXPECT_EQ(problem, nullptr) << "rejected as: " << problem;
    else
        EXPECT_NE(problem, nullptr) << "a file the image library would misread passed";
}

INSTANTIATE_TEST_SUITE_P(Cases, TargaBytes, ::testing::ValuesIn(TargaCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TargaBytes, ReadNothingBeyondTheGivenSize)
{
    // The check gets the exact heap block of every prefix of a run-length image: the
    // sanitizers catch a read past its end.
    const std::string whole = TgaHeader(RunLength(4, 4)) + "\x07" + std::string(32, '\x10') +
                              "\x87" + std::string(4, '\x10');
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        std::vector<unsigned char> block(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        const bool sound = TargaProblem(block.data(), block.size()) == nullptr;
        EXPECT_EQ(sound, n == whole.size()) << "prefix of " << n << " bytes";
    }
}

// Which files get the check: the image library's own choice of reader decides.
class TextureFileChoice : public ::testing::Test {
protected:
    void SetUp() override { ilInit(); }
    void TearDown() override { ilShutDown(); }
    TempDir dir;
};

TEST_F(TextureFileChoice, TgaByNameOrByContentIsChecked)
{
    TgaFields huge;
    huge.width = huge.height = 32768;
    const std::string bad = TgaHeader(huge) + std::string(100, '\0');
    for (const char* name : {"a.tga", "B.TGA", "c.Tga", "noextension", "d.xyz"}) {
        dir.Write(name, bad);
        EXPECT_FALSE(TextureFileLoadable(dir.File(name)))
            << name << ": the library reads it as TGA (by name, or by content for an "
                       "extension it does not know), so the check applies";
    }
    dir.Write("good.tga", SolidTga(4, 4));
    EXPECT_TRUE(TextureFileLoadable(dir.File("good.tga")));
}

TEST_F(TextureFileChoice, OtherFilesPassUnchecked)
{
    // A PNG under its own name goes to the library as it is; so does a TGA-looking file
    // under a name the library reads with another reader (it fails there by itself).
    dir.Write("picture.png", SmallPng());
    EXPECT_TRUE(TextureFileLoadable(dir.File("picture.png")));
    TgaFields huge;
    huge.width = huge.height = 32768;
    dir.Write("looks.png", TgaHeader(huge));
    EXPECT_TRUE(TextureFileLoadable(dir.File("looks.png")));
    dir.Write("garbage.bmp", std::string(100, '\x55'));
    EXPECT_TRUE(TextureFileLoadable(dir.File("garbage.bmp")));
}

TEST_F(TextureFileChoice, DirectoriesMissingAndSpecialFilesAreUnreadable)
{
    ASSERT_EQ(mkdir(dir.File("folder.tga").c_str(), 0755), 0);
    EXPECT_FALSE(TextureFileLoadable(dir.File("folder.tga")));
    ASSERT_EQ(mkdir(dir.File("folder.png").c_str(), 0755), 0);
    EXPECT_FALSE(TextureFileLoadable(dir.File("folder.png"))) << "a directory under any name";
    EXPECT_FALSE(TextureFileLoadable(dir.File("missing.tga")));
    EXPECT_FALSE(TextureFileLoadable(""));
    EXPECT_FALSE(TextureFileLoadable("/dev/zero")) << "a device never ends; it holds no image";
}

TEST_F(TextureFileChoice, AFileThatCannotBeOpenedIsUnreadable)
{
    dir.Write("locked.tga", SolidTga(4, 4));
    ASSERT_EQ(chmod(dir.File("locked.tga").c_str(), 0), 0);
    chmod(dir.Path().c_str(), 0755);
    const std::string path = dir.File("locked.tga");
    const int result = RunUnprivileged([&] {
        ilInit();
        return TextureFileLoadable(path) ? 1 : 0;
    });
    if (result == -1)
        GTEST_SKIP() << "cannot drop privileges to test a file without read permission";
    EXPECT_EQ(result, 0) << "a file without read permission, checked by an unprivileged user";
}

}  // namespace
