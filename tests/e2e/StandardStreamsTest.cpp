// Stories of a demo started with its standard streams broken, as launchers and shell pipelines
// leave them: closed (`2>&-`, `>&- 2>&-`) or into a pipe whose reader has gone
// (`2>&1 | head -n 1`). The run goes on without its messages and leaves its screenshot; only
// the report's line, the one output of a run on standard output, fails it when it is lost.
#include <string>

#include <sys/stat.h>

#include "tests/e2e/DemoSession.h"
#include "tests/e2e/PngFile.h"

namespace {

struct BrokenStreamsCase {
    const char* name;
    DemoStream output;
    DemoStream error;
    int status;  // 1 when the report's line cannot be written
};

std::ostream& operator<<(std::ostream& out, const BrokenStreamsCase& c) { return out << c.name; }

}  // namespace

class BrokenStreams : public DemoTest, public ::testing::WithParamInterface<BrokenStreamsCase> {};

TEST_P(BrokenStreams, TheRunGoesOnWithoutItsMessages)
{
    const BrokenStreamsCase& c = GetParam();
    // A data folder of its own makes the demo write a line on standard error while it runs
    // ("reading data files from ..."), after the connection to the display is open.
    const std::string data = temp->File("data");
    ASSERT_EQ(mkdir(data.c_str(), 0755), 0);
    ASSERT_TRUE(CopyDemoDataFiles(data, {}));
    const std::string shot = temp->File("shot.png");
    DemoOptions options;
    options.standardOutput = c.output;
    options.standardError = c.error;
    options.args = {"--data", data, "--size", "320x200", "--frames", "3", "--screenshot", shot};
    demo = std::make_unique<DemoProcess>(options, x->Name(), temp->Path());
    EXPECT_EQ(demo->WaitForExit(60), c.status)
        << "ended by signal " << demo->TerminatingSignal() << " (-1: still running)";
    Picture written;
    ASSERT_TRUE(ReadPng(shot, &written)) << "the screenshot is written";
    EXPECT_EQ(written.width, 320);
    EXPECT_EQ(written.height, 200);
    if (c.error == DemoStream::LogFile) {
        const std::string lost =
            c.status == 0 ? std::string()
                          : "furdemo: cannot write the report's line to standard output: Broken "
                            "pipe\n";
        EXPECT_EQ(demo->StandardError(), "furdemo: reading data files from " + data + "\n" + lost);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, BrokenStreams,
    ::testing::Values(BrokenStreamsCase{"ErrorClosed", DemoStream::LogFile, DemoStream::Closed, 0},
                      BrokenStreamsCase{"BothClosed", DemoStream::Closed, DemoStream::Closed, 1},
                      BrokenStreamsCase{"ErrorIntoAPipeWithoutReader", DemoStream::LogFile,
                                        DemoStream::PipeWithoutReader, 0},
                      BrokenStreamsCase{"OutputIntoAPipeWithoutReader",
                                        DemoStream::PipeWithoutReader, DemoStream::LogFile, 1},
                      BrokenStreamsCase{"BothIntoPipesWithoutReader", DemoStream::PipeWithoutReader,
                                        DemoStream::PipeWithoutReader, 1}),
    [](const ::testing::TestParamInfo<BrokenStreamsCase>& info) {
        return std::string(info.param.name);
    });
