// Change notification of named files: a file written in place and a file replaced by a rename
// are reported once each, in the order they were named; other files in the folder, and
// nothing at all, give nothing; the shutdown gives the watch back.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define FUR_PLATFORM_INTERNAL 1
#include "platform/PlatformInternal.h"
#include "tests/support/GlTestContext.h"

namespace {

void Write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

class FileWatch : public ::testing::Test {
protected:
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

TEST_F(FileWatch, RelativeNamesAreWatchedInTheWorkingDirectory)
{
    WorkingDirectory inside(dir.Path());
    ASSERT_TRUE(inside.Ok());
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
    ASSERT_GE(platformState.watchDescriptor, 0);
    PlatformShutdown();
    EXPECT_EQ(platformState.watchDescriptor, -1);
    EXPECT_TRUE(platformState.watchedFiles.empty());
    EXPECT_TRUE(ChangedWatchedFiles().empty()) << "without a watch nothing is reported";
}

}  // namespace
