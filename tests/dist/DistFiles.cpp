/*
 * Runs shell commands through a pipe and collects what they print, and cuts the version and date
 * out of the top entry of debian/changelog by plain text search. Nothing is cached: each changelog
 * query reads the file again.
 */
#include "tests/dist/DistFiles.h"

#include <cstdio>
#include <cstring>

#include "tests/support/TestFiles.h"

int RunCommand(const std::string& command, std::string* output)
{
    output->clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t count;
    // Reading to the end before pclose lets the command finish writing; appending by count keeps
    // zero bytes.
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output->append(buffer, count);
    // This is a wait status, where exit code 1 typically reads as 256, so compare it with 0 only.
    return pclose(pipe);
}

std::string SystemTool(const std::string& command) { return "env -u LD_PRELOAD " + command; }

std::string Quote(const std::string& path) { return "'" + path + "'"; }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        // Steps over the newline: "a\n\nb\n" gives "a", "" and "b", with no empty line after the
        // last newline.
        start = end + 1;
    }
    return lines;
}

namespace {

std::string Changelog() { return ReadWholeFile(SourceDir() + "/debian/changelog"); }

}  // namespace

std::string ChangelogVersion()
{
    // "furdemo (1.1.0) unstable; urgency=medium"
    const std::string text = Changelog();
    const std::string start = "furdemo (";
    if (text.compare(0, start.size(), start) != 0)
        return "";
    const size_t end = text.find(')');
    return end == std::string::npos ? "" : text.substr(start.size(), end - start.size());
}

std::string ChangelogDate()
{
    // " -- Name <address>  Sun, 03 Jan 2027 04:40:00 +0000", the first such line.
    const std::string text = Changelog();
    const size_t trailer = text.find("\n -- ");
    if (trailer == std::string::npos)
        return "";
    const size_t date = text.find(">  ", trailer);
    if (date == std::string::npos)
        return "";
    int day = 0;
    int year = 0;
    char month[4] = {};
    // The weekday is skipped and not counted, hence three conversions; %3s and its terminator just
    // fill month.
    if (std::sscanf(text.c_str() + date + 3, "%*s %d %3s %d", &day, month, &year) != 3)
        return "";
    const char* const months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* found = std::strstr(months, month);
    // Only a whole name on a multiple of three counts: "Mar" at 6 gives month 3, while "anF" at 1
    // is refused.
    if (!found || std::strlen(month) != 3 || (found - months) % 3 != 0)
        return "";
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, int(found - months) / 3 + 1, day);
    return out;
}
