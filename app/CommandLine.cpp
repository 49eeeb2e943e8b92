// Strict parsing of the demo's options: every value is checked in full (no sign where none
// belongs, no trailing characters, no overflow, inside its range) before a window exists.
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const ProgramName = "furdemo";
// The project's version, handed in by the build.
const char* const DemoVersion = FUR_VERSION;

// The value as it goes into a message: printable ASCII as it is, other bytes as \xNN, and
// long values cut, so that one error stays one readable line.
std::string Quoted(const std::string& value)
{
    constexpr std::size_t Longest = 80;
    std::string out = "'";
    for (std::size_t i = 0; i < value.size() && i < Longest; ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(c));
            out += hex;
        }
    }
    if (value.size() > Longest)
        out += "...";
    return out + "'";
}

// Decimal digits only, at least one, at most max: no sign, no spaces, no trailing text.
bool ParseWholeNumber(const std::string& text, long long min, long long max, long long* out)
{
    if (text.empty())
        return false;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > max)
            return false;  // stops long before the type could overflow
    }
    if (value < min)
        return false;
    *out = value;
    return true;
}

// [+-]digits[.digits][e[+-]digits] with at least one digit in the mantissa; no hexadecimal,
// infinities or NaN, nothing before or after.
bool ParseDecimal(const std::string& text, double min, double max, float* out)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    errno = 0;
    const double value = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE && std::fabs(value) > 1.0)
        return false;  // overflow; an underflow is just a value near 0
    if (!std::isfinite(value) || value < min || value > max)
        return false;
    *out = float(value);
    return true;
}

bool EndsWithPng(const std::string& path)
{
    if (path.size() < 5)
        return false;  // a name before the extension
    const std::string tail = path.substr(path.size() - 4);
    return tail == ".png" || tail == ".PNG";
}

struct Parser {
    int argc = 0;
    const char* const* argv = nullptr;
    int next = 1;
    CommandLineResult result;
    std::string seen;  // options already given, each between spaces

    bool Fail(const std::string& message)
    {
        result.ok = false;
        result.error = std::string(ProgramName) + ": " + message;
        return false;
    }

    bool Once(const std::string& name)
    {
        const std::string key = " " + name + " ";
        if (seen.find(key) != std::string::npos)
            return Fail(name + " is given twice");
        seen += key;
        return true;
    }

    // The option's value: after '=' in the same argument, else the next argument.
    bool Value(const std::string& name, bool hasInline, const std::string& inlineValue,
               std::string* value)
    {
        if (hasInline) {
            *value = inlineValue;
            return true;
        }
        if (next >= argc)
            return Fail(name + " needs a value");
        *value = argv[next++];
        return true;
    }

    bool Option(const std::string& name, bool hasInline, const std::string& inlineValue)
    {
        CommandLineOptions& o = result.options;
        const bool flag = name == "--help" || name == "--version" || name == "--watch";
        const bool known = flag || name == "--size" || name == "--model" || name == "--shells" ||
                           name == "--fur-height" || name == "--fur-size" || name == "--frames" ||
                           name == "--screenshot" || name == "--data";
        if (!known)
            return Fail("unknown option " + Quoted(name));
        if (flag && hasInline)
            return Fail(name + " takes no value");
        if (!Once(name))
            return false;
        if (name == "--help") {
            o.action = CommandLineOptions::Action::ShowHelp;
            return true;
        }
        if (name == "--version") {
            o.action = CommandLineOptions::Action::ShowVersion;
            return true;
        }
        if (name == "--watch") {
            o.watch = true;
            return true;
        }

        std::string value;
        if (!Value(name, hasInline, inlineValue, &value))
            return false;
        if (name == "--size") {
            const std::size_t x = value.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos ||
                !ParseWholeNumber(value.substr(0, x), MinClientSide, MaxClientSide, &w) ||
                !ParseWholeNumber(value.substr(x + 1), MinClientSide, MaxClientSide, &h))
                return Fail("--size: " + Quoted(value) +
                            " is not WIDTHxHEIGHT with each side from " +
                            std::to_string(MinClientSide) + " to " + std::to_string(MaxClientSide));
            o.size = ClientSize{int(w), int(h)};
        } else if (name == "--model") {
            if (value == "torus")
                o.scene.model = 0;
            else if (value == "terrain")
                o.scene.model = 1;
            else
                return Fail("--model: " + Quoted(value) + " is neither torus nor terrain");
        } else if (name == "--shells") {
            long long n = 0;
            if (!ParseWholeNumber(value, 1, MaxShells, &n))
                return Fail("--shells: " + Quoted(value) + " is not a whole number from 1 to " +
                            std::to_string(MaxShells));
            o.scene.layerCount = unsigned(n);
        } else if (name == "--fur-height") {
            float height = 0.0f;
            if (!ParseDecimal(value, -MaxFurHeight, MaxFurHeight, &height))
                return Fail("--fur-height: " + Quoted(value) + " is not a number from -10 to 10");
            o.scene.furHeight = height;
        } else if (name == "--fur-size") {
            float size = 0.0f;
            if (!ParseDecimal(value, -MaxFurSize, MaxFurSize, &size))
                return Fail("--fur-size: " + Quoted(value) + " is not a number from -100 to 100");
            o.scene.furSize = size;
        } else if (name == "--frames") {
            long long n = 0;
            if (!ParseWholeNumber(value, 1, MaxFrames, &n))
                return Fail("--frames: " + Quoted(value) + " is not a whole number from 1 to " +
                            std::to_string(MaxFrames));
            o.frames = int(n);
        } else if (name == "--screenshot") {
            if (!EndsWithPng(value))
                return Fail("--screenshot: " + Quoted(value) +
                            " is not a file name ending in .png");
            o.screenshot = value;
        } else if (name == "--data") {
            if (value.empty())
                return Fail("--data: the folder name is empty");
            o.dataFolder = value;
        }
        return true;
    }

    CommandLineResult Run()
    {
        result.ok = true;
        while (next < argc) {
            const char* raw = argv[next++];
            const std::string arg = raw ? raw : "";
            if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
                Fail("unexpected argument " + Quoted(arg));
                return result;
            }
            const std::size_t eq = arg.find('=');
            const bool hasInline = eq != std::string::npos;
            const std::string name = hasInline ? arg.substr(0, eq) : arg;
            const std::string inlineValue = hasInline ? arg.substr(eq + 1) : std::string();
            if (!Option(name, hasInline, inlineValue))
                return result;
            if (result.options.action != CommandLineOptions::Action::Run)
                return result;  // --help and --version end the parse where they stand
        }
        if (!result.options.screenshot.empty() && result.options.frames == 0)
            Fail("--screenshot needs --frames");
        return result;
    }
};

}  // namespace

CommandLineResult ParseCommandLine(int argc, const char* const* argv)
{
    Parser parser;
    parser.argc = argc;
    parser.argv = argv;
    return parser.Run();
}

std::string UsageText()
{
    return std::string("usage: ") + ProgramName +
           " [options]\n"
           "Shell fur and grass. Without options the window opens maximised on the terrain.\n"
           "  --size WxH         a normal window with a client area of W x H pixels (1 to 8192 "
           "each)\n"
           "  --model NAME       the model shown first: torus or terrain\n"
           "  --shells N         start number of shells of that model (1 to 1000)\n"
           "  --fur-height H     start fur height of that model (-10 to 10)\n"
           "  --fur-size S       start fur size of that model (-100 to 100)\n"
           "  --frames N         draw N frames (1 to 1000000), then close the window and exit 0\n"
           "  --screenshot FILE  with --frames: write the last frame, overlay included, as PNG\n"
           "  --watch            reload p1.vsh and p2.vsh when they change on disk\n"
           "  --data DIR         read the data files from DIR only, not from the working\n"
           "                     directory or the installed data folder\n"
           "  --help             show this text and exit\n"
           "  --version          show the version and exit\n"
           "Options take their value as the next argument or after '=' (--size=640x360).\n";
}

std::string VersionText() { return std::string(ProgramName) + " " + DemoVersion + "\n"; }

bool HandleCommandLine(int argc, const char* const* argv, CommandLineOptions* options,
                       int* exitCode)
{
    const CommandLineResult parsed = ParseCommandLine(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "%s\n%s", parsed.error.c_str(), UsageText().c_str());
        *exitCode = 2;
        return false;
    }
    if (parsed.options.action == CommandLineOptions::Action::ShowHelp) {
        std::fputs(UsageText().c_str(), stdout);
        *exitCode = 0;
        return false;
    }
    if (parsed.options.action == CommandLineOptions::Action::ShowVersion) {
        std::fputs(VersionText().c_str(), stdout);
        *exitCode = 0;
        return false;
    }
    *options = parsed.options;
    *exitCode = 0;
    return true;
}
