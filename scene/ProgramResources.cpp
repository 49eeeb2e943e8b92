// The program resource scan: what an ARB vertex program text can ask of the driver's
// compiler, counted from the text alone, and the refusal of a text that asks for too much.
#include "scene/ProgramResources.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>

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
                break;
            const std::size_t statement = i;
            if (!Statement())
                break;  // END: the rest is not read
            counts.parameters = Parameters();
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
        counts.parameters = Parameters();
        return true;
    }

    enum class Limit { None, Parameters, Instructions };
    ProgramResources counts;
    Limit passed = Limit::None;
    std::size_t at = 0;

private:
    // The driver keeps one copy of each literal value: a vector literal takes a slot of its
    // own, scalar literals share slots four to one. Declared constants and array elements
    // take a slot each.
    long long Parameters() const
    {
        return slots + (long long)vectors.size() + ((long long)scalars.size() + 3) / 4;
    }

    // The number at i with the sign written before it, as the text of its value; i is left
    // after it.
    std::string NumberValue(bool negative)
    {
        const std::size_t start = i;
        SkipNumber();
        const double value = std::strtod(text.substr(start, i - start).c_str(), nullptr);
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%a", negative ? -value : value);
        return buffer;
    }

    // Whether the last character before i that is not a space is a minus sign.
    bool NegatedHere(std::size_t from) const
    {
        std::size_t k = i;
        while (k > from && IsSpace(text[k - 1]))
            --k;
        return k > from && text[k - 1] == '-';
    }

    // The vector literal whose '{' is at i, as the text of its values; i is left after its
    // '}' (or where the statement ends, for one left open).
    std::string VectorValue()
    {
        const std::size_t open = i++;
        std::string key = "{";
        while (i < text.size() && text[i] != '}' && text[i] != ';') {
            const char c = text[i];
            if (IsDigit(c) || (c == '.' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
                key += NumberValue(NegatedHere(open + 1)) + ",";
                continue;
            }
            if (!IsSpace(c) && c != ',' && c != '-' && c != '+')
                key += c;
            ++i;
        }
        if (i < text.size() && text[i] == '}')
            ++i;
        return key;
    }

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
        const std::size_t statement = i;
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
                    slots += Binding(word);
                continue;
            }
            const bool slot = brackets == 0 && braces == slotDepth;
            if (IsDigit(c) || (c == '.' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
                if (slot && keyword != "PARAM")
                    scalars.insert(NumberValue(NegatedHere(statement)));
                else
                    SkipNumber();
                if (slot && keyword == "PARAM")
                    ++slots;
                continue;
            }
            if (c == '{' && slot && keyword != "PARAM") {
                vectors.insert(VectorValue());
                continue;
            }
            if (c == '{') {
                if (slot)
                    ++slots;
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
    long long slots = 0;            // bindings, declared constants, array elements
    std::set<std::string> vectors;  // the distinct vector literals of instructions
    std::set<std::string> scalars;  // the distinct scalar literals of instructions
};

const ProgramLimits Unlimited = {1LL << 62, 1LL << 62, false};

}  // namespace

ProgramResources CountProgramResources(const std::string& text)
{
    ResourceScan scan(text, Unlimited);
    scan.Run();
    return scan.counts;
}

ProgramLimits GuardedProgramLimits(long long reportedParameters, long long reportedInstructions)
{
    ProgramLimits limits;
    limits.parameters = reportedParameters > 0 ? reportedParameters : ProgramParameterCrashCap;
    if (limits.parameters > ProgramParameterCrashCap) {
        limits.parameters = ProgramParameterCrashCap;
        limits.parameterCrashCap = true;
    }
    limits.instructions = reportedInstructions > 0 ? reportedInstructions : Unlimited.instructions;
    return limits;
}

std::string ProgramTextRefusal(const std::string& text, const ProgramLimits& limits, int& position,
                               std::string& problem)
{
    position = -1;
    ResourceScan scan(text, limits);
    if (scan.Run())
        return std::string();
    position = scan.at > std::size_t(std::numeric_limits<int>::max())
                   ? std::numeric_limits<int>::max()
                   : int(scan.at);
    // The whole text's count, not where the scan stopped.
    const ProgramResources counted = CountProgramResources(text);
    if (scan.passed == ResourceScan::Limit::Instructions)
        problem = FormatString(
            "refused before compiling: %lld instructions, more than "
            "GL_MAX_PROGRAM_INSTRUCTIONS_ARB (%lld)",
            counted.instructions, limits.instructions);
    else if (limits.parameterCrashCap)
        problem = FormatString(
            "refused before compiling: %lld parameter slots, more than the "
            "%lld the driver's compiler survives",
            counted.parameters, limits.parameters);
    else
        problem = FormatString(
            "refused before compiling: %lld parameter slots, more than "
            "GL_MAX_PROGRAM_PARAMETERS_ARB (%lld)",
            counted.parameters, limits.parameters);
    return problem;
}

std::string ProgramTextRefusal(const std::string& text, const ProgramLimits& limits, int& position)
{
    std::string problem;
    return ProgramTextRefusal(text, limits, position, problem);
}
