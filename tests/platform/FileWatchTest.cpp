// Change notification of named files: a file written in place and a file replaced by a rename
// are reported once each, in the order they were named, and so is a file deleted or made again
// as a FIFO or link; after an overflow of the system's queue every file is; other files in the
// folder, and nothing at all, give nothing; the shutdown gives the watch back.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Drives the file watch with real changes in a temporary folder. A test names its files to
// WatchFiles, alters them on disk, then asks ChangedWatchedFiles, which answers with the names as
// they were given and drops what it has reported, so a second call shows whether anything is left
// over. The watch is kept in the shared platformState, so the fixture shuts the platform layer
// down after each test and the next one starts without it.
#define FUR_PLATFORM_INTERNAL 1
#include "platform/PlatformInternal.h"
#include "tests/support/GlTestContext.h"

namespace {

void Write(const std::string& path, const std::string& text)
{
    // Truncating keeps an existing file in place instead of putting a new one under its name. The
    // stream closes when the function returns, so the text is on its way to the kernel before the
    // caller asks for changes.
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

class FileWatch : public ::testing::Test {
protected:
    // GoogleTest runs this before it destroys the fixture, also after a failed ASSERT, so the
    // watch ends while dir still exists.
    void TearDown() override { PlatformShutdown(); }
    TempDir dir;
};

TEST_F(FileWatch, WrittenAndReplacedFilesAreReportedOnce)
{
    const std::string one = dir.File("p1.vsh"), two = dir.File("p2.vsh");
    Write(one, "first");
    Write(two, "first");
    ASSERT_TRUE(WatchFiles({one, two})) << PlatformLastError();
    EXPECT_TRUE(ChangedWatchedFiles().empty()) << "nothing has changed yet";

    // The second file changes before the first is replaced, so the expected {one, two} cannot come
    // from the order of events.
    Write(two, "written in place");
    Write(two, "and again");
    Write(dir.File("other.txt"), "not watched");
    Write(dir.File("p2.vsh.new"), "replacement");
    ASSERT_EQ(std::rename(dir.File("p2.vsh.new").c_str(), one.c_str()), 0);
    const std::vector<std::string> changed = ChangedWatchedFiles();
    EXPECT_EQ(changed, (std::vector<std::string>{one, two}))
        << "each once, in the order they were named";
    EXPECT_TRUE(ChangedWatchedFiles().empty()) << "reported changes are not reported again";
}

TEST_F(FileWatch, AFileDeletedOrMadeAgainAsAnythingIsReported)
{
    const std::string file = dir.File("p1.vsh");
    Write(file, "first");
    ASSERT_TRUE(WatchFiles({file})) << PlatformLastError();
    struct Case {
        const char* what;
        bool (*act)(const std::string& path);
    };
    // The order matters: mkfifo and symlink fail on a name that exists, so each follows a case
    // that frees it, by unlink or by rename.
    const Case cases[] = {
        {"deleted", [](const std::string& path) { return unlink(path.c_str()) == 0; }},
        {"made a FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }},
        {"renamed away",
         [](const std::string& path) {
             return std::rename(path.c_str(), (path + ".old").c_str()) == 0;
         }},
        {"made a link to a device",
         [](const std::string& path) { return symlink("/dev/zero", path.c_str()) == 0; }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.act(file)) << c.what;
        // Asking in every round uses up that round's change, so the next answer belongs to the
        // next case alone.
        EXPECT_EQ(ChangedWatchedFiles(), std::vector<std::string>{file}) << c.what;
    }
}

TEST_F(FileWatch, AWatchedFolderThatGoesAwayIsSaid)
{
    const std::string folder = dir.File("sub");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string file = folder + "/p1.vsh";
    Write(file, "first");
    ASSERT_TRUE(WatchFiles({file})) << PlatformLastError();
    ASSERT_EQ(unlink(file.c_str()), 0);
    ASSERT_EQ(rmdir(folder.c_str()), 0);
    // The message is printed during the query, so the capture must start first. GetCapturedStderr
    // ends it, hence a second capture below.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ChangedWatchedFiles(), std::vector<std::string>{file});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "furdemo: --watch: the folder of " + file +
                  " is gone; a new folder of its name is watched once made\n");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ChangedWatchedFiles().empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once";
}

TEST_F(FileWatch, AfterTheQueueOverflowedEveryFileIsReported)
{
    const std::string one = dir.File("p1.vsh"), two = dir.File("p2.vsh");
    Write(one, "first");
    Write(two, "first");
    ASSERT_TRUE(WatchFiles({one, two})) << PlatformLastError();
    // Used when the system's limit cannot be read.
    long queued = 16384;
    if (FILE* limit = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
        if (std::fscanf(limit, "%ld", &queued) != 1)
            queued = 16384;
        std::fclose(limit);
    }
    ASSERT_LT(queued, 1000000) << "a queue this long takes too long to fill";
    // Two other files written in turn (the kernel merges an event equal to the one before it),
    // more times than the queue holds; then the change that is dropped.
    const std::string others[2] = {dir.File("a.txt"), dir.File("b.txt")};
    // Nothing reads the queue meanwhile. With a limit of 16384 this makes 16484 passes, even ones
    // on a.txt and odd ones on b.txt.
    for (long i = 0; i < queued + 100; ++i) {
        const int fd = open(others[i % 2].c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    Write(two, "changed while the queue was full");
    EXPECT_EQ(ChangedWatchedFiles(), (std::vector<std::string>{one, two}))
        << "the dropped change may be in any file";
    EXPECT_TRUE(ChangedWatchedFiles().empty());
    // Only this file is expected now: reporting everything must end with the overflow.
    Write(two, "changed after");
    EXPECT_EQ(ChangedWatchedFiles(), std::vector<std::string>{two});
}

TEST_F(FileWatch, RelativeNamesAreWatchedInTheWorkingDirectory)
{
    WorkingDirectory inside(dir.Path());
    ASSERT_TRUE(inside.Ok());
    // The file does not exist yet; the watch must accept the name and report its creation.
    ASSERT_TRUE(WatchFiles({"p2.vsh"})) << PlatformLastError();
    Write("p2.vsh", "new");
    EXPECT_EQ(ChangedWatchedFiles(), std::vector<std::string>{"p2.vsh"});
}

TEST_F(FileWatch, RefusedWatchesAreReportedAndShutdownReleasesTheWatch)
{
    EXPECT_FALSE(WatchFiles({dir.File("no such folder/p1.vsh")}));
    EXPECT_NE(std::string(PlatformLastError()).find("cannot watch"), std::string::npos)
        << PlatformLastError();
    EXPECT_FALSE(WatchFiles({dir.Path() + "/"})) << "a folder name is no file name";
    // Shows that a descriptor is open even after the refusals; otherwise the check for -1 below
    // would prove nothing.
    ASSERT_GE(platformState.watchDescriptor, 0);
    // TearDown calls this again, so a second shutdown in a row must be harmless.
    PlatformShutdown();
    EXPECT_EQ(platformState.watchDescriptor, -1);
    EXPECT_TRUE(platformState.watchedFiles.empty());
    EXPECT_TRUE(ChangedWatchedFiles().empty()) << "without a watch nothing is reported";
}

}  // namespace
