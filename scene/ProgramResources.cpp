// The program resource scan: what an ARB vertex program text can ask of the driver's
// compiler, counted from the text alone, and the refusal of a text that asks for too much.
#include "scene/ProgramResources.h"

#include <limits>

#include "overlay/Overlay.h"

namespace {

bool IsIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || IsDigit(c); }
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A scan of the program text statement by statement (statements end at ';', comments run
// from '#' to the end of the line), counting from above what each statement can add to the
// driver's parameter list and instruction count. It stops at END, after which the driver
// reads nothing, or as soon as a count passes its limit.
class ResourceScan {
public:
    ResourceScan(const std::string& text, const ProgramLimits& limits) : text(text), limits(limits)
    {}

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

}  // namespace

ProgramResources CountProgramResources(const std::string& text)
{
    ResourceScan scan(text, Unlimited);
    scan.Run();
    return scan.counts;
}

std::string ProgramTextRefusal(const std::string& text, const ProgramLimits& limits, int& position,
                               std::string& problem)
{
    position = -1;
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
    problem = FormatString("refused before compiling: more than %lld %s, the limit accepted for %s",
                           parameters ? limits.parameters : limits.instructions,
                           parameters ? "parameter slots" : "instructions",
                           parameters ? "GL_MAX_PROGRAM_PARAMETERS_ARB"
                                      : "GL_MAX_PROGRAM_INSTRUCTIONS_ARB");
    return FormatString("line %lld, char %lld: error: %s", line, column, problem.c_str());
}

std::string ProgramTextRefusal(const std::string& text, const ProgramLimits& limits, int& position)
{
    std::string problem;
    return ProgramTextRefusal(text, limits, position, problem);
}
