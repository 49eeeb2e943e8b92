// Bad data files, one table for both ends: each case goes through the real loaders in a real
// context (LoadVertexProgram, LoadTexture) with the outcome the demo promises, and through the
// real demo binary in a run folder of its own, which must draw, close and exit with code 0.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/DataFile.h"
#include "files/TextureFile.h"
#include "glext/Extensions.h"
#include "overlay/Overlay.h"
#include "scene/VertexProgram.h"
#include "tests/robustness/RobustnessSupport.h"
#include "tests/support/GlTestContext.h"
#include "window/RenderContext.h"

namespace {

enum class Kind { Program, Texture };

// How the bad file is put in place.
enum class Place {
    Bytes,           // a regular file holding bytes()
    Directory,       // a directory of that name
    NoPermission,    // bytes() without read permission (the demo runs as nobody)
    Fifo,            // a FIFO without a writer
    LinkToDevZero,   // a symbolic link to /dev/zero
    SparseGigabyte,  // a 1 GB file of holes
    Swapping,        // bytes() and the good file renamed in turn while it is read
    Missing,         // a name that leads nowhere: a dangling link, so the demo's runner adds
                     // no copy of the file in its place
};

struct BadFile {
    std::string name;
    std::string fileName;  // a data file the demo reads
    Kind kind;
    std::string (*bytes)();  // null where the place needs none
    Place place;
    // What the demo's line on standard error says about the file, after "furdemo: <file>: ";
    // null when the file is read and nothing is printed, "" when either may happen.
    const char* reported;
};

// A small valid program of the same shape as the demo's: shell offset along the normal.
std::string RealProgram()
{
    return "!!ARBvp1.0\n"
           "# Pushes the vertex out along its normal by the shell height.\n"
           "PARAM mvp[4] = { state.matrix.mvp };\n"
           "PARAM shell = program.local[0];\n"
           "TEMP lifted;\n"
           "MAD lifted.xyz, vertex.normal, shell, vertex.position;\n"
           "MOV lifted.w, vertex.position.w;\n"
           "DP4 result.position.x, mvp[0], lifted;\n"
           "DP4 result.position.y, mvp[1], lifted;\n"
           "DP4 result.position.z, mvp[2], lifted;\n"
           "DP4 result.position.w, mvp[3], lifted;\n"
           "MOV result.color, vertex.color;\n"
           "MOV result.texcoord[0], vertex.texcoord[0];\n"
           "END\n";
}

std::string Garbage(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 23);
    }
    return bytes;
}

std::string EmptyBytes() { return ""; }
std::string TruncatedProgram() { return RealProgram().substr(0, RealProgram().size() / 2); }
std::string GarbageProgram() { return Garbage(4096); }
// The real program with 50 MB of comment lines after its first line: the parser reads through
// all of it and the program still compiles.
std::string HugeProgram()
{
    const std::string real = RealProgram();
    const std::size_t firstLine = real.find('\n') + 1;
    const std::string comment = "# " + std::string(97, 'c') + "\n";
    std::string text = real.substr(0, firstLine);
    text.reserve(50u << 20);
    while (text.size() < (50u << 20))
        text += comment;
    return text + real.substr(firstLine);
}
// An error right in front of a zero byte: the zero lies inside the excerpt window.
std::string ZeroByteProgram() { return std::string("!!ARBvp1.0\nBOGUS\0 tail\nEND\n", 27); }

std::string TruncatedTexture() { return SolidTga(64, 64).substr(0, 18 + 1000); }
std::string HeaderOnlyTexture() { return SolidTga(64, 64).substr(0, 18); }
std::string PngTexture() { return SmallPng(); }
std::string Huge65535Texture()
{
    TgaFields f;
    f.width = f.height = 65535;
    return TgaHeader(f) + std::string(4096, '\x11');
}
std::string Wrapping32768Texture()
{
    TgaFields f;
    f.width = f.height = 32768;  // 32768 * 32768 * 4 is 0 in 32 bits
    return TgaHeader(f) + std::string(4096, '\x11');
}
std::string MapIndexPastTheMapTexture()
{
    TgaFields f;
    f.colorMapType = 1;
    f.imageType = 1;
    f.mapLength = 2;
    f.mapEntryBits = 24;
    f.width = f.height = 16;
    f.pixelBits = 8;
    return TgaHeader(f) + std::string(6, '\x30') + std::string(256, '\xff');
}
std::string RunPastTheImageTexture()
{
    TgaFields f;
    f.imageType = 10;
    f.width = f.height = 4;
    return TgaHeader(f) + "\xff" + std::string(4, '\x22');
}

// About 4200 parameter bindings, each used once: the driver's compiler crashes on more than
// 4096 parameter slots in use.
std::string ManyParametersProgram()
{
    std::string text = "!!ARBvp1.0\nTEMP r;\nMOV r, vertex.position;\n";
    for (int i = 0; i < 4200; ++i)
        text += "PARAM p" + std::to_string(i) + " = program.env[" + std::to_string(i % 96) +
                "];\nADD r, r, p" + std::to_string(i) + ";\n";
    return text + "MOV result.position, r;\nEND\n";
}
// 5000 inline constant vectors, which the compiler crashes on just the same.
std::string ManyLiteralsProgram()
{
    std::string text = "!!ARBvp1.0\nTEMP r;\nMOV r, vertex.position;\n";
    for (int i = 0; i < 5000; ++i)
        text += "ADD r, r, {" + std::to_string(i) + ".25, 1, 2, 3};\n";
    return text + "MOV result.position, r;\nEND\n";
}

TgaFields MappedFields(int entryBits)
{
    TgaFields f;
    f.colorMapType = 1;
    f.imageType = 1;
    f.mapLength = 256;
    f.mapEntryBits = entryBits;
    f.width = f.height = 64;
    f.pixelBits = 8;
    f.descriptor = 0;
    return f;
}
// A 64 x 64 colour-mapped image with a full 256-entry map of 2-byte entries.
std::string MappedTexture(int entryBits)
{
    std::string bytes = TgaHeader(MappedFields(entryBits)) + std::string(512, '\x4a');
    for (int i = 0; i < 64 * 64; ++i)
        bytes += char(i & 0xFF);
    return bytes;
}
std::string Map16BitTexture() { return MappedTexture(16); }
std::string Map15BitTexture() { return MappedTexture(15); }
// Run-length true colour carrying an unused 15-bit map of 256 entries (512 bytes), then pixel
// packets: the image library does not skip the map but decodes it as packets.
std::string RunLengthUnused15BitMapTexture()
{
    TgaFields f;
    f.colorMapType = 1;
    f.imageType = 10;
    f.mapLength = 256;
    f.mapEntryBits = 15;
    f.width = f.height = 64;
    std::string bytes = TgaHeader(f) + std::string(512, '\x21');
    for (int i = 0; i < 32; ++i)
        bytes += "\xff" + std::string(4, char(0x40 + i));
    return bytes;
}
std::string Grey16Texture(int type)
{
    TgaFields f;
    f.imageType = type;
    f.width = f.height = 64;
    f.pixelBits = 16;
    f.descriptor = 0;
    std::string bytes = TgaHeader(f);
    if (type == 3)
        return bytes + std::string(64 * 64 * 2, '\x70');
    for (int i = 0; i < 32; ++i)
        bytes += "\xff\x70\x80";
    return bytes;
}
std::string Grey16UncompressedTexture() { return Grey16Texture(3); }
std::string Grey16RunLengthTexture() { return Grey16Texture(11); }

constexpr const char* DefaultImage = "the texture is the image library's default image";

std::vector<BadFile> BadFiles()
{
    std::vector<BadFile> cases = {
        {"emptyProgram", "p1.vsh", Kind::Program, EmptyBytes, Place::Bytes, nullptr},
        {"truncatedProgram", "p1.vsh", Kind::Program, TruncatedProgram, Place::Bytes, nullptr},
        {"garbageProgram", "p1.vsh", Kind::Program, GarbageProgram, Place::Bytes, nullptr},
        {"fiftyMegabyteProgram", "p1.vsh", Kind::Program, HugeProgram, Place::Bytes, nullptr},
        {"zeroByteInExcerpt", "p1.vsh", Kind::Program, ZeroByteProgram, Place::Bytes, nullptr},
        {"programDirectory", "p1.vsh", Kind::Program, nullptr, Place::Directory,
         "refused: not a regular file but a directory"},
        {"programWithoutPermission", "p1.vsh", Kind::Program, RealProgram, Place::NoPermission,
         "cannot open it: Permission denied"},
        {"emptyTexture", "grass2.tga", Kind::Texture, EmptyBytes, Place::Bytes,
         "refused: shorter than the 18-byte header"},
        {"truncatedTexture", "grass2.tga", Kind::Texture, TruncatedTexture, Place::Bytes,
         "refused: file shorter than the pixels it declares"},
        {"headerOnlyTexture", "grass2.tga", Kind::Texture, HeaderOnlyTexture, Place::Bytes,
         "refused: file shorter than the pixels it declares"},
        {"pngRenamedTexture", "grass2.tga", Kind::Texture, PngTexture, Place::Bytes,
         "refused: unknown colour-map type"},
        {"declares65535Square", "grass2.tga", Kind::Texture, Huge65535Texture, Place::Bytes,
         "refused: image larger than the accepted maximum"},
        {"declares32768Square32Bit", "grass2.tga", Kind::Texture, Wrapping32768Texture,
         Place::Bytes, "refused: image larger than the accepted maximum"},
        {"mapIndexPastTheMap", "grass2.tga", Kind::Texture, MapIndexPastTheMapTexture, Place::Bytes,
         "refused: colour-map index outside the map"},
        {"runPastTheImage", "grass2.tga", Kind::Texture, RunPastTheImageTexture, Place::Bytes,
         "refused: run-length packet runs past the end of the image"},
        {"textureDirectory", "grass2.tga", Kind::Texture, nullptr, Place::Directory,
         "refused: not a regular file but a directory"},
        {"textureWithoutPermission", "grass2.tga", Kind::Texture, HeaderOnlyTexture,
         Place::NoPermission, "cannot open it: Permission denied"},
        // Files that stopped or broke the demo before they were read once, bounded.
        {"textureSwappedWhileRead", "grass2.tga", Kind::Texture, Wrapping32768Texture,
         Place::Swapping, ""},
        {"textureMissing", "grass2.tga", Kind::Texture, nullptr, Place::Missing,
         "cannot open it: No such file or directory"},
        {"textureFifo", "grass2.tga", Kind::Texture, nullptr, Place::Fifo,
         "refused: not a regular file but a FIFO"},
        {"textureLinkedToDevZero", "grass2.tga", Kind::Texture, nullptr, Place::LinkToDevZero,
         "refused: not a regular file but a character device"},
        {"mapOf16BitEntries", "grass2.tga", Kind::Texture, Map16BitTexture, Place::Bytes,
         "refused: colour map of 15- or 16-bit entries, which the image library decodes wrongly"},
        {"mapOf15BitEntries", "grass2.tga", Kind::Texture, Map15BitTexture, Place::Bytes,
         "refused: colour map of 15- or 16-bit entries, which the image library decodes wrongly"},
        {"runLengthWithUnused15BitMap", "grass2.tga", Kind::Texture, RunLengthUnused15BitMapTexture,
         Place::Bytes,
         "refused: true-colour image with a colour map, which the image library reads as pixels"},
        {"grey16Bit", "grass2.tga", Kind::Texture, Grey16UncompressedTexture, Place::Bytes,
         "refused: 16-bit grey, which the image library decodes wrongly"},
        {"runLengthGrey16Bit", "grass2.tga", Kind::Texture, Grey16RunLengthTexture, Place::Bytes,
         "refused: 16-bit grey, which the image library decodes wrongly"},
    };
    // The programs, as the torus's and as the terrain's.
    const BadFile programs[] = {
        {"programMissing", "", Kind::Program, nullptr, Place::Missing,
         "cannot open it: No such file or directory"},
        {"programLinkedToDevZero", "", Kind::Program, nullptr, Place::LinkToDevZero,
         "refused: not a regular file but a character device"},
        {"programFifo", "", Kind::Program, nullptr, Place::Fifo,
         "refused: not a regular file but a FIFO"},
        {"programSparseGigabyte", "", Kind::Program, nullptr, Place::SparseGigabyte,
         "refused: 1073741824 bytes, more than the 67108864 accepted"},
        {"program4200ParameterBindings", "", Kind::Program, ManyParametersProgram, Place::Bytes,
         "refused before compiling: 4200 parameter slots, more than "
         "GL_MAX_PROGRAM_PARAMETERS_ARB (2048)"},
        {"program5000InlineConstants", "", Kind::Program, ManyLiteralsProgram, Place::Bytes,
         "refused before compiling: 5000 parameter slots, more than "
         "GL_MAX_PROGRAM_PARAMETERS_ARB (2048)"},
    };
    for (const BadFile& program : programs) {
        for (const char* fileName : {"p1.vsh", "p2.vsh"}) {
            BadFile c = program;
            c.fileName = fileName;
            c.name += fileName[1] == '1' ? "AsP1" : "AsP2";
            cases.push_back(c);
        }
    }
    return cases;
}

// What the demo does without the file, as its line on standard error ends.
std::string Instead(const BadFile& c)
{
    if (c.kind == Kind::Texture)
        return DefaultImage;
    return c.fileName == "p1.vsh" ? "the torus is not drawn (no vertex program)"
                                  : "the terrain is not drawn (no vertex program)";
}

// The lines of `errors` that the demo writes about its files and font.
std::vector<std::string> DemoLines(const std::string& errors)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < errors.size()) {
        std::size_t end = errors.find('\n', at);
        if (end == std::string::npos)
            end = errors.size();
        const std::string line = errors.substr(at, end - at);
        if (line.rfind("furdemo: ", 0) == 0)
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The case's line is there exactly once, and no other, or none when nothing is refused.
void ExpectReported(const BadFile& c, const std::string& errors, const std::string& instead)
{
    const std::vector<std::string> lines = DemoLines(errors);
    if (!c.reported) {
        EXPECT_TRUE(lines.empty()) << "a file that was read gets no line:\n" << errors;
        return;
    }
    if (*c.reported == '\0') {
        ASSERT_LE(lines.size(), 1u) << errors;
        if (!lines.empty()) {
            EXPECT_EQ(lines[0].rfind("furdemo: " + c.fileName + ": ", 0), 0u) << lines[0];
        }
        return;
    }
    ASSERT_EQ(lines.size(), 1u) << "one line about the file:\n" << errors;
    EXPECT_EQ(lines[0], "furdemo: " + c.fileName + ": " + c.reported + "; " + instead);
}

void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

// Standard error of this process while `work` runs, caught in a file.
std::string StandardErrorOf(const std::function<void()>& work)
{
    std::fflush(stderr);
    char path[] = "/tmp/fur-stderr-XXXXXX";
    const int file = mkstemp(path);
    const int saved = dup(2);
    dup2(file, 2);
    work();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    const std::string text = ReadWholeFile(path);
    unlink(path);
    return text;
}

// Renames the good and the bad file into place in turn until stopped, each a fresh copy, so
// that a reader by name may get either one or one after the other.
class Swapper {
public:
    Swapper(const std::string& path, std::string good, std::string bad)
        : path(path), good(std::move(good)), bad(std::move(bad)), thread([this] { Run(); })
    {}
    ~Swapper()
    {
        stop = true;
        thread.join();
    }

private:
    void Run()
    {
        const std::string spare = path + ".next";
        for (unsigned k = 0; !stop; ++k) {
            std::FILE* out = std::fopen(spare.c_str(), "wb");
            if (!out)
                return;
            const std::string& bytes = k % 2 ? bad : good;
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
            std::rename(spare.c_str(), path.c_str());
        }
    }
    const std::string path;
    const std::string good;
    const std::string bad;
    std::atomic<bool> stop{false};
    std::thread thread;
};

std::string CaseName(const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; }

// Puts the bad file into the folder as its place says (Swapping starts with the bad bytes).
std::string PlaceBadFile(const TempDir& dir, const BadFile& c)
{
    const std::string path = dir.File(c.fileName);
    switch (c.place) {
    case Place::Directory: mkdir(path.c_str(), 0755); break;
    case Place::Fifo: mkfifo(path.c_str(), 0644); break;
    case Place::LinkToDevZero:
        if (symlink("/dev/zero", path.c_str()) != 0)
            ADD_FAILURE() << "cannot link " << path << " to /dev/zero";
        break;
    case Place::Missing:
        if (symlink(dir.File("nothing-here").c_str(), path.c_str()) != 0)
            ADD_FAILURE() << "cannot make the dangling link " << path;
        break;
    case Place::SparseGigabyte:
        dir.Write(c.fileName, "");
        if (truncate(path.c_str(), off_t(1) << 30) != 0)
            ADD_FAILURE() << "cannot make a sparse file at " << path;
        break;
    case Place::Bytes:
    case Place::Swapping:
    case Place::NoPermission:
        dir.Write(c.fileName, c.bytes());
        if (c.place == Place::NoPermission)
            chmod(path.c_str(), 0);
        break;
    }
    return path;
}

GLint Level(GLenum name)
{
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}

int ReportedPosition(const std::string& line)
{
    const std::size_t at = line.find(", pos: ");
    return at == std::string::npos ? -2 : std::atoi(line.c_str() + at + 7);
}

// The text between the parentheses that close the compilation line.
std::string LoggedExcerpt(const std::string& line)
{
    const std::size_t open = line.find(", (");
    if (open == std::string::npos || line.empty() || line.back() != ')')
        return "<no excerpt>";
    return line.substr(open + 3, line.size() - open - 4);
}

class BadFileLoaders : public RenderContextTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileLoaders, GiveTheDocumentedOutcome)
{
    const BadFile& c = GetParam();
    TempDir dir;
    const std::string path = PlaceBadFile(dir, c);
    LogLines.clear();
    // The loaders are given the file by its full path; their line names it so.
    BadFile named = c;
    named.fileName = path;

    if (c.kind == Kind::Program) {
        if (c.place == Place::NoPermission) {
            chmod(dir.Path().c_str(), 0755);
            // Reading fails before any OpenGL call, so the child needs no context.
            std::string errors;
            int result = 0;
            errors = StandardErrorOf([&] {
                result = RunUnprivileged([&] { return LoadVertexProgram(path, "x") == 0 ? 0 : 1; });
            });
            if (result == -1)
                GTEST_SKIP() << "cannot drop privileges to test a file without read permission";
            EXPECT_EQ(result, 0) << "a file that cannot be opened gives program 0";
            ExpectReported(named, errors, "x");
            EXPECT_TRUE(LogLines.empty()) << "and puts nothing on the overlay";
            return;
        }
        unsigned program = 0;
        const std::string errors = StandardErrorOf([&] { program = LoadVertexProgram(path, "x"); });
        ExpectReported(named, errors, "x");
        if (c.place != Place::Bytes) {
            EXPECT_EQ(program, 0u) << "a file that is not read gives program 0";
            EXPECT_TRUE(LogLines.empty()) << "and puts nothing on the overlay";
            return;
        }
        EXPECT_NE(program, 0u) << "a file that was read always makes a program object";
        ASSERT_EQ(LogLines.size(), 1u) << "one compilation line";
        const std::string& line = LogLines[0].text;
        EXPECT_EQ(line.rfind("compilation result: ", 0), 0u) << line.substr(0, 200);
        EXPECT_EQ(line.find('\0'), std::string::npos) << "no zero byte reaches the overlay";
        const std::string excerpt = LoggedExcerpt(line);
        EXPECT_LE(excerpt.size(), 19u) << "the excerpt is at most 19 bytes: " << excerpt;
        const int pos = ReportedPosition(line);
        if (c.name == "fiftyMegabyteProgram") {
            EXPECT_EQ(pos, -1) << "comments only: it compiles; " << line;
        } else {
            EXPECT_GE(pos, 0) << "the driver rejects it: " << line;
        }
        if (c.reported) {
            // Refused before the driver saw it: the limit and the count named, and an object
            // that holds no program text.
            std::string text;
            ASSERT_TRUE(ReadProgramText(path, text));
            EXPECT_EQ(excerpt, ProgramErrorExcerpt(text, pos));
            EXPECT_NE(line.find("compilation result: refused before compiling: "),
                      std::string::npos)
                << line;
            EXPECT_NE(
                line.find(" parameter slots, more than GL_MAX_PROGRAM_PARAMETERS_ARB (2048), "),
                std::string::npos)
                << line;
            GLint length = -1;
            glext::glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_LENGTH_ARB, &length);
            EXPECT_EQ(length, 0) << "the driver never got the text";
        }
        if (c.name == "zeroByteInExcerpt") {
            std::string text;
            ASSERT_TRUE(ReadProgramText(path, text));
            const std::size_t zero = text.find('\0');
            const std::size_t first = pos > 10 ? std::size_t(pos - 10) : 0;
            ASSERT_TRUE(pos >= 0 && zero >= first && zero <= std::size_t(pos) + 8)
                << "the zero byte at " << zero << " lies in the window around " << pos;
            EXPECT_EQ(excerpt, text.substr(first, zero - first))
                << "the excerpt ends at the zero byte";
        }
        glext::glDeleteProgramsARB(1, &program);
        return;
    }

    const unsigned fallback = LoadTexture(dir.File("missing.tga"), false);
    ASSERT_NE(fallback, 0u);
    const GLint defaultWidth = Level(GL_TEXTURE_WIDTH);
    const GLint defaultHeight = Level(GL_TEXTURE_HEIGHT);

    if (c.place == Place::NoPermission) {
        // Without read permission the file cannot be opened; the unprivileged child shows
        // what LoadTexture sees there.
        chmod(dir.Path().c_str(), 0755);
        int result = 0;
        const std::string errors = StandardErrorOf([&] {
            result = RunUnprivileged([&] {
                std::string bytes, problem;
                unsigned type = 0;
                if (ReadTextureFile(path, bytes, type, problem))
                    return 1;
                ReportDataFile(path, problem, DefaultImage);
                return 0;
            });
        });
        if (result == -1)
            GTEST_SKIP() << "cannot drop privileges to test a file without read permission";
        EXPECT_EQ(result, 0) << "a file without read permission counts as unreadable";
        ExpectReported(named, errors, DefaultImage);
        glDeleteTextures(1, &fallback);
        return;
    }

    if (c.place == Place::Swapping) {
        // Whichever file each load finds, it is decoded from the bytes that were checked:
        // the good one's size or the default image, never a crash.
        const std::string good = SolidTga(64, 64, '\x31');
        Swapper swapper(path, good, c.bytes());
        int goodLoads = 0, defaultLoads = 0;
        for (int i = 0; i < 60; ++i) {
            const unsigned texture = LoadTexture(path, false);
            ASSERT_NE(texture, 0u);
            if (Level(GL_TEXTURE_WIDTH) == 64 && Level(GL_TEXTURE_HEIGHT) == 64)
                ++goodLoads;
            else if (Level(GL_TEXTURE_WIDTH) == defaultWidth &&
                     Level(GL_TEXTURE_HEIGHT) == defaultHeight)
                ++defaultLoads;
            glDeleteTextures(1, &texture);
        }
        EXPECT_EQ(goodLoads + defaultLoads, 60) << "each load is one file or the other";
        glDeleteTextures(1, &fallback);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return;
    }

    unsigned texture = 0;
    const std::string errors = StandardErrorOf([&] { texture = LoadTexture(path, false); });
    ExpectReported(named, errors, DefaultImage);
    ASSERT_NE(texture, 0u) << "an unreadable file still gives a texture";
    EXPECT_EQ(Level(GL_TEXTURE_WIDTH), defaultWidth) << "of the default image";
    EXPECT_EQ(Level(GL_TEXTURE_HEIGHT), defaultHeight) << "of the default image";
    unsigned none = 1;
    const std::string failing = StandardErrorOf([&] { none = LoadTexture(path, true); });
    EXPECT_EQ(none, 0u) << "and nothing when the caller asks to fail";
    ExpectReported(named, failing, "no texture is made from it");
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &fallback);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "nothing the upload did went wrong";
}

INSTANTIATE_TEST_SUITE_P(Table, BadFileLoaders, ::testing::ValuesIn(BadFiles()), CaseName);

class BadFileDemo : public ::testing::TestWithParam<BadFile> {};

void ExpectACleanRun(const DemoOutcome& run)
{
    EXPECT_TRUE(run.windowSeen) << "the demo came up: " << run.frameProblem << "\n" << run.errors;
    EXPECT_TRUE(run.framesSeen) << "and drew the scene: " << run.frameProblem << "\n" << run.errors;
    EXPECT_TRUE(run.closedByWindowManager) << "the close went through the window manager\n"
                                           << run.errors;
    EXPECT_TRUE(run.exited) << "it ended by itself after the close, signal " << run.signal << "\n"
                            << run.errors;
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("ERROR: AddressSanitizer"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("runtime error:"), std::string::npos) << run.errors;
}

TEST_P(BadFileDemo, DrawsClosesAndExitsWithZero)
{
    const BadFile& c = GetParam();
    ASSERT_FALSE(DemoRunDir().empty()) << "FUR_RUN_DIR names the demo's folder";
    TempDir dir;
    const std::string path = PlaceBadFile(dir, c);
    DemoOutcome run;
    if (c.place == Place::Swapping) {
        Swapper swapper(path, ReadWholeFile(DemoRunDir() + "/" + c.fileName), c.bytes());
        run = RunDemoIn(dir.Path(), 2.0);
    } else {
        run = RunDemoIn(dir.Path(), 2.0, c.place == Place::NoPermission && IgnoresFileModes());
    }
    ExpectACleanRun(run);
    ExpectReported(c, run.errors, Instead(c));
    // A program the driver rejected makes every draw with it an OpenGL error, by design; a
    // texture file, good or bad, must leave no error behind.
    if (c.kind == Kind::Texture) {
        EXPECT_EQ(run.errors.find("GL error"), std::string::npos) << run.errors;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadFileDemo, ::testing::ValuesIn(BadFiles()), CaseName);

TEST(NoFontDemo, SaysSoOnceAndRunsOn)
{
    ASSERT_FALSE(DemoRunDir().empty()) << "FUR_RUN_DIR names the demo's folder";
    TempDir dir;
    // A Fontconfig configuration that names no font folder: the demo finds no font.
    dir.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    const DemoOutcome run =
        RunDemoIn(dir.Path(), 2.0, false, {"FONTCONFIG_FILE=" + dir.File("fonts.conf")});
    ExpectACleanRun(run);
    const std::vector<std::string> lines = DemoLines(run.errors);
    ASSERT_EQ(lines.size(), 1u) << run.errors;
    EXPECT_EQ(lines[0],
              "furdemo: monospace font: Fontconfig finds none; the overlay's text is "
              "not drawn");
}

}  // namespace
