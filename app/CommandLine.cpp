// Strict parsing of the demo's options with getopt_long: every value is checked in full (no
// sign where none belongs, no trailing characters, no overflow, inside its range) before a
// window exists.
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <getopt.h>

#include "app/UsageText.h"
#include "files/DataFolder.h"
#include "platform/Platform.h"
#include "scene/SceneState.h"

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

// X,Y,Z,YAW,PITCH: five decimals between commas, the eye inside MaxViewDistance of the
// origin along each axis, the yaw within a full turn either way and the pitch from straight
// up to straight down.
bool ParseViewPose(const std::string& text, ViewPose* pose)
{
    float values[5];
    std::size_t start = 0;
    for (int i = 0; i < 5; ++i) {
        const std::size_t comma = i < 4 ? text.find(',', start) : text.size();
        if (comma == std::string::npos)
            return false;
        const double limit = i < 3 ? MaxViewDistance : i == 3 ? 360.0 : 90.0;
        if (!ParseDecimal(text.substr(start, comma - start), -limit, limit, &values[i]))
            return false;
        start = comma + 1;
    }
    *pose = ViewPose{values[0], values[1], values[2], values[3], values[4]};
    return true;
}

bool EndsWithPng(const std::string& path)
{
    if (path.size() < 5)
        return false;  // a name before the extension
    const std::string tail = path.substr(path.size() - 4);
    return tail == ".png" || tail == ".PNG";
}

// The options as getopt_long knows them. Long options without a short form get codes above
// every character.
enum OptionCode {
    OptionHelp = 'h',
    OptionVersion = 'V',
    OptionSize = 256,
    OptionModel,
    OptionShells,
    OptionFurHeight,
    OptionFurSize,
    OptionFrames,
    OptionScreenshot,
    OptionWatch,
    OptionData,
    OptionMsaa,
    OptionFins,
    OptionNoFins,
    OptionAa,
    OptionGravity,
    OptionWind,
    OptionLook,
    OptionView,
    OptionStrands,
    OptionStrandLight,
    OptionNoStrandLight,
    OptionReport,
    OptionValidate,
};

const option LongOptions[] = {
    {"size", required_argument, nullptr, OptionSize},
    {"model", required_argument, nullptr, OptionModel},
    {"shells", required_argument, nullptr, OptionShells},
    {"fur-height", required_argument, nullptr, OptionFurHeight},
    {"fur-size", required_argument, nullptr, OptionFurSize},
    {"frames", required_argument, nullptr, OptionFrames},
    {"screenshot", required_argument, nullptr, OptionScreenshot},
    {"watch", no_argument, nullptr, OptionWatch},
    {"data", required_argument, nullptr, OptionData},
    {"msaa", required_argument, nullptr, OptionMsaa},
    {"fins", no_argument, nullptr, OptionFins},
    {"no-fins", no_argument, nullptr, OptionNoFins},
    {"aa", required_argument, nullptr, OptionAa},
    {"gravity", required_argument, nullptr, OptionGravity},
    {"wind", required_argument, nullptr, OptionWind},
    {"look", required_argument, nullptr, OptionLook},
    {"view", required_argument, nullptr, OptionView},
    {"strands", required_argument, nullptr, OptionStrands},
    {"strand-light", no_argument, nullptr, OptionStrandLight},
    {"no-strand-light", no_argument, nullptr, OptionNoStrandLight},
    {"report", required_argument, nullptr, OptionReport},
    {"validate", no_argument, nullptr, OptionValidate},
    {"help", no_argument, nullptr, OptionHelp},
    {"version", no_argument, nullptr, OptionVersion},
    {nullptr, 0, nullptr, 0},
};

// "+": stop at the first argument that is not an option (no reordering); ":": a missing value
// is reported as ':' rather than printed.
const char* const ShortOptions = "+:hV";

// The long name of an option code, as the messages spell it ("--size").
std::string LongName(int code)
{
    for (const option& o : LongOptions)
        if (o.name && o.val == code)
            return std::string("--") + o.name;
    return std::string();
}

// What --look NAME gives the options of the picture that are not given themselves, whatever
// their order: "plain" is the picture without any of them, "best" all of them at values chosen
// on both models (the strands lean a little and sway gently; README, Looks, has the candidates
// measured).
struct Look {
    const char* name;
    int msaa;
    bool fins;
    float gravity;
    float wind;
    unsigned shells;  // both models' shell count; 0 keeps theirs
    bool softEdges;
    bool filledSlabs;
    bool fittedStrands;
    bool strandLight;
};
const Look Looks[] = {
    {"plain", 0, false, 0.0f, 0.0f, 0, false, false, false, false},
    {"best", 0, false, 0.4f, 0.3f, 0, true, true, true, true},
};

struct Parser {
    int argc = 0;
    const char* const* argv = nullptr;
    CommandLineResult result;
    std::string seen;            // options already given, each between spaces
    const Look* look = nullptr;  // the --look given, applied once every option is read

    bool Given(const char* name) const
    {
        return seen.find(std::string(" ") + name + " ") != std::string::npos;
    }

    void ApplyLook()
    {
        CommandLineOptions& o = result.options;
        if (!Given("--msaa"))
            o.scene.look.msaa = look->msaa;
        if (!Given("--fins") && !Given("--no-fins"))
            o.scene.look.fins = look->fins;
        if (!Given("--aa")) {
            o.scene.look.softEdges = look->softEdges;
            o.scene.look.filledSlabs = look->filledSlabs;
        }
        if (!Given("--shells"))
            o.scene.lookLayerCount = look->shells;
        if (!Given("--gravity"))
            o.scene.look.gravity = look->gravity;
        if (!Given("--wind"))
            o.scene.look.wind = look->wind;
        if (!Given("--strands"))
            o.scene.look.fittedStrands = look->fittedStrands;
        if (!Given("--strand-light") && !Given("--no-strand-light"))
            o.scene.look.strandLight = look->strandLight;
    }

    bool Fail(const std::string& message)
    {
        result.ok = false;
        result.error = std::string(ProgramName) + ": " + message;
        return false;
    }

    // A switch given on or off (--fins or --no-fins): the one given sets it, both are an error.
    bool Switch(const char* on, const char* off, bool value, bool* target)
    {
        if (Given(value ? off : on))
            return Fail(std::string(on) + " and " + off + " are both given");
        *target = value;
        return true;
    }

    bool Once(const std::string& name)
    {
        const std::string key = " " + name + " ";
        if (seen.find(key) != std::string::npos)
            return Fail(name + " is given twice");
        seen += key;
        return true;
    }

    // The option as typed in the argument: a long one up to its '=', a short one as "-c".
    std::string Typed(const char* argument, int shortCode) const
    {
        const std::string text = argument ? argument : "";
        if (text.compare(0, 2, "--") == 0)
            return text.substr(0, text.find('='));
        return std::string("-") + char(shortCode);
    }

    bool Option(int code, const std::string& value)
    {
        CommandLineOptions& o = result.options;
        const std::string name = LongName(code);
        if (!Once(name))
            return false;
        switch (code) {
        case OptionHelp: o.action = CommandLineOptions::Action::ShowHelp; return true;
        case OptionVersion: o.action = CommandLineOptions::Action::ShowVersion; return true;
        case OptionWatch: o.watch = true; return true;
        case OptionValidate: o.action = CommandLineOptions::Action::Validate; return true;
        case OptionFins: return Switch("--fins", "--no-fins", true, &o.scene.look.fins);
        case OptionNoFins: return Switch("--fins", "--no-fins", false, &o.scene.look.fins);
        case OptionAa:
            if (value != "none" && value != "soft" && value != "filled")
                return Fail("--aa: " + Quoted(value) + " is not none, soft or filled");
            o.scene.look.softEdges = value != "none";
            o.scene.look.filledSlabs = value == "filled";
            return true;
        case OptionStrandLight:
            return Switch("--strand-light", "--no-strand-light", true, &o.scene.look.strandLight);
        case OptionNoStrandLight:
            return Switch("--strand-light", "--no-strand-light", false, &o.scene.look.strandLight);
        case OptionSize: {
            const std::size_t x = value.find('x');
            long long w = 0, h = 0;
            if (x == std::string::npos ||
                !ParseWholeNumber(value.substr(0, x), MinClientSide, MaxClientSide, &w) ||
                !ParseWholeNumber(value.substr(x + 1), MinClientSide, MaxClientSide, &h))
                return Fail("--size: " + Quoted(value) +
                            " is not WIDTHxHEIGHT with each side from " +
                            std::to_string(MinClientSide) + " to " + std::to_string(MaxClientSide));
            o.size = ClientSize{int(w), int(h)};
            return true;
        }
        case OptionModel:
            if (value == "torus")
                o.scene.model = TorusModel;
            else if (value == "terrain")
                o.scene.model = TerrainModel;
            else
                return Fail("--model: " + Quoted(value) + " is neither torus nor terrain");
            return true;
        case OptionShells: {
            long long n = 0;
            if (value == "auto") {
                o.scene.look.autoShells = true;
                return true;
            }
            if (!ParseWholeNumber(value, 1, MaxShells, &n))
                return Fail("--shells: " + Quoted(value) + " is not a whole number from 1 to " +
                            std::to_string(MaxShells));
            o.scene.layerCount = unsigned(n);
            return true;
        }
        case OptionFurHeight: {
            float height = 0.0f;
            if (!ParseDecimal(value, -MaxFurHeight, MaxFurHeight, &height))
                return Fail("--fur-height: " + Quoted(value) + " is not a number from -10 to 10");
            o.scene.furHeight = height;
            return true;
        }
        case OptionFurSize: {
            float size = 0.0f;
            if (!ParseDecimal(value, -MaxFurSize, MaxFurSize, &size))
                return Fail("--fur-size: " + Quoted(value) + " is not a number from -100 to 100");
            o.scene.furSize = size;
            return true;
        }
        case OptionFrames: {
            long long n = 0;
            if (!ParseWholeNumber(value, 1, MaxFrames, &n))
                return Fail("--frames: " + Quoted(value) + " is not a whole number from 1 to " +
                            std::to_string(MaxFrames));
            o.frames = int(n);
            return true;
        }
        case OptionScreenshot:
            if (!EndsWithPng(value))
                return Fail("--screenshot: " + Quoted(value) +
                            " is not a file name ending in .png or .PNG");
            o.screenshot = value;
            return true;
        case OptionReport:
            if (value.empty())
                return Fail("--report: the file name is empty");
            o.report = value;
            return true;
        case OptionGravity:
            if (!ParseDecimal(value, 0.0, MaxGravity, &o.scene.look.gravity))
                return Fail("--gravity: " + Quoted(value) + " is not a number from 0 to 10");
            return true;
        case OptionWind:
            if (!ParseDecimal(value, 0.0, MaxWind, &o.scene.look.wind))
                return Fail("--wind: " + Quoted(value) + " is not a number from 0 to 10");
            return true;
        case OptionData:
            if (value.empty())
                return Fail("--data: the folder name is empty");
            o.dataFolder = value;
            return true;
        case OptionMsaa:
            if (value != "1" && value != "2" && value != "4" && value != "8")
                return Fail("--msaa: " + Quoted(value) + " is not 1, 2, 4 or 8");
            // One sample a pixel: no multisampling.
            o.scene.look.msaa = value == "1" ? 0 : value[0] - '0';
            return true;
        case OptionStrands:
            if (value == "shared")
                o.scene.look.fittedStrands = false;
            else if (value == "fitted")
                o.scene.look.fittedStrands = true;
            else
                return Fail("--strands: " + Quoted(value) + " is neither shared nor fitted");
            return true;
        case OptionView:
            if (value == "start")
                o.scene.view.name = StartView::Name::Start;
            else if (value == "close")
                o.scene.view.name = StartView::Name::Close;
            else if (value == "grazing")
                o.scene.view.name = StartView::Name::Grazing;
            else if (ParseViewPose(value, &o.scene.view.given))
                o.scene.view.name = StartView::Name::Given;
            else
                return Fail("--view: " + Quoted(value) +
                            " is neither start, close, grazing nor X,Y,Z,YAW,PITCH (positions "
                            "from -1000 to 1000, yaw from -360 to 360, pitch from -90 to 90)");
            return true;
        case OptionLook:
            for (const Look& l : Looks)
                if (value == l.name)
                    look = &l;
            if (!look)
                return Fail("--look: " + Quoted(value) + " is neither plain nor best");
            return true;
        default: return Fail("unknown option " + Quoted(name));
        }
    }

    CommandLineResult Run()
    {
        result.ok = true;
        // getopt_long keeps its place in globals: 0 starts a new scan from argv[1] (glibc).
        optind = 0;
        opterr = 0;
        char* const* args = const_cast<char* const*>(argv);  // not reordered: see ShortOptions
        for (;;) {
            const int at = optind == 0 ? 1 : optind;  // the argument getopt_long reads next
            int index = -1;
            const int code = getopt_long(argc, args, ShortOptions, LongOptions, &index);
            if (code == -1) {
                // The first argument that is not an option, or "--", which getopt_long takes
                // as the end of the options: neither has a meaning here.
                if (at < argc && argv[at] && std::strcmp(argv[at], "--") == 0)
                    Fail("unexpected argument '--'");
                else if (optind < argc)
                    Fail("unexpected argument " + Quoted(argv[optind] ? argv[optind] : ""));
                break;
            }
            const char* argument = at < argc ? argv[at] : nullptr;
            if (code == '?') {
                // An unknown or ambiguous option, or a value given to an option without one.
                const std::string typed = Typed(argument, optopt);
                const std::string known = optopt ? LongName(optopt) : std::string();
                if (!known.empty() && typed == known && argument && std::strchr(argument, '='))
                    Fail(known + " takes no value");
                else
                    Fail("unknown option " + Quoted(typed));
                break;
            }
            if (code == ':') {
                Fail(LongName(optopt) + " needs a value");
                break;
            }
            // getopt_long also takes a unique beginning of a long name; only whole names count.
            if (index >= 0 && Typed(argument, code) != LongName(code)) {
                Fail("unknown option " + Quoted(Typed(argument, code)));
                break;
            }
            if (!Option(code, optarg ? optarg : ""))
                break;
            if (result.options.action == CommandLineOptions::Action::ShowHelp ||
                result.options.action == CommandLineOptions::Action::ShowVersion)
                return result;  // --help and --version end the parse where they stand
        }
        // The self-check draws its cases with their own options, from the folder it finds or
        // the one named.
        if (result.ok && result.options.action == CommandLineOptions::Action::Validate) {
            std::string others = seen;
            for (const char* allowed : {" --validate ", " --data "}) {
                const std::size_t at = others.find(allowed);
                if (at != std::string::npos)
                    others.erase(at, std::strlen(allowed));
            }
            if (!others.empty())
                Fail("--validate takes no other option but --data");
        }
        if (result.ok && look)
            ApplyLook();
        if (result.ok && !result.options.screenshot.empty() && result.options.frames == 0)
            Fail("--screenshot needs --frames");
        if (result.ok && !result.options.report.empty() && result.options.frames == 0)
            Fail("--report needs --frames");
        for (int i = 1; result.ok && i < argc; ++i)
            result.options.arguments.push_back(argv[i] ? argv[i] : "");
        return result;
    }
};

// Writes the text and flushes it, so that a full disk, a closed standard output or one into a
// pipe without a reader is seen here; says so in one line on standard error.
bool PrintToStandardOutput(const std::string& text, const char* what)
{
    std::string error;
    const bool ok = PlatformWriteStandardOutput(text, &error);
    if (!ok)
        std::fprintf(stderr, "%s: cannot write %s to standard output: %s\n", ProgramName, what,
                     error.c_str());
    return ok;
}

}  // namespace

CommandLineResult ParseCommandLine(int argc, const char* const* argv)
{
    Parser parser;
    parser.argc = argc;
    parser.argv = argv;
    return parser.Run();
}

// The text is app/Usage.txt, compiled in by the build; a new option gets its line there, and
// the manual page lists it from there too.
std::string UsageText() { return UsageTextSource; }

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
        *exitCode = PrintToStandardOutput(UsageText(), "the usage text") ? 0 : 1;
        return false;
    }
    if (parsed.options.action == CommandLineOptions::Action::ShowVersion) {
        *exitCode = PrintToStandardOutput(VersionText(), "the version") ? 0 : 1;
        return false;
    }
    // A folder that cannot be read from would leave every data file missing: refused with the
    // other bad values, before any window.
    if (!parsed.options.dataFolder.empty()) {
        const std::string problem = DataFolderProblem(parsed.options.dataFolder);
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: --data: %s is not a readable folder: %s\n", ProgramName,
                         Quoted(parsed.options.dataFolder).c_str(), problem.c_str());
            *exitCode = 2;
            return false;
        }
    }
    *options = parsed.options;
    *exitCode = 0;
    return true;
}
