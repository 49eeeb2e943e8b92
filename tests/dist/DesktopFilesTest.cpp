// The files that tie the demo into a desktop: the desktop entry and the AppStream metainfo
// pass their validators, the metainfo's newest release is this version on the changelog's
// date, and the icon is a 256-pixel PNG and an SVG document.
#include <string>

#include <gtest/gtest.h>

#include "tests/dist/DistFiles.h"
#include "tests/support/TestFiles.h"

namespace {

const std::string Dist = SourceDir() + "/dist/";
const std::string Metainfo = Dist + "example.shellfur.furdemo.metainfo.xml";

}  // namespace

TEST(DesktopFiles, TheDesktopEntryPassesItsValidator)
{
    std::string messages;
    EXPECT_EQ(
        RunCommand(SystemTool("desktop-file-validate " + Quote(Dist + "furdemo.desktop")) + " 2>&1",
                   &messages),
        0)
        << messages;
    EXPECT_EQ(messages, "");
}

TEST(DesktopFiles, TheMetainfoPassesItsValidatorWithoutWarnings)
{
    // Information notes are allowed (the identifier is not a domain anyone registered);
    // warnings and errors are not.
    std::string messages;
    EXPECT_EQ(
        RunCommand(SystemTool("appstreamcli validate --no-net --no-color " + Quote(Metainfo)) +
                       " 2>&1",
                   &messages),
        0)
        << messages;
    for (const std::string& line : Lines(messages))
        EXPECT_FALSE(line.compare(0, 3, "W: ") == 0 || line.compare(0, 3, "E: ") == 0) << line;
}

TEST(DesktopFiles, TheNewestReleaseIsThisVersionOnTheChangelogsDate)
{
    const std::string metainfo = ReadWholeFile(Metainfo);
    const std::string release =
        "<release version=\"" FUR_PROJECT_VERSION "\" date=\"" + ChangelogDate() + "\"";
    const size_t first = metainfo.find("<release ");
    EXPECT_EQ(first, metainfo.find(release)) << "the first release is " << release << "\n"
                                             << metainfo;
}

TEST(DesktopFiles, TheIconIsA256PixelPngAndAnSvgDocument)
{
    const std::string png = ReadWholeFile(Dist + "furdemo.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The IHDR chunk: width and height, big-endian, at bytes 16 and 20.
    auto word = [&](size_t at) {
        return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
               (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(word(16), 256u);
    EXPECT_EQ(word(20), 256u);
    const std::string svg = ReadWholeFile(Dist + "furdemo.svg");
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}
