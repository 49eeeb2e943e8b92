// Fuzz target: the vertex program loader's text reading, error excerpt and resource scan. The
// bytes become a file that ReadProgramText reads back line by line; the excerpt is taken
// around a position from the first four bytes, including positions far outside the text; the
// scan that holds texts to the driver's limits must refuse exactly the texts whose counts pass
// them, at a position inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "scene/ProgramResources.h"
#include "scene/VertexProgram.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The documented reading: every carriage return directly before a line feed dropped, then
// one line feed added at the end.
std::string ExpectedText(const std::string& content)
{
    std::string text;
    for (std::size_t i = 0; i < content.size(); ++i)
        if (!(content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n'))
            text.push_back(content[i]);
    return text + '\n';
}

std::string FilePath()
{
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        return std::string(base && *base ? base : "/tmp") + "/fuzz-program-" +
               std::to_string(getpid()) + ".vsh";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string content(reinterpret_cast<const char*>(data), size);

    std::FILE* file = std::fopen(FilePath().c_str(), "wb");
    Require(file != nullptr);
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    std::string text;
    Require(ReadProgramText(FilePath(), text));
    Require(text == ExpectedText(content));

    int pos = 0;
    for (std::size_t i = 0; i < size && i < 4; ++i)
        pos = int(unsigned(pos) << 8 | data[i]);
    for (int at : {pos, pos & 0xFF, int(text.size()) - 1, int(text.size()) + 8}) {
        const std::string excerpt = ProgramErrorExcerpt(text, at);
        Require(excerpt.size() <= 19);
        Require(excerpt.find('\0') == std::string::npos);
        if (at >= 0 && excerpt.size() > 0) {
            const std::size_t first = at > 10 ? std::size_t(at) - 10 : 0;
            Require(text.compare(first, excerpt.size(), excerpt) == 0);
        }
    }

    const ProgramResources counted = CountProgramResources(text);
    Require(counted.parameters >= 0 && counted.instructions >= 0);
    const long long small = size > 4 ? data[4] % 16 : 4;
    for (const ProgramLimits limits :
         {ProgramLimits{small, 1LL << 40}, ProgramLimits{1LL << 40, small},
          GuardedProgramLimits(1LL << 20, 1LL << 20)}) {
        int position = -2;
        const std::string refusal = ProgramTextRefusal(text, limits, position);
        const bool passes =
            counted.parameters > limits.parameters || counted.instructions > limits.instructions;
        Require(refusal.empty() != passes);
        Require(refusal.empty() ? position == -1
                                : position >= 0 && std::size_t(position) < text.size());
        Require(refusal.find('%') == std::string::npos);
    }
    return 0;
}
