// The TGA check that runs before the image library reads a texture file: which byte
// sequences it lets through and why it stops the others, and which files it is applied to.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <malloc.h>
#include <ostream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <IL/il.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "window/RenderContext.h"

#include "files/TextureFile.h"
#include "tests/robustness/RobustnessSupport.h"
#include "tests/support/GlTestContext.h"

namespace {

// A colour-mapped header: 24-bit entries and one index byte per pixel. Mapped(4, 4, 4) must be
// followed by 12 bytes of map and, uncompressed, 16 of indices; image type 9 makes the indices
// run-length packets.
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

// The depth stays at the default 32 bits, so each pixel stored in a packet takes 4 bytes. The
// caller appends the packets.
TgaFields RunLength(int width, int height)
{
    TgaFields f;
    f.imageType = 10;
    f.width = width;
    f.height = height;
    return f;
}

// `name` becomes part of the test's name, so it must be unique and hold nothing but letters,
// digits and underscores. `sound` means the check must find no problem.
struct TargaCase {
    std::string name;
    std::string bytes;
    bool sound;
};

// Builds the table for the parameterised test. `f` is shared by many cases: a changed field stays
// in force until `f` is assigned afresh, so moving a case can change what it declares. Most bad
// files are long enough for their header, which leaves the named defect as the reason for the
// refusal.
std::vector<TargaCase> TargaCases()
{
    TgaFields f;
    std::vector<TargaCase> cases;
    const std::string good = SolidTga(4, 4);
    cases.push_back({"complete32Bit", good, true});
    // The check asks for enough bytes, not for an exact count: 82 are needed and 108 are given.
    cases.push_back({"trailingBytesAreFine", good + std::string(26, 'x'), true});
    cases.push_back({"empty", "", false});
    cases.push_back({"shortHeader", good.substr(0, 10), false});
    cases.push_back({"headerOnly", good.substr(0, 18), false});
    cases.push_back({"oneByteShort", good.substr(0, good.size() - 1), false});
    // Read as a TGA header, the PNG signature gives 'P' (80) as the colour-map type and 'N' (78)
    // as the image type.
    cases.push_back({"pngBytes", SmallPng(), false});

    f = TgaFields();
    f.width = 65535;
    f.height = 65535;
    cases.push_back({"declares65535Square", TgaHeader(f) + std::string(1000, '\0'), false});
    // 32768 x 32768 x 4 is exactly 2^32, which is 0 in 32-bit arithmetic: a size computed that way
    // would let any file through.
    f.width = f.height = 32768;
    cases.push_back({"declares32768Square32Bit", TgaHeader(f) + std::string(1000, '\0'), false});
    // These dimensions need 268,435,456 bytes of pixels and none follow. One column more, in the
    // next case, goes past the cap itself.
    f.width = f.height = 8192;
    cases.push_back({"atTheSizeCapButShort", TgaHeader(f), false});
    f.width = 8193;
    cases.push_back({"pastTheSizeCap", TgaHeader(f), false});
    f = TgaFields();
    f.width = 0;
    cases.push_back({"zeroWidth", TgaHeader(f) + std::string(64, '\0'), false});
    f = TgaFields();
    // 256 bytes would be plenty for 16 pixels of 13 bits, so the file is not refused for being
    // short.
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
    // The id field comes between header and pixels: 5 + 64 bytes are just enough, and one less
    // would cut off the last pixel.
    f.idLength = 5;
    cases.push_back({"idFieldThenPixels", TgaHeader(f) + std::string(5 + 64, '\0'), true});
    f = TgaFields();
    f.imageType = 3;
    f.pixelBits = 8;
    cases.push_back({"grey8Bit", TgaHeader(f) + std::string(16, '\0'), true});

    // Colour-mapped: a 4-entry map of 24-bit entries, then 8-bit indices.
    const std::string map(12, '\x20');
    // The index literal begins with a zero byte, hence its explicit length. Indices 0 to 3 cover
    // the whole map.
    cases.push_back(
        {"mappedIndicesInRange",
         TgaHeader(Mapped(4, 4, 4)) + map + std::string("\0\1\2\3", 4) + std::string(12, '\3'),
         true});
    // The last index is 0xC8, or 200, in a map of 4 entries.
    cases.push_back({"mappedIndexPastTheMap",
                     TgaHeader(Mapped(4, 4, 4)) + map + std::string(15, '\1') + "\xc8", false});
    // The boundary case: with 4 entries the highest valid index is 3, so a comparison that let 4
    // through would fail here.
    cases.push_back({"mappedIndexEqualToTheMapLength",
                     TgaHeader(Mapped(4, 4, 4)) + map + std::string(15, '\0') + "\4", false});
    // The 28 bytes would hold the map and all the indices; the fault is an indexed image that
    // declares no map.
    cases.push_back({"mapWithoutMapType",
                     [] {
                         TgaFields m = Mapped(4, 4, 4);
                         m.colorMapType = 0;
                         return TgaHeader(m) + std::string(28, '\0');
                     }(),
                     false});
    // The map alone would take 65535 x 4 = 262,140 bytes, and 20 follow the header.
    cases.push_back({"mapPastTheEnd",
                     [] {
                         TgaFields m = Mapped(4, 4, 65535);
                         m.mapEntryBits = 32;
                         return TgaHeader(m) + std::string(20, '\0');
                     }(),
                     false});
    // The file is complete, with 12 bytes of map and four 2-byte indices of 0; the index width
    // alone rules it out.
    cases.push_back({"sixteenBitIndices",
                     [] {
                         TgaFields m = Mapped(2, 2, 4);
                         m.pixelBits = 16;
                         return TgaHeader(m) + std::string(12 + 8, '\0');
                     }(),
                     false});
    cases.push_back({"mapOfOddEntryDepth",
                     [] {
                         TgaFields m = Mapped(2, 2, 4);
                         m.mapEntryBits = 7;
                         return TgaHeader(m) + std::string(4 + 4, '\0');
                     }(),
                     false});

    // Run-length true colour: packets of up to 128 pixels, runs of one stored pixel.
    cases.push_back(
        {"runCoversTheImage", TgaHeader(RunLength(4, 4)) + "\x8f" + std::string(4, '\x10'), true});
    // A packet's low seven bits hold the pixel count less one, and the high bit marks a run. 0x07
    // is 8 raw pixels in 32 bytes, 0x87 a run of 8 from one stored pixel; together they fill the
    // 16 pixels.
    cases.push_back({"rawAndRunPackets",
                     TgaHeader(RunLength(4, 4)) + "\x07" + std::string(32, '\x10') + "\x87" +
                         std::string(4, '\x10'),
                     true});
    // 0xFF is a run of 128 pixels in an image of 16, which would write past the decoded picture.
    cases.push_back(
        {"runPastTheImage", TgaHeader(RunLength(4, 4)) + "\xff" + std::string(4, '\x10'), false});
    // 0x83 covers 4 of the 4096 pixels, and then the file ends.
    cases.push_back(
        {"packetsEndEarly", TgaHeader(RunLength(64, 64)) + "\x83" + std::string(4, '\x10'), false});
    // 0x0F announces 16 raw pixels, or 64 bytes, but 20 are left.
    cases.push_back({"rawPacketPastTheFile",
                     TgaHeader(RunLength(4, 4)) + "\x0f" + std::string(20, '\x10'), false});
    cases.push_back({"runPixelPastTheFile",
                     TgaHeader(RunLength(4, 4)) + "\x8f" + std::string(3, '\x10'), false});
    // The map holds 2 entries in 6 bytes. The run repeats index 0xFA, or 250; the next case
    // differs just in using index 1, the last valid one.
    cases.push_back({"mappedRunIndexPastTheMap",
                     TgaHeader(Mapped(4, 4, 2, 9)) + std::string(6, '\0') + "\x8f\xfa", false});
    cases.push_back({"mappedRunInRange",
                     TgaHeader(Mapped(4, 4, 2, 9)) + std::string(6, '\0') + "\x8f\x01", true});

    // Layouts the image library decodes wrongly.
    for (int bits : {15, 16}) {
        // Entries of 15 and 16 bits both take 2 bytes, so 8 bytes hold the 4 entries. Size and
        // indices are in order, and the entry depth decides.
        TgaFields m = Mapped(4, 4, 4);
        m.mapEntryBits = bits;
        cases.push_back({bits == 15 ? "mapOf15BitEntries" : "mapOf16BitEntries",
                         TgaHeader(m) + std::string(8, '\x11') + std::string(16, '\1'), false});
        m.imageType = 9;
        cases.push_back({bits == 15 ? "runLengthMapOf15BitEntries" : "runLengthMapOf16BitEntries",
                         TgaHeader(m) + std::string(8, '\x11') + "\x8f\x01", false});
    }
    // Both files are complete: 16 pixels of 2 bytes, or one run packet of 16 with a single stored
    // pixel.
    for (int type : {3, 11}) {
        f = TgaFields();
        f.imageType = type;
        f.pixelBits = 16;
        cases.push_back(
            {type == 3 ? "grey16Bit" : "runLengthGrey16Bit",
             TgaHeader(f) + (type == 3 ? std::string(32, '\x40') : "\x8f" + std::string(2, '\x40')),
             false});
    }
    // Nothing is missing here either: 6 bytes of map and 16 grey pixels.
    f = TgaFields();
    f.imageType = 3;
    f.pixelBits = 8;
    f.colorMapType = 1;
    f.mapLength = 2;
    f.mapEntryBits = 24;
    cases.push_back({"greyWithAColourMap", TgaHeader(f) + std::string(6 + 16, '\0'), false});
    f.pixelBits = 24;
    f.colorMapType = 0;
    f.mapLength = 0;
    cases.push_back({"grey24Bit", TgaHeader(f) + std::string(48, '\0'), false});

    // A colour map that a true-colour image carries unused: the library does not skip it but
    // decodes it as the first pixels, whatever its entry size.
    for (int bits : {15, 16, 24, 32}) {
        // Entry sizes round up to whole bytes, so the 3 entries take 6, 6, 9 and 12 bytes. The run
        // packet after them would cover the image if the map were skipped.
        TgaFields u = RunLength(4, 4);
        u.colorMapType = 1;
        u.mapLength = 3;
        u.mapEntryBits = bits;
        const std::string withMap = TgaHeader(u) +
                                    std::string(std::size_t(3 * ((bits + 7) / 8)), '\x33') +
                                    "\x8f" + std::string(4, '\x10');
        cases.push_back({"unusedMapOf" + std::to_string(bits) + "Bits", withMap, false});
        u.imageType = 2;
        cases.push_back({"uncompressedWithMapOf" + std::to_string(bits) + "Bits",
                         TgaHeader(u) + std::string(std::size_t(3 * ((bits + 7) / 8) + 64), '\x33'),
                         false});
    }
    // Right-to-left rows (descriptor bit 4), which the library refuses to read.
    f = TgaFields();
    // The 8 in the low bits is the number of alpha bits; 0x10 and 0x20 set the direction of
    // columns and rows. Of these two, just the row direction may be changed.
    f.descriptor = 8 | 0x10;
    cases.push_back({"rightToLeft", TgaHeader(f) + std::string(64, '\x20'), false});
    f.descriptor = 8 | 0x20;
    cases.push_back({"topFirst", TgaHeader(f) + std::string(64, '\x20'), true});
    // A map declared with colour-map type 0 takes no bytes, in the library as here.
    f = TgaFields();
    // Were the map counted, it would need 300 bytes where 64 follow the header, so acceptance
    // shows that it is not.
    f.mapLength = 100;
    f.mapEntryBits = 24;
    cases.push_back({"mapFieldsWithoutMapType", TgaHeader(f) + std::string(64, '\x20'), true});
    return cases;
}

// GoogleTest finds this by the argument's type and prints the name in place of a dump of the
// struct's bytes.
void PrintTo(const TargaCase& c, std::ostream* out) { *out << c.name; }

class TargaBytes : public ::testing::TestWithParam<TargaCase> {};

// The text of a refusal is not compared, so a case passes whichever rule stopped it. The streamed
// message is built only on failure, when `problem` is not null.
TEST_P(TargaBytes, AreJudgedByHeaderSizeAndPixelData)
{
    const TargaCase& c = GetParam();
    const char* problem =
        TargaProblem(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
    if (c.sound)
        EXPECT_EQ(problem, nullptr) << "rejected as: " << problem;
    else
        EXPECT_NE(problem, nullptr) << "a file the image library would misread passed";
}

// The prefix makes this suite "Cases/TargaBytes", which keeps it apart from the plain TEST of the
// same suite name below.
INSTANTIATE_TEST_SUITE_P(Cases, TargaBytes, ::testing::ValuesIn(TargaCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The image takes 18 + 1 + 32 + 1 + 4 = 56 bytes, and each prefix from 0 to 55 must be refused.
// The cuts fall in the header, before a packet, inside raw data and inside the run's pixel.
TEST(TargaBytes, ReadNothingBeyondTheGivenSize)
{
    // The check gets the exact heap block of every prefix of a run-length image: the
    // sanitizers catch a read past its end.
    const std::string whole = TgaHeader(RunLength(4, 4)) + "\x07" + std::string(32, '\x10') +
                              "\x87" + std::string(4, '\x10');
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        // A new vector for each length keeps the block exact; shrinking a single one would leave
        // its old capacity behind the data. At length 0 the pointer may be null.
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
    // Reads the file and checks two rules on each call: a problem text exists exactly when reading
    // failed, and bytes exactly when it succeeded. The text stays in `problem` for the test to
    // inspect.
    bool Readable(const std::string& path)
    {
        std::string bytes;
        unsigned type = 0;
        // Text left by an earlier refusal would break the first rule on a file that reads well.
        problem.clear();
        const bool readable = ReadTextureFile(path, bytes, type, problem);
        EXPECT_EQ(readable, problem.empty()) << path << ": a problem exactly when unreadable";
        EXPECT_EQ(readable, !bytes.empty()) << path << ": the bytes exactly when readable";
        return readable;
    }
    TempDir dir;
    std::string problem;
};

TEST_F(TextureFileChoice, TgaByNameOrByContentIsChecked)
{
    TgaFields huge;
    huge.width = huge.height = 32768;
    const std::string bad = TgaHeader(huge) + std::string(100, '\0');
    for (const char* name : {"a.tga", "B.TGA", "c.Tga", "noextension", "d.xyz"}) {
        dir.Write(name, bad);
        EXPECT_FALSE(Readable(dir.File(name)))
            << name
            << ": the library reads it as TGA (by name, or by content for an "
               "extension it does not know), so the check applies";
        // The file is also far too short for its pixels, so this text shows that the dimensions
        // are judged before the length.
        EXPECT_NE(problem.find("larger than the accepted maximum"), std::string::npos) << problem;
    }
    dir.Write("good.tga", SolidTga(4, 4));
    EXPECT_TRUE(Readable(dir.File("good.tga")));
    std::string bytes;
    unsigned type = 0;
    // Reads again without the helper, which keeps type and bytes to itself; a failure here ends
    // the test, as both are compared next.
    ASSERT_TRUE(ReadTextureFile(dir.File("good.tga"), bytes, type, problem));
    EXPECT_EQ(type, unsigned(IL_TGA));
    EXPECT_EQ(bytes, SolidTga(4, 4)) << "the bytes handed on are the file's";
}

TEST_F(TextureFileChoice, OtherFilesPassUnchecked)
{
    // A PNG under its own name goes to the library as it is; so does a TGA-looking file
    // under a name the library reads with another reader (it fails there by itself).
    dir.Write("picture.png", SmallPng());
    EXPECT_TRUE(Readable(dir.File("picture.png")));
    // The same oversized header is refused under a .tga name, so its passing here shows that the
    // name chose another reader.
    TgaFields huge;
    huge.width = huge.height = 32768;
    dir.Write("looks.png", TgaHeader(huge));
    EXPECT_TRUE(Readable(dir.File("looks.png")));
    // The same garbage passes as .bmp, where the extension settles the type, and fails as .xyz,
    // where neither extension nor content does.
    dir.Write("garbage.bmp", std::string(100, '\x55'));
    EXPECT_TRUE(Readable(dir.File("garbage.bmp")));
    dir.Write("garbage.xyz", std::string(100, '\x55'));
    EXPECT_FALSE(Readable(dir.File("garbage.xyz"))) << "no type by name or content";
}

// The reason is matched as well as the refusal, since a directory, a device and a FIFO can each be
// opened or waited on before any read fails.
TEST_F(TextureFileChoice, DirectoriesMissingAndSpecialFilesAreUnreadable)
{
    ASSERT_EQ(mkdir(dir.File("folder.tga").c_str(), 0755), 0);
    EXPECT_FALSE(Readable(dir.File("folder.tga")));
    EXPECT_NE(problem.find("a directory"), std::string::npos) << problem;
    ASSERT_EQ(mkdir(dir.File("folder.png").c_str(), 0755), 0);
    EXPECT_FALSE(Readable(dir.File("folder.png"))) << "a directory under any name";
    EXPECT_FALSE(Readable(dir.File("missing.tga")));
    EXPECT_NE(problem.find("No such file"), std::string::npos) << problem;
    EXPECT_FALSE(Readable(""));
    EXPECT_FALSE(Readable("/dev/zero")) << "a device never ends; it holds no image";
    EXPECT_NE(problem.find("character device"), std::string::npos) << problem;
    // An ordinary open of a FIFO for reading blocks until a writer comes, so a reader that did
    // that would hang the test here.
    ASSERT_EQ(mkfifo(dir.File("pipe.tga").c_str(), 0644), 0);
    EXPECT_FALSE(Readable(dir.File("pipe.tga"))) << "a FIFO without a writer: no wait, refused";
    EXPECT_NE(problem.find("FIFO"), std::string::npos) << problem;
}

TEST_F(TextureFileChoice, FilesPastTheSizeLimitAreRefusedUnread)
{
    // Sparse files: the size is the file system's word, no data is written or read.
    const std::string path = dir.File("huge.tga");
    dir.Write("huge.tga", "");
    // truncate lengthens the empty file to one byte past the limit, the smallest size that must be
    // refused.
    ASSERT_EQ(truncate(path.c_str(), off_t(TextureFileMaxBytes + 1)), 0);
    EXPECT_FALSE(Readable(path));
    EXPECT_NE(problem.find("more than the " + std::to_string(TextureFileMaxBytes)),
              std::string::npos)
        << problem;
    ASSERT_EQ(truncate(path.c_str(), off_t(std::uint64_t(1) << 30)), 0);
    EXPECT_FALSE(Readable(path)) << "1 GB";
}

// Mode 0 does not stop root, so the read is done in a child running as nobody.
TEST_F(TextureFileChoice, AFileThatCannotBeOpenedIsUnreadable)
{
    dir.Write("locked.tga", SolidTga(4, 4));
    ASSERT_EQ(chmod(dir.File("locked.tga").c_str(), 0), 0);
    // Lets nobody pass through the folder. Otherwise the folder would give the same "Permission
    // denied" and the file's own mode would go untested.
    chmod(dir.Path().c_str(), 0755);
    const std::string path = dir.File("locked.tga");
    // The verdict travels as the exit code, 0 or 1: an assertion failing in the child would be
    // recorded in its copy of the process and lost.
    const int result = RunUnprivileged([&] {
        ilInit();
        std::string bytes, why;
        unsigned type = 0;
        return !ReadTextureFile(path, bytes, type, why) &&
                       why.find("Permission denied") != std::string::npos
                   ? 0
                   : 1;
    });
    if (result == -1)
        GTEST_SKIP() << "cannot drop privileges to test a file without read permission";
    EXPECT_EQ(result, 0) << "a file without read permission, checked by an unprivileged user";
}

// ---- Every layout the check accepts decodes the same whatever the heap held -----------

// One header combination the check accepts, with pixels the test knows.
struct Layout {
    std::string name;
    std::string bytes;
    int width = 64;
    int height = 32;
    bool referenceKnown = false;      // pixels below are what the texture must hold
    std::vector<unsigned char> rgba;  // bottom row first, as OpenGL reads it back
};

// Run-length packets that cover `pixels` exactly: raw and run packets of varied lengths,
// crossing rows, from 1 pixel up to the 128 a packet holds.
std::vector<std::pair<bool, int>> PacketPlan(int pixels)
{
    // Even positions are raw packets and odd ones runs, and both kinds include lengths 1 and 128.
    // The twelve add up to 589, so 2048 pixels take three rounds and seven packets more, the last
    // cut from 33 to 11.
    static const int lengths[] = {7, 5, 128, 128, 1, 1, 33, 90, 2, 64, 127, 3};
    std::vector<std::pair<bool, int>> plan;
    int done = 0;
    for (int k = 0; done < pixels; ++k) {
        const int n = std::min(lengths[k % 12], pixels - done);
        plan.push_back({k % 2 == 1, n});
        done += n;
    }
    return plan;
}

// Builds each kind of header with and without an id and in both row orders. The pixels are first
// laid out as a list in file order; the file bytes and the expected texture both come from that
// list, so they cannot drift apart.
std::vector<Layout> AcceptedLayouts()
{
    struct Kind {
        int type;
        int bits;
        int mapBits;         // 0: no colour map
        bool idleMapFields;  // map length and entry size set without colour-map type 1
    };
    std::vector<Kind> kinds;
    // Four colour-mapped kinds; the loops below add 2 x (8 + 2) = 20, which makes 24 kinds and,
    // with four variants each, 96 layouts.
    for (int type : {1, 9})
        for (int mapBits : {24, 32})
            kinds.push_back({type, 8, mapBits, false});
    for (bool idle : {false, true}) {
        for (int type : {2, 10})
            for (int bits : {15, 16, 24, 32})
                kinds.push_back({type, bits, 0, idle});
        for (int type : {3, 11})
            kinds.push_back({type, 8, 0, idle});
    }

    std::vector<Layout> layouts;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. The generator
    // returns bits 16 to 23, as its low bits repeat after short periods.
    std::uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0xFFu;
    };
    for (const Kind& k : kinds) {
        for (int idLength : {0, 7}) {
            for (int origin : {0x00, 0x20}) {
                Layout l;
                const bool mapped = k.type == 1 || k.type == 9;
                TgaFields f;
                f.idLength = idLength;
                f.colorMapType = k.mapBits ? 1 : 0;
                f.imageType = k.type;
                // 300 entries need both bytes of the length word and exceed what an 8-bit index
                // can reach, so any index byte is valid. Idle fields declare the same map, but no
                // bytes are written for it.
                f.mapLength = k.mapBits || k.idleMapFields ? 300 : 0;
                f.mapEntryBits = k.idleMapFields ? 24 : k.mapBits;
                f.width = l.width;
                f.height = l.height;
                f.pixelBits = k.bits;
                f.descriptor = origin | (k.bits == 32 ? 8 : k.bits == 16 ? 1 : 0);
                l.name = "type" + std::to_string(k.type) + "_" + std::to_string(k.bits) +
                         "bits_map" + std::to_string(k.mapBits) +
                         (k.idleMapFields ? "_idleMapFields" : "") + "_id" +
                         std::to_string(idLength) + (origin ? "_topFirst" : "_bottomFirst");
                l.bytes = TgaHeader(f);
                for (int i = 0; i < idLength; ++i)
                    l.bytes += char('a' + i);
                std::string map;
                for (int i = 0; i < (k.mapBits ? f.mapLength * (k.mapBits / 8) : 0); ++i)
                    map += char(next());
                l.bytes += map;

                const int pixels = l.width * l.height;
                // Rounds up to whole bytes, so a 15-bit pixel takes 2 like a 16-bit one.
                const int stored = (k.bits + 7) / 8;
                const auto plan = PacketPlan(pixels);
                std::vector<std::string> pixel(static_cast<std::size_t>(pixels));
                int at = 0;
                for (const auto& packet : plan) {
                    std::string value;
                    for (int n = 0; n < packet.second; ++n) {
                        // A raw packet draws a new value for each pixel, a run just one for all of
                        // its pixels. Uncompressed kinds follow the same plan, so their pictures
                        // also hold repeated stretches.
                        if (n == 0 || !packet.first) {
                            value.clear();
                            for (int b = 0; b < stored; ++b)
                                value += char(mapped ? next() % unsigned(f.mapLength) : next());
                        }
                        pixel[std::size_t(at++)] = value;
                    }
                }
                if (k.type < 9) {
                    for (const std::string& p : pixel)
                        l.bytes += p;
                } else {
                    at = 0;
                    for (const auto& packet : plan) {
                        // A run of 128 is written as 0xFF and 7 raw pixels as 0x06. A run stores
                        // its first pixel alone, yet `at` moves on by the full count.
                        l.bytes += char((packet.first ? 0x80 : 0) | (packet.second - 1));
                        for (int n = 0; n < (packet.first ? 1 : packet.second); ++n)
                            l.bytes += pixel[std::size_t(at + n)];
                        at += packet.second;
                    }
                }

                // What the texture holds, where the colours are not reduced from 15 or 16 bits.
                l.referenceKnown = k.bits != 15 && k.bits != 16;
                if (l.referenceKnown) {
                    l.rgba.assign(std::size_t(pixels) * 4, 0);
                    for (int i = 0; i < pixels; ++i) {
                        const int row = i / l.width, column = i % l.width;
                        // OpenGL's first row is the bottom one. A bottom-first file already
                        // matches; in a top-first file row 0 goes to y = 31.
                        const int y = (origin & 0x20) ? l.height - 1 - row : row;
                        const int x = column;
                        unsigned char* out = &l.rgba[std::size_t(y * l.width + x) * 4];
                        const std::string& p = pixel[std::size_t(i)];
                        const unsigned char* c = reinterpret_cast<const unsigned char*>(p.data());
                        if (mapped) {
                            const int entry = k.mapBits / 8;
                            // Turns the index into the address of its map entry: index 5 with
                            // 24-bit entries starts at byte 15.
                            c = reinterpret_cast<const unsigned char*>(map.data()) + c[0] * entry;
                        }
                        const int depth = mapped ? k.mapBits : k.bits;
                        if (depth == 8) {
                            // A luminance texture reads back as red, no green or blue.
                            out[0] = c[0];
                            out[3] = 255;
                        } else {
                            // TGA stores blue, green, red and then alpha, so the first and third
                            // bytes change places; without stored alpha the pixel is opaque.
                            out[0] = c[2];
                            out[1] = c[1];
                            out[2] = c[0];
                            out[3] = depth == 32 ? c[3] : 255;
                        }
                    }
                }
                layouts.push_back(l);
            }
        }
    }
    return layouts;
}

class TargaLayouts : public RenderContextTest {
protected:
    // The texture LoadTexture makes of the file, read back as RGBA with its size; empty when
    // the file gave no texture.
    std::vector<unsigned char> Decoded(const std::string& path, int& width, int& height)
    {
        // The queries below act on the bound texture, so this relies on LoadTexture leaving the
        // new one bound. On failure `width` and `height` stay as the caller set them.
        const unsigned texture = LoadTexture(path, true);
        if (!texture)
            return {};
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        std::vector<unsigned char> rgba(std::size_t(width) * std::size_t(height) * 4);
        // Rows are packed without padding, as the buffer's size assumes, whatever alignment was
        // set before.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glDeleteTextures(1, &texture);
        return rgba;
    }
    // Decoded twice, once with every new heap block filled with 0xA5 and once with 0x5A
    // (malloc's perturbation, as MALLOC_PERTURB_ sets it): any byte the decoder leaves
    // unwritten differs between the two.
    bool SameUnderTwoHeaps(const std::string& path, std::vector<unsigned char>& first, int& width,
                           int& height)
    {
        int w2 = 0, h2 = 0;
        // glibc fills new blocks with the complement of this value, so 0x5A here means a heap of
        // 0xA5.
        mallopt(M_PERTURB, 0x5A);
        first = Decoded(path, width, height);
        mallopt(M_PERTURB, 0xA5);
        const std::vector<unsigned char> second = Decoded(path, w2, h2);
        mallopt(M_PERTURB, 0);
        // Two failed decodes also compare equal, both being empty, so the caller must check
        // separately that pixels came back.
        return first == second && width == w2 && height == h2;
    }
    TempDir dir;
};

#if defined(__SANITIZE_ADDRESS__)
// Defined as 0 or 1 in both builds, so the tests are compiled either way and report a skip at run
// time.
#define FUR_HEAP_PERTURBATION 0
#else
#define FUR_HEAP_PERTURBATION 1
#endif

TEST_F(TargaLayouts, EveryAcceptedLayoutDecodesIndependentlyOfTheHeap)
{
    if (!FUR_HEAP_PERTURBATION)
        GTEST_SKIP() << "the address sanitizer's allocator does not take malloc's perturbation";
    const std::vector<Layout> layouts = AcceptedLayouts();
    // The count guards the loop: with layouts missing from the list, it would otherwise pass
    // having tested less.
    ASSERT_EQ(layouts.size(), 96u)
        << "2 x 2 colour-mapped kinds, 2 x 4 true-colour and 2 grey kinds with and without idle "
           "colour-map fields, each with and without an id, bottom and top first";
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        const auto* data = reinterpret_cast<const unsigned char*>(l.bytes.data());
        ASSERT_EQ(TargaProblem(data, l.bytes.size()), nullptr) << "the check accepts it";
        // One byte less must be refused, so the check can neither ask for too little nor overlook
        // the final pixel. The plain 32-bit layout without id is 18 + 8192 = 8210 bytes long and
        // fails at 8209.
        EXPECT_NE(TargaProblem(data, l.bytes.size() - 1), nullptr)
            << "and counts the last byte the library reads";
        dir.Write("layout.tga", l.bytes);
        std::vector<unsigned char> rgba;
        int width = 0, height = 0;
        EXPECT_TRUE(SameUnderTwoHeaps(dir.File("layout.tga"), rgba, width, height))
            << "pixels depend on what the heap held: the decoder left some unwritten";
        EXPECT_FALSE(rgba.empty()) << "the image library decodes it";
        if (rgba.empty())
            continue;
        EXPECT_EQ(width, l.width);
        EXPECT_EQ(height, l.height);
        if (l.referenceKnown) {
            // Finds the first differing byte for the message alone; -1 stands for a position past
            // the end of either buffer.
            std::size_t first = 0;
            while (first < rgba.size() && first < l.rgba.size() && rgba[first] == l.rgba[first])
                ++first;
            EXPECT_TRUE(rgba == l.rgba)
                << "the pixels written, in their places; first difference at byte " << first
                << " of " << rgba.size() << ": " << (first < rgba.size() ? int(rgba[first]) : -1)
                << " where " << (first < l.rgba.size() ? int(l.rgba[first]) : -1) << " was written";
        }
    }
}

// The counterpart of the test above: it shows that filling the heap two ways does expose unwritten
// pixels. Without it, a perturbation that had no effect would let each layout pass.
TEST_F(TargaLayouts, TheHeapTestSeesTheLibrarysUninitialisedPixels)
{
    if (!FUR_HEAP_PERTURBATION)
        GTEST_SKIP() << "the address sanitizer's allocator does not take malloc's perturbation";
    // A colour-mapped image with 16-bit entries, decoded by the library directly (the check
    // refuses it): only the first palette entry is written, the others hold heap bytes.
    TgaFields f;
    f.colorMapType = 1;
    f.imageType = 1;
    f.mapLength = 300;
    f.mapEntryBits = 16;
    f.width = 64;
    f.height = 32;
    f.pixelBits = 8;
    f.descriptor = 0;
    // 300 entries of 2 bytes make the 600 bytes of map. The indices below wrap at 256 when cut to
    // a byte, so most of them point past the first entry.
    std::string bytes = TgaHeader(f) + std::string(600, '\x5b');
    for (int i = 0; i < 64 * 32; ++i)
        bytes += char(i % 300);
    // If the check came to accept this layout, it would belong in the list above, and this test
    // would need another example.
    ASSERT_NE(TargaProblem(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
              nullptr);
    std::vector<unsigned char> heap[2];
    for (int k = 0; k < 2; ++k) {
        mallopt(M_PERTURB, k == 0 ? 0x5A : 0xA5);
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        if (ilLoadL(IL_TGA, bytes.data(), ILuint(bytes.size()))) {
            ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE);
            const ILubyte* pixels = ilGetData();
            // The pixels belong to the library and go away with the image, so they are copied
            // before it is deleted.
            heap[k].assign(pixels, pixels + ilGetInteger(IL_IMAGE_SIZE_OF_DATA));
        }
        ilDeleteImages(1, &image);
        // Switched off before the comparison, so later code and tests run on an ordinary heap.
        mallopt(M_PERTURB, 0);
    }
    ASSERT_FALSE(heap[0].empty()) << "the library reports the image loaded";
    EXPECT_NE(heap[0], heap[1]) << "and its pixels follow the heap's prior contents";
}

}  // namespace
