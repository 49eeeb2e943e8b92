// The manual page made by the build: its options are those of the real program's --help, it
// is made from the source files alone (no built program is run, so a cross-build makes it),
// its date is the changelog's, and groff reads it without a warning.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/dist/DistFiles.h"
#include "tests/support/TestFiles.h"

namespace {

const std::string BuiltPage = FUR_MAN_PAGE;

// The page's way of writing an option name: "--size" is "\fB\-\-size\fR".
std::string RoffOption(const std::string& name)
{
    std::string out = "\\fB";
    for (char c : name) {
        if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out + "\\fR";
}

}  // namespace

TEST(ManPage, ListsTheOptionsOfTheProgramsHelpInItsOrder)
{
    std::string help;
    ASSERT_EQ(RunCommand(Quote(DemoRunDir() + "/furdemo") + " --help", &help), 0) << help;
    const std::string page = ReadWholeFile(BuiltPage);
    ASSERT_FALSE(page.empty()) << BuiltPage;
    // Each option line of the help ("  --size WxH   a normal window ...") is a tagged paragraph
    // whose tag starts with its first option name, after the one before it.
    size_t at = 0;
    int options = 0;
    for (const std::string& line : Lines(help)) {
        if (line.compare(0, 3, "  -") != 0)
            continue;
        const std::string name = line.substr(2, line.find_first_of(" ,", 2) - 2);
        ++options;
        const std::string tag = ".TP\n" + RoffOption(name);
        const size_t found = page.find(tag, at);
        EXPECT_NE(found, std::string::npos) << name << " after offset " << at << ":\n" << page;
        if (found != std::string::npos)
            at = found + tag.size();
    }
    EXPECT_GE(options, 2) << "no option lines in the help:\n" << help;
    EXPECT_EQ(page.find("\n.TP\n\\fB", at), std::string::npos)
        << "the page lists an option after the help's last one:\n"
        << page.substr(at);
}

TEST(ManPage, IsMadeFromTheSourcesAloneWithoutAProgram)
{
    // The page's own script, given the source files only, makes the page the build installs.
    TempDir temp;
    const std::string out = temp.File("furdemo.6");
    const std::string source = SourceDir();
    std::string log;
    const std::string command =
        Quote(FUR_CMAKE_COMMAND) + " -DUSAGE=" + Quote(source + "/app/Usage.txt") +
        " -DCHANGELOG=" + Quote(source + "/debian/changelog") +
        " -DTEMPLATE=" + Quote(source + "/dist/furdemo.6.in") + " -DOUTPUT=" + Quote(out) +
        " -DVERSION=" FUR_PROJECT_VERSION " -P " + Quote(source + "/dist/ManPage.cmake") + " 2>&1";
    ASSERT_EQ(RunCommand(command, &log), 0) << log;
    EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(BuiltPage));
}

TEST(ManPage, IsDatedByTheNewestChangelogEntryOfThisVersion)
{
    EXPECT_EQ(ChangelogVersion(), FUR_PROJECT_VERSION) << "the newest entry is this version";
    const std::string date = ChangelogDate();
    ASSERT_NE(date, "") << "no date in the changelog's newest entry";
    const std::string page = ReadWholeFile(BuiltPage);
    const std::string heading = Lines(page).empty() ? "" : Lines(page)[0];
    EXPECT_EQ(heading, std::string(".TH FURDEMO 6 \"") + date +
                           "\" \"furdemo " FUR_PROJECT_VERSION "\" \"Games and demos\"");
}

TEST(ManPage, ReadsWithoutWarningsAndHasItsSections)
{
    std::string messages;
    ASSERT_EQ(
        RunCommand(SystemTool("groff -man -ww -z -Tutf8 " + Quote(BuiltPage)) + " 2>&1", &messages),
        0)
        << messages;
    EXPECT_EQ(messages, "") << "groff's warnings";
    const std::string page = ReadWholeFile(BuiltPage);
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "FILES",
                                "EXIT STATUS", "EXAMPLES", "LICENSE", "SEE ALSO"})
        EXPECT_NE(page.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << section;
    // The examples are runs the program accepts: each command line of the section, as the
    // page gives it, is a valid command line (checked with --help added, which ends the
    // parse only after every option before it was accepted).
    const size_t examples = page.find("\n.SH EXAMPLES\n");
    const size_t end = page.find("\n.SH ", examples + 1);
    ASSERT_NE(examples, std::string::npos);
    int runs = 0;
    for (const std::string& line : Lines(page.substr(examples, end - examples))) {
        if (line.rfind(".B furdemo ", 0) != 0)
            continue;
        std::string args = line.substr(std::string(".B furdemo ").size());
        for (size_t at; (at = args.find("\\-")) != std::string::npos;)
            args.replace(at, 2, "-");
        std::string output;
        EXPECT_EQ(
            RunCommand(Quote(DemoRunDir() + "/furdemo") + " " + args + " --help 2>&1", &output), 0)
            << args << ":\n"
            << output;
        ++runs;
    }
    EXPECT_GE(runs, 3) << "the examples section shows the common runs";
}
