// The data-file lookup: the working directory first, a named folder alone, and the one line on
// standard error for a folder other than the working directory. (The installed folder beside
// the executable is tried on a real installation by the end-to-end stories.)
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files/DataFolder.h"
#include "tests/support/TestFiles.h"

namespace {

struct LookupCase {
    const char* what;
    const char* named;     // --data; "" for none
    bool inWorkingDir;     // p1.vsh in the working directory
    const char* expected;  // DataFilePath("p1.vsh"), "<named>" standing for the named folder
    bool announced;        // the folder line on standard error
};

}  // namespace

TEST(DataFolder, WorkingDirectoryFirstOrTheNamedFolderAlone)
{
    const LookupCase cases[] = {
        {"in the working directory", "", true, "p1.vsh", false},
        {"nowhere: the name as it is", "", false, "p1.vsh", false},
        {"a named folder wins over the working directory", "<named>", true, "<named>/p1.vsh", true},
        {"a named folder is used even without the file", "<named>", false, "<named>/p1.vsh", true},
    };
    for (const LookupCase& c : cases) {
        TempDir work;
        TempDir named;
        const WorkingDirectory inside(work.Path());
        ASSERT_TRUE(inside.Ok());
        if (c.inWorkingDir)
            work.Write("p1.vsh", "!!ARBvp1.0\nEND\n");
        ResetDataFolders();
        const std::string folder = std::string(c.named) == "<named>" ? named.Path() : "";
        SetDataFolder(folder);
        std::string expected = c.expected;
        if (expected.compare(0, 7, "<named>") == 0)
            expected = folder + expected.substr(7);

        testing::internal::CaptureStderr();
        EXPECT_EQ(DataFilePath("p1.vsh"), expected) << c.what;
        EXPECT_EQ(DataFilePath("p2.vsh").substr(0, folder.size()), folder) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.announced ? "furdemo: reading data files from " + folder + "\n" : "")
            << c.what << ": one line for the folder, however many files come from it";
    }
    ResetDataFolders();
}
