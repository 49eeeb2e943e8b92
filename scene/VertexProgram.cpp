// Loading and compiling the scene's ARB vertex programs: the file is read as lines into one
// text, handed to the driver, and the driver's verdict with the text around the reported
// error position goes to the overlay's persistent message list.
#include "scene/VertexProgram.h"

#include <limits>

#include "context/TextureFile.h"
#include "glext/Extensions.h"
#include "overlay/Overlay.h"

bool ReadProgramText(const std::string& fileName, std::string& out, std::string& problem)
{
    // One opening, without blocking, of a regular file within the limit, read whole.
    if (!ReadDataFile(fileName, ProgramFileMaxBytes, out, problem))
        return false;

    // Every line is stored without the carriage return that directly precedes its line
    // feed; bytes are moved down in place, so a large file costs one linear pass. The end
    // of the file is only noticed by the read that finds nothing more, which adds the last
    // line (empty when the file ends in a line feed) and its line feed: one extra line feed.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')
            continue;
        out[kept++] = out[i];
    }
    out.resize(kept);
    out.push_back('\n');
    return true;
}

bool ReadProgramText(const std::string& fileName, std::string& out)
{
    std::string problem;
    return ReadProgramText(fileName, out, problem);
}

std::string ProgramErrorExcerpt(const std::string& text, int pos)
{
    if (pos < 0 || text.empty())
        return std::string();
    // 64-bit bounds: pos + 8 must not overflow for positions near the top of int.
    long long first = static_cast<long long>(pos) - 10;
    long long last = static_cast<long long>(pos) + 8;
    if (first < 0)
        first = 0;
    if (last > static_cast<long long>(text.size()) - 1)
        last = static_cast<long long>(text.size()) - 1;
    std::string excerpt;
    for (long long i = first; i <= last; ++i) {
        char c = text[std::size_t(i)];
        if (c == '\0')
            break;
        excerpt.push_back(c);
    }
    return excerpt;
}

namespace {

bool IsIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || IsDigit(c); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A scan of the program text statement by statement (statements end at ';', comments run
// from '#' to the end of the line), counting from above what each statement can add to the
// driver's parameter list and instruction count. It stops at END, after which the driver
// reads nothing, or as soon as a count passes its limit.
class ResourceScan {
public:
    ResourceScan(const std::string& text, const ProgramLimits& limits)
        : text(text), limits(limits) {}

    // False when a count passed its limit; `passed` then names it and `at` is the offset of
    // the statement that passed it.
    bool Run()
    {
        if (text.compare(0, 10, "!!ARBvp1.0") == 0)
            i = 10;
        for (;;) {
            SkipSpaceAndComments();
            if (i >= text.size())
                return true;
            const std::size_t statement = i;
            if (!Statement())
                return true;  // END: the rest is not read
            if (counts.parameters > limits.parameters) {
                passed = Limit::Parameters;
                at = statement;
                return false;
            }
            if (counts.instructions > limits.instructions) {
                passed = Limit::Instructions;
                at = statement;
                return false;
            }
        }
    }

    enum class Limit { None, Parameters, Instructions };
    ProgramResources counts;
    Limit passed = Limit::None;
    std::size_t at = 0;

private:
    void SkipSpaceAndComments()
    {
        while (i < text.size()) {
            if (IsSpace(text[i])) {
                ++i;
            } else if (text[i] == '#') {
                while (i < text.size() && text[i] != '\n')
                    ++i;
            } else {
                break;
            }
        }
    }

    std::string Identifier()
    {
        const std::size_t start = i;
        while (i < text.size() && IsIdentifierChar(text[i]))
            ++i;
        return text.substr(start, i - start);
    }

    void SkipNumber()
    {
        while (i < text.size() && (IsDigit(text[i]) || text[i] == '.'))
            ++i;
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            ++i;
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                ++i;
            while (i < text.size() && IsDigit(text[i]))
                ++i;
        }
    }

    // "[a]" or "[a..b]" right at i (after spaces): how many entries it names, 1 when it is
    // an index or anything else; i is left after the closing bracket.
    long long Range()
    {
        ++i;  // '['
        long long values[2] = {-1, -1};
        int n = 0;
        bool plain = true;
        while (i < text.size() && text[i] != ']' && text[i] != ';') {
            const char c = text[i];
            if (IsDigit(c) && n < 2 && values[n] < 0) {
                long long v = 0;
                while (i < text.size() && IsDigit(text[i])) {
                    if (v < (1LL << 40))
                        v = v * 10 + (text[i] - '0');
                    ++i;
                }
                values[n] = v;
                continue;
            }
            if (c == '.' && i + 1 < text.size() && text[i + 1] == '.' && n == 0) {
                n = 1;
                i += 2;
                continue;
            }
            if (!IsSpace(c))
                plain = false;
            ++i;
        }
        if (i < text.size() && text[i] == ']')
            ++i;
        if (plain && n == 1 && values[0] >= 0 && values[1] >= values[0])
            return values[1] - values[0] + 1;
        return 1;
    }

    // A binding starting with "state" or "program" (already read), as far as its chain of
    // ".member" and "[range]" parts goes: a matrix covers 4 rows unless its rows are named,
    // a program.env or program.local range its entries, anything else one slot.
    long long Binding(const std::string& first)
    {
        bool matrix = false;
        long long rows = -1;
        long long entries = 1;
        std::string member = first;
        for (;;) {
            const std::size_t before = i;
            SkipSpaceAndComments();
            if (i < text.size() && text[i] == '.' && i + 1 < text.size() &&
                IsIdentifierStart(text[i + 1])) {
                ++i;
                member = Identifier();
                if (member == "matrix" && first == "state")
                    matrix = true;
                continue;
            }
            if (i < text.size() && text[i] == '[') {
                const long long count = Range();
                if (matrix && member == "row")
                    rows = count;
                else if (first == "program" && (member == "env" || member == "local"))
                    entries = count;
                continue;
            }
            i = before;
            break;
        }
        if (matrix)
            return rows > 0 ? rows : 4;
        return entries;
    }

    // One statement from i up to and including its ';'. False for END.
    bool Statement()
    {
        std::string keyword;
        if (IsIdentifierStart(text[i]))
            keyword = Identifier();
        if (keyword == "END")
            return false;
        const bool declaration = keyword == "PARAM" || keyword == "TEMP" || keyword == "ATTRIB" ||
                                 keyword == "OUTPUT" || keyword == "ALIAS" ||
                                 keyword == "ADDRESS" || keyword == "OPTION";
        if (!keyword.empty() && !declaration)
            ++counts.instructions;

        // A parameter array ("PARAM name[...] = { ... }") holds one slot per element of its
        // outer braces; anywhere else a brace group is one constant vector.
        bool array = false;
        if (keyword == "PARAM") {
            SkipSpaceAndComments();
            Identifier();
            SkipSpaceAndComments();
            array = i < text.size() && text[i] == '[';
        }
        int braces = 0;
        int brackets = 0;
        const int slotDepth = array ? 1 : 0;
        while (i < text.size()) {
            SkipSpaceAndComments();
            if (i >= text.size())
                break;
            const char c = text[i];
            if (c == ';') {
                ++i;
                break;
            }
            if (IsIdentifierStart(c)) {
                const std::string word = Identifier();
                if ((word == "state" || word == "program") && i < text.size() && text[i] == '.')
                    counts.parameters += Binding(word);
                continue;
            }
            if (IsDigit(c) || (c == '.' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
                SkipNumber();
                if (brackets == 0 && braces == slotDepth)
                    ++counts.parameters;
                continue;
            }
            if (c == '{') {
                if (brackets == 0 && braces == slotDepth)
                    ++counts.parameters;
                ++braces;
            } else if (c == '}') {
                braces = braces > 0 ? braces - 1 : 0;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                brackets = brackets > 0 ? brackets - 1 : 0;
            }
            ++i;
        }
        return true;
    }

    const std::string& text;
    const ProgramLimits limits;
    std::size_t i = 0;
};

const ProgramLimits Unlimited = {1LL << 62, 1LL << 62};

// The refusal of the text, empty when it may go to the driver; `problem` is the short form
// for standard error.
std::string Refusal(const std::string& text, const ProgramLimits& limits, int& position,
                    std::string& problem)
{
    ResourceScan scan(text, limits);
    if (scan.Run())
        return std::string();
    long long line = 1;
    long long column = 1;
    for (std::size_t k = 0; k < scan.at; ++k) {
        if (text[k] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    position = scan.at > std::size_t(std::numeric_limits<int>::max())
                   ? std::numeric_limits<int>::max()
                   : int(scan.at);
    const bool parameters = scan.passed == ResourceScan::Limit::Parameters;
    problem = FormatString(
        "refused before compiling: more than %lld %s, the limit accepted for %s",
        parameters ? limits.parameters : limits.instructions,
        parameters ? "parameter slots" : "instructions",
        parameters ? "GL_MAX_PROGRAM_PARAMETERS_ARB" : "GL_MAX_PROGRAM_INSTRUCTIONS_ARB");
    return FormatString("line %lld, char %lld: error: %s", line, column, problem.c_str());
}

long long Capped(GLenum limit, long long cap)
{
    GLint reported = 0;
    glext::glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, limit, &reported);
    return reported > 0 && reported < cap ? reported : cap;
}

unsigned Compile(const std::string& text, std::string& problem)
{
    GLuint name = 0;
    glext::glGenProgramsARB(1, &name);
    glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, name);

    int refusedAt = -1;
    const std::string refusal = Refusal(text, VertexProgramLimits(), refusedAt, problem);
    if (!refusal.empty()) {
        // Logged as a driver error is; the object stays without a program.
        const std::string excerpt = ProgramErrorExcerpt(text, refusedAt);
        LogPrint("compilation result: %s, pos: %d, (%s)", refusal.c_str(), refusedAt,
                 excerpt.c_str());
        return name;
    }

    // c_str keeps the terminating zero behind the counted bytes: the driver's parser reads
    // up to it whatever length it is given. The length must not turn negative, which the
    // parser does not survive; a text beyond the range of GLsizei is cut to fit.
    GLsizei length = text.size() > std::size_t(std::numeric_limits<GLsizei>::max())
                         ? std::numeric_limits<GLsizei>::max()
                         : GLsizei(text.size());
    glext::glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, length,
                              text.c_str());

    const GLubyte* driverMessage = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    const char* message = driverMessage ? reinterpret_cast<const char*>(driverMessage) : "";
    GLint pos = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &pos);

    std::string excerpt = ProgramErrorExcerpt(text, pos);
    LogPrint("compilation result: %s, pos: %d, (%s)", message, int(pos), excerpt.c_str());
    return name;
}

}  // namespace

ProgramResources CountProgramResources(const std::string& text)
{
    ResourceScan scan(text, Unlimited);
    scan.Run();
    return scan.counts;
}

ProgramLimits VertexProgramLimits()
{
    return {Capped(GL_MAX_PROGRAM_PARAMETERS_ARB, ProgramParameterCap),
            Capped(GL_MAX_PROGRAM_INSTRUCTIONS_ARB, ProgramInstructionCap)};
}

std::string ProgramTextRefusal(const std::string& text, const ProgramLimits& limits,
                               int& position)
{
    std::string problem;
    position = -1;
    return Refusal(text, limits, position, problem);
}

unsigned LoadVertexProgram(const std::string& fileName, const std::string& withoutIt)
{
    std::string text;
    std::string problem;
    if (!ReadProgramText(fileName, text, problem)) {
        ReportDataFile(fileName, problem, withoutIt);
        return 0;
    }
    const unsigned name = Compile(text, problem);
    if (!problem.empty())
        ReportDataFile(fileName, problem, withoutIt);
    return name;
}

unsigned LoadVertexProgram(const std::string& fileName)
{
    return LoadVertexProgram(fileName, "what is drawn with it is not drawn (no vertex program)");
}

unsigned CompileVertexProgram(const std::string& text)
{
    std::string problem;
    return Compile(text, problem);
}
