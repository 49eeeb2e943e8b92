// Bad data files, one table for both ends: each case goes through the real loaders in a real
// context (LoadVertexProgram, LoadTexture) with the outcome the demo promises, and through the
// real demo binary in a run folder of its own, which must draw, close and exit with code 0.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/base/RenderContext.h"
#include "app/base/TextureFile.h"
#include "glext/Extensions.h"
#include "overlay/Overlay.h"
#include "scene/VertexProgram.h"
#include "tests/robustness/RobustnessSupport.h"
#include "tests/support/GlTestContext.h"

namespace {

enum class Kind { Program, Texture };

struct BadFile {
    const char* name;
    const char* fileName;   // a data file the demo reads
    Kind kind;
    std::string (*bytes)(); // null for the directory and permission cases
    bool directory;
    bool unreadable;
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

std::vector<BadFile> BadFiles()
{
    return {
        {"emptyProgram", "p1.vsh", Kind::Program, EmptyBytes, false, false},
        {"truncatedProgram", "p1.vsh", Kind::Program, TruncatedProgram, false, false},
        {"garbageProgram", "p1.vsh", Kind::Program, GarbageProgram, false, false},
        {"fiftyMegabyteProgram", "p1.vsh", Kind::Program, HugeProgram, false, false},
        {"zeroByteInExcerpt", "p1.vsh", Kind::Program, ZeroByteProgram, false, false},
        {"programDirectory", "p1.vsh", Kind::Program, nullptr, true, false},
        {"programWithoutPermission", "p1.vsh", Kind::Program, RealProgram, false, true},
        {"emptyTexture", "grass2.tga", Kind::Texture, EmptyBytes, false, false},
        {"truncatedTexture", "grass2.tga", Kind::Texture, TruncatedTexture, false, false},
        {"headerOnlyTexture", "grass2.tga", Kind::Texture, HeaderOnlyTexture, false, false},
        {"pngRenamedTexture", "grass2.tga", Kind::Texture, PngTexture, false, false},
        {"declares65535Square", "grass2.tga", Kind::Texture, Huge65535Texture, false, false},
        {"declares32768Square32Bit", "grass2.tga", Kind::Texture, Wrapping32768Texture, false, false},
        {"mapIndexPastTheMap", "grass2.tga", Kind::Texture, MapIndexPastTheMapTexture, false, false},
        {"runPastTheImage", "grass2.tga", Kind::Texture, RunPastTheImageTexture, false, false},
        {"textureDirectory", "grass2.tga", Kind::Texture, nullptr, true, false},
        {"textureWithoutPermission", "grass2.tga", Kind::Texture, HeaderOnlyTexture, false, true},
    };
}

void PrintTo(const BadFile& c, std::ostream* out) { *out << c.name; }

std::string CaseName(const ::testing::TestParamInfo<BadFile>& info) { return info.param.name; }

// Puts the bad file into the folder: bytes, a directory, or bytes without read permission.
std::string PlaceBadFile(const TempDir& dir, const BadFile& c)
{
    const std::string path = dir.File(c.fileName);
    if (c.directory) {
        mkdir(path.c_str(), 0755);
        return path;
    }
    dir.Write(c.fileName, c.bytes());
    if (c.unreadable)
        chmod(path.c_str(), 0);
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

class BadFileLoaders : public RenderContextTest,
                       public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileLoaders, GiveTheDocumentedOutcome)
{
    const BadFile& c = GetParam();
    TempDir dir;
    const std::string path = PlaceBadFile(dir, c);
    LogLines.clear();

    if (c.kind == Kind::Program) {
        if (c.directory || c.unreadable) {
            int result = 0;
            if (c.unreadable) {
                chmod(dir.Path().c_str(), 0755);
                // Reading fails before any OpenGL call, so the child needs no context.
                result = RunUnprivileged([&] { return LoadVertexProgram(path) == 0 ? 0 : 1; });
                if (result == -1)
                    GTEST_SKIP() << "cannot drop privileges to test a file without read permission";
            } else {
                result = LoadVertexProgram(path) == 0 ? 0 : 1;
            }
            EXPECT_EQ(result, 0) << "a file that cannot be opened gives program 0";
            EXPECT_TRUE(LogLines.empty()) << "and reports nothing";
            return;
        }
        const unsigned program = LoadVertexProgram(path);
        EXPECT_NE(program, 0u) << "a readable file always makes a program object";
        ASSERT_EQ(LogLines.size(), 1u) << "one compilation line";
        const std::string& line = LogLines[0].text;
        EXPECT_EQ(line.rfind("compilation result: ", 0), 0u) << line.substr(0, 200);
        EXPECT_EQ(line.find('\0'), std::string::npos) << "no zero byte reaches the overlay";
        const std::string excerpt = LoggedExcerpt(line);
        EXPECT_LE(excerpt.size(), 19u) << "the excerpt is at most 19 bytes: " << excerpt;
        const int pos = ReportedPosition(line);
        if (std::string(c.name) == "fiftyMegabyteProgram") {
            EXPECT_EQ(pos, -1) << "comments only: it compiles; " << line;
        } else {
            EXPECT_GE(pos, 0) << "the driver rejects it: " << line;
        }
        if (std::string(c.name) == "zeroByteInExcerpt") {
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

    if (c.unreadable) {
        // Without read permission the check fails before the image library is asked; the
        // unprivileged child shows what LoadTexture sees there.
        chmod(dir.Path().c_str(), 0755);
        const int result = RunUnprivileged([&] { return TextureFileLoadable(path) ? 1 : 0; });
        if (result == -1)
            GTEST_SKIP() << "cannot drop privileges to test a file without read permission";
        EXPECT_EQ(result, 0) << "a file without read permission counts as unreadable";
        return;
    }

    const unsigned texture = LoadTexture(path, false);
    ASSERT_NE(texture, 0u) << "an unreadable file still gives a texture";
    EXPECT_EQ(Level(GL_TEXTURE_WIDTH), defaultWidth) << "of the default image";
    EXPECT_EQ(Level(GL_TEXTURE_HEIGHT), defaultHeight) << "of the default image";
    EXPECT_EQ(LoadTexture(path, true), 0u) << "and nothing when the caller asks to fail";
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &fallback);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "nothing the upload did went wrong";
}

INSTANTIATE_TEST_SUITE_P(Table, BadFileLoaders, ::testing::ValuesIn(BadFiles()), CaseName);

class BadFileDemo : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFileDemo, DrawsClosesAndExitsWithZero)
{
    const BadFile& c = GetParam();
    ASSERT_FALSE(DemoRunDir().empty()) << "FUR_RUN_DIR names the demo's folder";
    TempDir dir;
    PlaceBadFile(dir, c);
    const DemoOutcome run = RunDemoIn(dir.Path(), 2.0, c.unreadable && IgnoresFileModes());
    EXPECT_TRUE(run.windowSeen) << "the demo came up\n" << run.errors;
    EXPECT_TRUE(run.framesSeen) << "and drew the scene\n" << run.errors;
    EXPECT_TRUE(run.exited) << "it ended by itself after the close, signal " << run.signal
                            << "\n" << run.errors;
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("ERROR: AddressSanitizer"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("runtime error:"), std::string::npos) << run.errors;
    // A program the driver rejected makes every draw with it an OpenGL error, by design; a
    // texture file, good or bad, must leave no error behind.
    if (c.kind == Kind::Texture) {
        EXPECT_EQ(run.errors.find("GL error"), std::string::npos) << run.errors;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadFileDemo, ::testing::ValuesIn(BadFiles()), CaseName);

}  // namespace
