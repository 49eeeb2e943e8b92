// The screenshot path: a frame drawn into the back buffer of a real context, read back
// before the swap and written as PNG through DevIL, comes out of the file pixel for pixel,
// the right way up; a write that fails says why in the system's words and leaves the folder
// as it was.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <GL/gl.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include "app/Screenshot.h"
#include "tests/support/GlTestContext.h"
#include "window/RenderContext.h"

namespace {

class ScreenshotTest : public RenderContextTest {};

// Reads a PNG back through DevIL as RGB rows top to bottom.
std::vector<unsigned char> LoadPngTopDown(const std::string& path, int* width, int* height)
{
    std::vector<unsigned char> rgb;
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilEnable(IL_ORIGIN_SET);
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    if (ilLoad(IL_PNG, path.c_str()) == IL_TRUE &&
        ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) == IL_TRUE) {
        *width = ilGetInteger(IL_IMAGE_WIDTH);
        *height = ilGetInteger(IL_IMAGE_HEIGHT);
        const ILubyte* data = ilGetData();
        rgb.assign(data, data + std::size_t(*width) * std::size_t(*height) * 3);
    }
    ilDisable(IL_ORIGIN_SET);
    ilBindImage(0);
    ilDeleteImages(1, &image);
    return rgb;
}

TEST_F(ScreenshotTest, BackBufferComesOutOfTheFileTheRightWayUp)
{
    // The top half of the client area red, the bottom half blue, and one green pixel in the
    // top left corner: enough to see any flip or shift.
    glDisable(GL_DEPTH_TEST);
    glDrawBuffer(GL_BACK);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, height / 2, width, height - height / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, width, height / 2);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, height - 1, 1, 1);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);

    const FramePixels pixels = ReadBackBuffer(width, height);
    GLint readBuffer = 0, alignment = 0;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(readBuffer, GL_FRONT) << "the read buffer is restored";
    EXPECT_EQ(alignment, 8) << "the pack alignment is restored";
    ASSERT_EQ(pixels.width, width);
    ASSERT_EQ(pixels.rgb.size(), std::size_t(width * height * 3));

    TempDir dir;
    const std::string path = dir.File("frame 1 %s.png");
    std::string error;
    ASSERT_TRUE(WritePng(path, pixels, &error)) << error;
    int w = 0, h = 0;
    const std::vector<unsigned char> file = LoadPngTopDown(path, &w, &h);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    auto at = [&](int x, int y) {
        return &file[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
    };
    EXPECT_EQ(at(0, 0)[1], 255) << "the top left pixel is the green one";
    EXPECT_EQ(at(0, 0)[0], 0);
    EXPECT_EQ(at(width / 2, 1)[0], 255) << "the top half is red";
    EXPECT_EQ(at(width / 2, height - 1)[2], 255) << "the bottom half is blue";
    // Every byte equals the read-back, rows turned over.
    std::size_t differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            differing +=
                file[std::size_t(y) * std::size_t(width) * 3 + std::size_t(x)] !=
                pixels.rgb[std::size_t(height - 1 - y) * std::size_t(width) * 3 + std::size_t(x)];
    EXPECT_EQ(differing, 0u);

    // Writing again replaces the file.
    ASSERT_TRUE(WritePng(path, pixels, &error)) << error;
}

// Holds the size a process may give a file for the lifetime of the object; a write past it
// fails with EFBIG (the signal it would also raise is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
    }

private:
    rlimit saved{};
    void (*previous)(int) = nullptr;
};

TEST_F(ScreenshotTest, AFailedWriteSaysWhyAndLeavesTheFolderAsItWas)
{
    FramePixels pixels;
    pixels.width = 64;
    pixels.height = 64;
    pixels.rgb.resize(64 * 64 * 3);
    std::uint32_t noise = 2463534242u;  // xorshift: bytes that do not compress
    for (std::uint8_t& byte : pixels.rgb) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        byte = std::uint8_t(noise >> 24);
    }

    TempDir dir;
    const std::string earlier = "an earlier screenshot";
    dir.Write("earlier.png", earlier);
    ASSERT_EQ(mkdir(dir.File("folder.png").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo.png").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/full", dir.File("full.png").c_str()), 0);
    // A reader that never reads: were the FIFO opened for writing, the open would not block
    // and the bytes would go into the pipe, where the test finds them.
    const int reader = open(dir.File("fifo.png").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::vector<std::string> entries = FolderEntries(dir.Path());

    struct Case {
        std::string path;
        std::string reason;
        rlim_t sizeLimit;  // 0: none
    };
    const Case cases[] = {
        {dir.File("no such folder/shot.png"), "No such file or directory", 0},
        {dir.File("folder.png"), "refused: not a regular file but a directory", 0},
        {dir.File("fifo.png"), "refused: not a regular file but a FIFO", 0},
        {dir.File("full.png"), "refused: not a regular file but a character device", 0},
        {dir.File(std::string(300, 'n') + ".png"), "File name too long", 0},
        {dir.File("earlier.png"), "File too large", 1000},
    };
    for (const Case& c : cases) {
        std::string error;
        bool written = false;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit = std::make_unique<FileSizeLimit>(c.sizeLimit);
            written = WritePng(c.path, pixels, &error);
        }
        EXPECT_FALSE(written) << c.path;
        EXPECT_EQ(error, c.reason) << c.path;
        EXPECT_EQ(FolderEntries(dir.Path()), entries) << "no file left behind: " << c.path;
        EXPECT_EQ(ReadWholeFile(dir.File("earlier.png")), earlier) << "the earlier file is kept";
    }
    char byte = 0;
    EXPECT_LE(read(reader, &byte, 1), 0) << "nothing went into the FIFO";
    close(reader);

    FramePixels empty;
    std::string error;
    EXPECT_FALSE(WritePng(dir.File("empty.png"), empty, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WritePng("", pixels, &error));
}

TEST_F(ScreenshotTest, AWriteReplacesTheEarlierFileWhole)
{
    FramePixels pixels;
    pixels.width = 3;
    pixels.height = 2;
    pixels.rgb.assign(18, 200);
    TempDir dir;
    dir.Write("shot.png", "an earlier screenshot");
    ASSERT_EQ(symlink("shot.png", dir.File("link.png").c_str()), 0);
    std::string error;
    ASSERT_TRUE(WritePng(dir.File("link.png"), pixels, &error)) << error;
    std::vector<unsigned char> expected;
    ASSERT_TRUE(EncodePng(pixels, &expected));
    const std::string file = ReadWholeFile(dir.File("shot.png"));
    EXPECT_EQ(file, std::string(expected.begin(), expected.end()))
        << "the file the link names holds the new picture";
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"link.png", "shot.png"}));
    struct stat info;
    ASSERT_EQ(lstat(dir.File("link.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
    ASSERT_EQ(stat(dir.File("shot.png").c_str(), &info), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "the permissions a new file gets";
}

}  // namespace
