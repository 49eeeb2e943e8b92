// The command-line parser: every option with good values, bad values of every kind (each
// naming the option in its one-line error), and the help and version paths.
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/CommandLine.h"
#include "tests/support/TestFiles.h"

namespace {

// The program name, the arguments and the terminating null, as main receives them.
std::vector<const char*> Argv(const std::vector<const char*>& args)
{
    // The count passed to the parser is this vector's size less one, because the null at the end
    // is in the array but not counted. For {"--help"} the vector holds three entries and the
    // parser is told two, the program name among them.
    std::vector<const char*> argv{"furdemo"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(nullptr);
    return argv;
}

// Goes through Argv, so the parser sees the same layout as in the tests that build their array
// themselves. The pointer array ends with this call; a test looks at nothing but the returned
// result afterwards.
CommandLineResult Parse(std::initializer_list<const char*> args)
{
    const std::vector<const char*> argv = Argv(args);
    return ParseCommandLine(int(argv.size()) - 1, argv.data());
}

// An option that was not given has to stay distinguishable from one given with a zero. The checks
// on size, model, layer count, height and fur size therefore ask whether a value is present, not
// what it is.
TEST(CommandLine, NoArgumentsChangeNothing)
{
    const CommandLineResult r = Parse({});
    ASSERT_TRUE(r.ok) << r.error;
    const CommandLineOptions& o = r.options;
    EXPECT_EQ(o.action, CommandLineOptions::Action::Run);
    EXPECT_FALSE(o.size);
    EXPECT_FALSE(o.scene.model);
    EXPECT_FALSE(o.scene.layerCount);
    EXPECT_FALSE(o.scene.furHeight);
    EXPECT_FALSE(o.scene.furSize);
    // Zero can stand for "no --frames" because the parser refuses --frames 0, so a user cannot ask
    // for it.
    EXPECT_EQ(o.frames, 0);
    EXPECT_TRUE(o.screenshot.empty());
    EXPECT_FALSE(o.watch);
    EXPECT_FALSE(o.scene.look.fins);
    EXPECT_EQ(o.scene.look.gravity, 0.0f);
    EXPECT_EQ(o.scene.look.wind, 0.0f);
    EXPECT_EQ(o.scene.look.msaa, 0) << "no multisampling unless asked for";
}

// Gives each value as an argument of its own. "-1.5e1" shows that the argument after an option is
// taken as its value even when it begins with a dash, and the two names with a space show that a
// value is not split.
TEST(CommandLine, EveryOptionWithItsValue)
{
    const CommandLineResult r = Parse({"--size",
                                       "640x360",
                                       "--model",
                                       "torus",
                                       "--shells",
                                       "12",
                                       "--fur-height",
                                       "0.25",
                                       "--fur-size",
                                       "-1.5e1",
                                       "--frames",
                                       "3",
                                       "--screenshot",
                                       "out dir/shot.png",
                                       "--watch",
                                       "--data",
                                       "my data",
                                       "--msaa",
                                       "8",
                                       "--fins",
                                       "--gravity",
                                       "0.5",
                                       "--wind",
                                       "2"});
    ASSERT_TRUE(r.ok) << r.error;
    const CommandLineOptions& o = r.options;
    ASSERT_TRUE(o.size);
    EXPECT_EQ(o.size->width, 640);
    EXPECT_EQ(o.size->height, 360);
    // Torus is model 0 and terrain is model 1. The comparison with 0 also proves that the model
    // was set, since an empty value is not equal to 0.
    EXPECT_EQ(o.scene.model, 0);
    EXPECT_EQ(o.scene.layerCount, 12u);
    EXPECT_EQ(o.scene.furHeight, 0.25f);
    // -1.5e1 is -15, which a float holds exactly, as it does the other fractions used here (0.25
    // and 0.5); that is why the comparisons need no tolerance.
    EXPECT_EQ(o.scene.furSize, -15.0f);
    EXPECT_EQ(o.frames, 3);
    EXPECT_EQ(o.screenshot, "out dir/shot.png") << "the path is kept byte for byte";
    EXPECT_TRUE(o.watch);
    EXPECT_EQ(o.dataFolder, "my data");
    EXPECT_TRUE(o.scene.look.fins);
    EXPECT_EQ(o.scene.look.gravity, 0.5f);
    EXPECT_EQ(o.scene.look.wind, 2.0f);
    EXPECT_EQ(o.scene.look.msaa, 8);
}

// Besides the form with '=', this pins the ends of the ranges as still allowed: 1 and 8192 for a
// side of the window, 1000 shells, 1000000 frames, -10 for the height, 100 for the size, 10 for
// gravity and 0 for wind. BadValuesNameTheOption holds values just past several of these ends,
// such as 8193, 1001 and 1000001. When a limit changes, both tests have to change with it.
TEST(CommandLine, ValuesAfterAnEqualsSign)
{
    const CommandLineResult r = Parse({"--size=1x8192", "--model=terrain", "--shells=1000",
                                       "--frames=1000000", "--fur-height=-10", "--fur-size=100",
                                       "--screenshot=a=b.PNG", "--gravity=10", "--wind=0"});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(r.options.size);
    EXPECT_EQ(r.options.size->width, 1);
    EXPECT_EQ(r.options.size->height, 8192);
    EXPECT_EQ(r.options.scene.model, 1);
    EXPECT_EQ(r.options.scene.layerCount, 1000u);
    EXPECT_EQ(r.options.frames, 1000000);
    EXPECT_EQ(r.options.scene.furHeight, -10.0f);
    EXPECT_EQ(r.options.scene.furSize, 100.0f);
    EXPECT_EQ(r.options.screenshot, "a=b.PNG") << "only the first '=' separates the value";
    EXPECT_EQ(r.options.scene.look.gravity, 10.0f);
    EXPECT_EQ(r.options.scene.look.wind, 0.0f);
}

// The accepted spellings of a decimal: no digit before or after the point, a leading plus, either
// case of the exponent letter. A number too small for a float, 1e-400, is taken as 0, whereas one
// too large, 1e400, is refused in BadValuesNameTheOption.
TEST(CommandLine, DecimalForms)
{
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {{"0", 0.0f},      {"1", 1.0f},    {".5", 0.5f},
                          {"5.", 5.0f},     {"+2.5", 2.5f}, {"-0.125", -0.125f},
                          {"1e-3", 0.001f}, {"2E+0", 2.0f}, {"1e-400", 0.0f}};
    for (const Case& c : cases) {
        const CommandLineResult r = Parse({"--fur-height", c.text});
        ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
        // Stops the test before the next line reads through a value that is not there.
        ASSERT_TRUE(r.options.scene.furHeight) << c.text;
        // Compares within a few units in the last place, since a value such as 0.001 has no exact
        // binary form.
        EXPECT_FLOAT_EQ(*r.options.scene.furHeight, c.value) << c.text;
    }
}

// For each bad command line the parse has to fail with an error that starts with the program's
// name, contains the expected fragment and has no line feed. The fragment includes the offending
// text where there is one, so an error about the wrong argument does not pass.
TEST(CommandLine, BadValuesNameTheOption)
{
    struct Case {
        std::vector<const char*> args;
        const char* named;  // what the error line must mention
    };
    // Some rows guard a particular shortcut. 4294967297 is 2^32 + 1 and would pass as 1 shell if
    // it were cut to 32 bits. "04" is refused although its number is 4, so the sample count is
    // matched by its spelling. "-size" is read as a group of short options and fails at its first
    // letter, s. The row with \x1b expects the escape byte spelled out as \x1B, so that a value
    // echoed in the error cannot steer the terminal. Contradicting pairs are refused even with
    // --look between them.
    const Case cases[] = {
        {{"--bogus"}, "'--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"-size", "640x360"}, "unknown option '-s'"},
        {{"--si", "640x360"}, "unknown option '--si'"},  // no abbreviations
        {{"--fur", "1"}, "unknown option '--fur'"},
        {{"-", "--help"}, "unexpected argument '-'"},
        {{"torus"}, "'torus'"},
        {{"--"}, "'--'"},
        {{""}, "''"},
        {{"--size"}, "--size needs a value"},
        {{"--size", "640"}, "--size: '640'"},
        {{"--size", "640x"}, "--size: '640x'"},
        {{"--size", "x360"}, "--size: 'x360'"},
        {{"--size", "640X360"}, "--size: '640X360'"},
        {{"--size", "0x360"}, "--size: '0x360'"},
        {{"--size", "8193x360"}, "--size: '8193x360'"},
        {{"--size", "640x360x2"}, "--size: '640x360x2'"},
        {{"--size", "+640x360"}, "--size: '+640x360'"},
        {{"--size", "640x 360"}, "--size: '640x 360'"},
        {{"--size", "99999999999999999999x1"}, "--size: '99999999999999999999x1'"},
        {{"--size="}, "--size: ''"},
        {{"--model", "cube"}, "--model: 'cube'"},
        {{"--model", "Torus"}, "--model: 'Torus'"},
        {{"--model"}, "--model needs a value"},
        {{"--shells", "0"}, "--shells: '0'"},
        {{"--shells", "1001"}, "--shells: '1001'"},
        {{"--shells", "-3"}, "--shells: '-3'"},
        {{"--shells", "12abc"}, "--shells: '12abc'"},
        {{"--shells", "4294967297"}, "--shells: '4294967297'"},
        {{"--shells", " 5"}, "--shells: ' 5'"},
        {{"--shells", "0x10"}, "--shells: '0x10'"},
        {{"--fur-height", "nan"}, "--fur-height: 'nan'"},
        {{"--fur-height", "inf"}, "--fur-height: 'inf'"},
        {{"--fur-height", "0x1p3"}, "--fur-height: '0x1p3'"},
        {{"--fur-height", "1e400"}, "--fur-height: '1e400'"},
        {{"--fur-height", "10.5"}, "--fur-height: '10.5'"},
        {{"--fur-height", "0.5m"}, "--fur-height: '0.5m'"},
        {{"--fur-height", "1e"}, "--fur-height: '1e'"},
        {{"--fur-height", "."}, "--fur-height: '.'"},
        {{"--fur-height", "-"}, "--fur-height: '-'"},
        {{"--fur-height", "0,5"}, "--fur-height: '0,5'"},
        {{"--fur-size", "-100.01"}, "--fur-size: '-100.01'"},
        {{"--fur-size", ""}, "--fur-size: ''"},
        {{"--frames", "0"}, "--frames: '0'"},
        {{"--msaa", "0"}, "--msaa: '0' is not 1, 2, 4 or 8"},
        {{"--msaa", "16"}, "--msaa: '16'"},
        {{"--msaa", "04"}, "--msaa: '04'"},
        {{"--msaa"}, "--msaa needs a value"},
        {{"--frames", "1000001"}, "--frames: '1000001'"},
        {{"--frames", "3.0"}, "--frames: '3.0'"},
        {{"--screenshot", "shot.jpg", "--frames", "3"}, "--screenshot: 'shot.jpg'"},
        {{"--screenshot", ".png", "--frames", "3"}, "--screenshot: '.png'"},
        {{"--screenshot", "shot.png"}, "--screenshot needs --frames"},
        {{"--watch=yes"}, "--watch takes no value"},
        {{"--data"}, "--data needs a value"},
        {{"--data="}, "--data: the folder name is empty"},
        {{"--help=1"}, "--help takes no value"},
        {{"--shells", "3", "--shells", "4"}, "--shells is given twice"},
        {{"--watch", "--watch"}, "--watch is given twice"},
        {{"--fins=1"}, "--fins takes no value"},
        {{"--fins", "--fins"}, "--fins is given twice"},
        {{"--fins", "--no-fins"}, "--fins and --no-fins are both given"},
        {{"--no-fins", "--look", "best", "--fins"}, "--fins and --no-fins are both given"},
        {{"--no-fins=1"}, "--no-fins takes no value"},
        {{"--strand-light", "--no-strand-light"},
         "--strand-light and --no-strand-light are both given"},
        {{"--no-strand-light", "--look", "best", "--strand-light"},
         "--strand-light and --no-strand-light are both given"},
        {{"--no-strand-light=1"}, "--no-strand-light takes no value"},
        {{"--no-strand-light", "--no-strand-light"}, "--no-strand-light is given twice"},
        {{"--aa"}, "--aa needs a value"},
        {{"--aa", "msaa"}, "--aa: 'msaa' is not none, soft or filled"},
        {{"--aa", "Soft"}, "--aa: 'Soft'"},
        {{"--aa", "soft", "--aa", "none"}, "--aa is given twice"},
        {{"--gravity"}, "--gravity needs a value"},
        {{"--gravity", "-0.1"}, "--gravity: '-0.1'"},
        {{"--gravity", "10.01"}, "--gravity: '10.01'"},
        {{"--gravity", "nan"}, "--gravity: 'nan'"},
        {{"--wind", "-1"}, "--wind: '-1'"},
        {{"--wind", "11"}, "--wind: '11'"},
        {{"--wind", "1m/s"}, "--wind: '1m/s'"},
        {{"--wind", "1", "--wind", "2"}, "--wind is given twice"},
        {{"--model", "\x1b[2Jtorus"}, "'\\x1B[2Jtorus'"},
        {{"--look"}, "--look needs a value"},
        {{"--look", "ugly"}, "--look: 'ugly' is neither plain nor best"},
        {{"--look", "Best"}, "--look: 'Best'"},
        {{"--look", "best", "--look", "plain"}, "--look is given twice"},
        {{"--look", "best", "--wind", "11"}, "--wind: '11'"},
        {{"--strands"}, "--strands needs a value"},
        {{"--strands", "fur"}, "--strands: 'fur' is neither shared nor fitted"},
        {{"--strands", "fitted", "--strands", "fitted"}, "--strands is given twice"},
        {{"--view"}, "--view needs a value"},
        {{"--view", "near"}, "--view: 'near' is neither start, close, grazing nor X,Y,Z,YAW,PITCH"},
        {{"--view", "Close"}, "--view: 'Close'"},
        {{"--view", "1,2,3,4"}, "--view: '1,2,3,4'"},
        {{"--view", "1,2,3,4,5,6"}, "--view: '1,2,3,4,5,6'"},
        {{"--view", "1,2,3,4,"}, "--view: '1,2,3,4,'"},
        {{"--view", ",1,2,3,4"}, "--view: ',1,2,3,4'"},
        {{"--view", "1,2,3,4,5 "}, "--view: '1,2,3,4,5 '"},
        {{"--view", "1, 2,3,4,5"}, "--view: '1, 2,3,4,5'"},
        {{"--view", "1;2;3;4;5"}, "--view: '1;2;3;4;5'"},
        {{"--view", "nan,0,0,0,0"}, "--view: 'nan,0,0,0,0'"},
        {{"--view", "0,0,1000.5,0,0"}, "--view: '0,0,1000.5,0,0'"},
        {{"--view", "0,-1e4,0,0,0"}, "--view: '0,-1e4,0,0,0'"},
        {{"--view", "0,0,0,361,0"}, "--view: '0,0,0,361,0'"},
        {{"--view", "0,0,0,0,90.5"}, "--view: '0,0,0,0,90.5'"},
        {{"--view", "0,0,0,0,-91"}, "--view: '0,0,0,0,-91'"},
        {{"--view", "close", "--view", "start"}, "--view is given twice"},
    };
    for (const Case& c : cases) {
        const std::vector<const char*> argv = Argv(c.args);
        const CommandLineResult r = ParseCommandLine(int(argv.size()) - 1, argv.data());
        // Taking element 0 of an empty vector is undefined, hence the guard for a row without
        // arguments.
        const std::string first = c.args.empty() ? "" : c.args[0];
        EXPECT_FALSE(r.ok) << "accepted: " << first;
        // Searching backwards from position 0 can match nowhere but at the start, so a result of 0
        // means the error begins with this prefix.
        EXPECT_EQ(r.error.rfind("furdemo: ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.named), std::string::npos)
            << "error '" << r.error << "' should name " << c.named;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line: " << r.error;
    }
}

// --view: a named pose, or five numbers for the eye and its turns, each at the ends of its range.
TEST(CommandLine, ViewNamesAPoseOrGivesItInNumbers)
{
    using Name = StartView::Name;
    EXPECT_EQ(Parse({}).options.scene.view.name, Name::Start) << "without --view: start";
    // The numeric rows put the eye at -1000 and 1000, the yaw at -360 and 360 and the pitch at -90
    // and 90, the last values allowed; the table of bad values has 1000.5, 361, 90.5 and -91. The
    // first numeric row mixes notations: 2e1 has to arrive as 20.
    const struct {
        const char* value;
        Name name;
        ViewPose pose;
    } cases[] = {
        {"start", Name::Start, {}},
        {"close", Name::Close, {}},
        {"grazing", Name::Grazing, {}},
        {"1.5,-4,2e1,-30,45", Name::Given, {1.5f, -4.0f, 20.0f, -30.0f, 45.0f}},
        {"-1000,1000,0,360,-90", Name::Given, {-1000.0f, 1000.0f, 0.0f, 360.0f, -90.0f}},
        {"0,0,-1000,-360,90", Name::Given, {0.0f, 0.0f, -1000.0f, -360.0f, 90.0f}},
    };
    for (const auto& c : cases) {
        const CommandLineResult r = Parse({"--view", c.value});
        ASSERT_TRUE(r.ok) << c.value << ": " << r.error;
        const StartView& v = r.options.scene.view;
        EXPECT_EQ(v.name, c.name) << c.value;
        // For a named pose just the name is checked. The five numbers carry meaning here for a
        // pose given in numbers.
        if (c.name != Name::Given)
            continue;
        EXPECT_EQ(v.given.x, c.pose.x) << c.value;
        EXPECT_EQ(v.given.y, c.pose.y) << c.value;
        EXPECT_EQ(v.given.z, c.pose.z) << c.value;
        EXPECT_EQ(v.given.yaw, c.pose.yaw) << c.value;
        EXPECT_EQ(v.given.pitch, c.pose.pitch) << c.value;
    }
    EXPECT_EQ(Parse({"--view=close", "--model", "torus"}).options.scene.view.name, Name::Close);
}

// The option --shells takes either a count or the word auto, and the two end in different fields:
// a count fills layerCount and leaves autoShells off, auto does the reverse.
TEST(CommandLine, ShellsAutoFollowsTheScreen)
{
    EXPECT_FALSE(Parse({}).options.scene.look.autoShells);
    EXPECT_FALSE(Parse({"--shells", "12"}).options.scene.look.autoShells);
    const CommandLineResult r = Parse({"--shells", "auto"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.scene.look.autoShells);
    EXPECT_FALSE(r.options.scene.layerCount) << "no fixed start count beside it";
    // The word is matched with its case, as the names of models, looks and views are.
    EXPECT_FALSE(Parse({"--shells", "Auto"}).ok);
    // Auto followed by a number counts as the same option given twice; the later one does not
    // replace the earlier.
    EXPECT_FALSE(Parse({"--shells", "auto", "--shells", "3"}).ok);
}

// The flag has three states for the parser: switched on, switched off, and not mentioned. The last
// one leaves the decision to --look, which is why an explicit --no-strand-light has to be told
// apart from silence although both read as false without a look.
TEST(CommandLine, StrandLightIsAFlag)
{
    EXPECT_FALSE(Parse({}).options.scene.look.strandLight);
    EXPECT_TRUE(Parse({"--strand-light"}).options.scene.look.strandLight);
    EXPECT_FALSE(Parse({"--strand-light=1"}).ok);
    EXPECT_FALSE(Parse({"--strand-light", "--strand-light"}).ok);
    // --no-strand-light switches it off, also under --look, before or after it.
    EXPECT_FALSE(Parse({"--no-strand-light"}).options.scene.look.strandLight);
    // Both orders must give the same result, so the look cannot simply be applied where it stands
    // on the command line. The braced list lives until the loop ends, which keeps the reference to
    // each result valid.
    for (const CommandLineResult& r : {Parse({"--look", "best", "--no-strand-light"}),
                                       Parse({"--no-strand-light", "--look", "best"})}) {
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_FALSE(r.options.scene.look.strandLight);
        EXPECT_TRUE(r.options.scene.look.softEdges) << "the look's other parts stay";
        EXPECT_TRUE(r.options.scene.look.fittedStrands);
    }
    // The plain look leaves the strand light off by itself, but it does not take back a flag that
    // was given.
    EXPECT_TRUE(Parse({"--strand-light", "--look", "plain"}).options.scene.look.strandLight);
}

// Shared strands are the default and --look best changes that to fitted, so "shared" given beside
// the look has to survive it, even though it names the default value.
TEST(CommandLine, StrandsSharedOrFitted)
{
    const CommandLineResult best = Parse({"--look", "best"});
    EXPECT_TRUE(best.options.scene.look.fittedStrands) << "--look best has the fitted strands";
    EXPECT_TRUE(best.options.scene.look.strandLight) << "and the strand light";
    EXPECT_FALSE(Parse({"--strands", "shared", "--look", "best"}).options.scene.look.fittedStrands)
        << "given beside the look, --strands keeps its own value";
    EXPECT_FALSE(Parse({"--look", "plain"}).options.scene.look.strandLight);
    EXPECT_FALSE(Parse({}).options.scene.look.fittedStrands);
    EXPECT_FALSE(Parse({"--strands", "shared"}).options.scene.look.fittedStrands);
    EXPECT_TRUE(Parse({"--strands", "fitted"}).options.scene.look.fittedStrands);
    EXPECT_TRUE(Parse({"--strands=fitted", "--fins"}).options.scene.look.fittedStrands);
}

// --look fills the options it covers that are not given themselves, before or after it.
TEST(CommandLine, LookGivesTheOptionsNotGivenBesideIt)
{
    struct Case {
        std::vector<const char*> args;
        int msaa;
        bool fins;
        float gravity;
        float wind;
        // The two defaults let a row that stops after the wind expect neither soft edges nor
        // filled slabs.
        bool soft = false;
        bool filled = false;
    };
    // In the fourth row --msaa gives 2 and --gravity gives 0, and only the wind of 0.3 comes from
    // the look: a given 0 counts as given and is not filled with 0.4. The modes of --aa map to two
    // flags: filled sets both, soft sets soft edges alone, none clears both. One sample means no
    // multisampling, so --msaa 1 is stored as 0, the same as when the option is absent.
    const Case cases[] = {
        {{"--look", "best"}, 0, false, 0.4f, 0.3f, true, true},
        {{"--look=best"}, 0, false, 0.4f, 0.3f, true, true},
        {{"--look", "plain"}, 0, false, 0.0f, 0.0f},
        {{"--look", "best", "--msaa", "2", "--gravity", "0"}, 2, false, 0.0f, 0.3f, true, true},
        {{"--wind", "0", "--msaa", "8", "--look", "best"}, 8, false, 0.4f, 0.0f, true, true},
        {{"--gravity", "2", "--look", "best", "--wind", "1.5"}, 0, false, 2.0f, 1.5f, true, true},
        {{"--look", "best", "--fins"}, 0, true, 0.4f, 0.3f, true, true},
        {{"--look", "best", "--aa", "soft"}, 0, false, 0.4f, 0.3f, true, false},
        {{"--aa", "filled"}, 0, false, 0.0f, 0.0f, true, true},
        {{"--look", "plain", "--fins", "--wind", "2"}, 0, true, 0.0f, 2.0f},
        {{"--msaa", "4", "--look", "plain"}, 4, false, 0.0f, 0.0f},
        // Each part of a look switched off beside it.
        {{"--look", "best", "--msaa", "1", "--no-fins", "--aa", "none"}, 0, false, 0.4f, 0.3f},
        {{"--aa", "soft", "--look", "plain"}, 0, false, 0.0f, 0.0f, true},
        {{"--aa", "soft"}, 0, false, 0.0f, 0.0f, true},
        {{"--msaa", "1"}, 0, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const std::vector<const char*> argv = Argv(c.args);
        const CommandLineResult r = ParseCommandLine(int(argv.size()) - 1, argv.data());
        // The arguments joined into one text, so that a failure tells which row it came from.
        std::string line;
        for (const char* a : c.args)
            line += std::string(a) + " ";
        ASSERT_TRUE(r.ok) << line << ": " << r.error;
        EXPECT_EQ(r.options.scene.look.msaa, c.msaa) << line;
        EXPECT_EQ(r.options.scene.look.fins, c.fins) << line;
        // An exact comparison: for gravity and wind the parser and the look have to arrive at the
        // very float that the literal in the table gives, 0.4f for instance.
        EXPECT_EQ(r.options.scene.look.gravity, c.gravity) << line;
        EXPECT_EQ(r.options.scene.look.wind, c.wind) << line;
        EXPECT_EQ(r.options.scene.look.softEdges, c.soft) << line;
        EXPECT_EQ(r.options.scene.look.filledSlabs, c.filled) << line;
    }
    // The shell count of both models, unless --shells is given; nothing else changes: the
    // model, its other start values and the run stay as without --look.
    const CommandLineResult best = Parse({"--look", "best"});
    // Zero means that the look sets no shell count of its own. It is a field apart from
    // layerCount, which holds what --shells gave.
    EXPECT_EQ(best.options.scene.lookLayerCount, 0u) << "best keeps the models' own counts";
    EXPECT_EQ(Parse({"--look", "plain"}).options.scene.lookLayerCount, 0u);
    // Each operand asks whether a value is present, so even model 0, the torus, would be noticed
    // here if the look had set it.
    EXPECT_FALSE(best.options.scene.model || best.options.scene.layerCount ||
                 best.options.scene.furHeight || best.options.scene.furSize || best.options.size);
    EXPECT_EQ(best.options.frames, 0);
    // The usage states the values that best gives.
    EXPECT_NE(UsageText().find("best: --aa filled --gravity 0.4 --wind 0.3 --strands fitted\n"
                               "                     --strand-light at once"),
              std::string::npos);
}

// An error echoes the refused value, so a very long one has to be shortened to keep the line
// readable. With 5000 digits the whole message must stay under 200 characters and show the cut by
// three dots.
TEST(CommandLine, LongValuesAreCutInTheMessage)
{
    const std::string longValue(5000, '7');
    const CommandLineResult r = Parse({"--frames", longValue.c_str()});
    EXPECT_FALSE(r.ok);
    EXPECT_LT(r.error.size(), 200u) << r.error;
    EXPECT_NE(r.error.find("..."), std::string::npos);
}

// The arguments are taken from left to right, and the first help or version option ends the parse
// at once. What follows it is not looked at, so --bogus after --help does no harm, while --bogus
// before it has already failed.
TEST(CommandLine, HelpAndVersionEndTheParse)
{
    const CommandLineResult help = Parse({"--model", "torus", "--help", "--bogus"});
    ASSERT_TRUE(help.ok) << help.error;
    EXPECT_EQ(help.options.action, CommandLineOptions::Action::ShowHelp);
    // The first of the two wins: the version is shown and --help is not reached.
    const CommandLineResult version = Parse({"--version", "--help"});
    ASSERT_TRUE(version.ok);
    EXPECT_EQ(version.options.action, CommandLineOptions::Action::ShowVersion);
    const CommandLineResult badFirst = Parse({"--bogus", "--help"});
    EXPECT_FALSE(badFirst.ok) << "an error before --help is still an error";
    // The short forms, alone and together.
    struct Case {
        // In "-Vh" the letters are taken one by one, and V ends the parse before h is seen. In the
        // last row --watch is accepted, -h ends the parse and --bogus stays unread.
        std::vector<const char*> args;
        CommandLineOptions::Action action;
    } cases[] = {
        {{"-h"}, CommandLineOptions::Action::ShowHelp},
        {{"-V"}, CommandLineOptions::Action::ShowVersion},
        {{"-Vh"}, CommandLineOptions::Action::ShowVersion},
        {{"--watch", "-h", "--bogus"}, CommandLineOptions::Action::ShowHelp},
    };
    for (const Case& c : cases) {
        const std::vector<const char*> argv = Argv(c.args);
        const CommandLineResult r = ParseCommandLine(int(argv.size()) - 1, argv.data());
        ASSERT_TRUE(r.ok) << c.args[0] << ": " << r.error;
        EXPECT_EQ(r.options.action, c.action) << c.args[0];
    }
}

TEST(CommandLine, UsageNamesEveryOption)
{
    const std::string usage = UsageText();
    // A plain search for substrings. "--strand-light" with its two dashes does not occur inside
    // "--no-strand-light", so the two entries are checked independently of each other.
    for (const char* option :
         {"--size WxH",     "--model",           "torus",       "terrain",
          "--shells",       "--fur-height",      "--fur-size",  "--frames",
          "--screenshot",   "--watch",           "--msaa",      "--no-fins",
          "--aa MODE",      "--look NAME",       "--view NAME", "--strands NAME",
          "--strand-light", "--no-strand-light", "--data DIR",  "-h, --help",
          "-V, --version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_EQ(usage.back(), '\n');
    // The literals and the macro are joined by the compiler, so FUR_PROJECT_VERSION has to expand
    // to a quoted string.
    EXPECT_EQ(VersionText(), "furdemo " FUR_PROJECT_VERSION "\n") << "the version of project()";
}

// The usage text's own examples of numbers are taken, and the file names it describes are
// exactly those taken: what --help says is what the parser does.
TEST(CommandLine, UsageSaysWhatIsTaken)
{
    // The examples are cut out of the help text itself, so that rewording the help cannot leave it
    // showing a number the parser refuses. The test relies on the words before the parenthesis and
    // on commas between the examples; whoever changes that sentence has to keep both or adapt the
    // search.
    const std::string usage = UsageText();
    const std::string lead = "exponent (";
    const std::size_t from = usage.find(lead);
    ASSERT_NE(from, std::string::npos) << "the usage text shows examples of numbers";
    const std::size_t to = usage.find(')', from);
    ASSERT_NE(to, std::string::npos);
    // The text between the parentheses starts lead.size() characters after `from`. With `from` at
    // 100 and the closing parenthesis at 130, the 10 characters of the lead leave 20, starting at
    // 110. The comma added at the end lets the last example be cut off like the others.
    std::string examples = usage.substr(from + lead.size(), to - from - lead.size()) + ",";
    int seen = 0;
    // There is no step expression: the erase in the body removes one example with its comma on
    // each pass, so the loop ends when no comma is left.
    for (std::size_t comma; (comma = examples.find(',')) != std::string::npos;) {
        std::string example = examples.substr(0, comma);
        examples.erase(0, comma + 1);
        // Drops the blanks after the previous comma. Were there nothing but blanks, the search
        // would find no position and the erase would empty the example.
        example.erase(0, example.find_first_not_of(' '));
        // The height is used as the probe because it takes a signed decimal. Its range ends at -10
        // and 10, so an example in the help beyond that would fail here even if it were well
        // formed.
        const CommandLineResult r = Parse({"--fur-height", example.c_str()});
        EXPECT_TRUE(r.ok) << "the usage shows '" << example << "': " << r.error;
        ++seen;
    }
    EXPECT_GE(seen, 4) << "examples of a sign, a fraction alone, a point alone and an exponent";

    EXPECT_NE(usage.find("--screenshot FILE.png"), std::string::npos);
    EXPECT_NE(usage.find("must end in .png or .PNG"), std::string::npos);
    struct Case {
        const char* name;
        bool taken;
    };
    // The ending must be wholly lower or wholly upper case, it must be the last thing in the name,
    // and something has to stand before it: ".png" alone is refused.
    const Case names[] = {{"a.png", true},   {"a.PNG", true}, {"dir/a.png", true}, {"a.Png", false},
                          {"a.pngx", false}, {".png", false}, {"a", false}};
    // A screenshot without --frames is an error of its own. Giving --frames here leaves the file
    // name as the one thing that decides.
    for (const Case& c : names)
        EXPECT_EQ(Parse({"--frames", "1", "--screenshot", c.name}).ok, c.taken) << c.name;
    EXPECT_FALSE(Parse({"--shells", "+3"}).ok) << "counts are digits only";
}

// Validation is a separate action that does not draw the scene with chosen options, so any option
// that would shape a run is refused beside it, whichever of the two comes first. The data folder
// is the exception.
TEST(CommandLine, ValidateTakesOnlyTheDataFolder)
{
    struct Case {
        std::vector<const char*> args;
        bool ok;
    };
    const Case cases[] = {
        {{"--validate"}, true},
        {{"--validate", "--data", "dir"}, true},
        {{"--data=dir", "--validate"}, true},
        {{"--validate", "--frames", "3"}, false},
        {{"--model", "torus", "--validate"}, false},
        {{"--validate", "--validate"}, false},
    };
    for (const Case& c : cases) {
        const std::vector<const char*> argv = Argv(c.args);
        const CommandLineResult r = ParseCommandLine(int(argv.size()) - 1, argv.data());
        EXPECT_EQ(r.ok, c.ok) << c.args[0] << " " << c.args.size() << ": " << r.error;
        // The action is checked on success alone; a refused command line has no action worth
        // comparing.
        if (c.ok) {
            EXPECT_EQ(r.options.action, CommandLineOptions::Action::Validate);
        }
    }
    // The folder has to reach the options as well, since the table above checks no more than that
    // the combination is accepted.
    const std::vector<const char*> argv = Argv({"--validate", "--data", "dir"});
    EXPECT_EQ(ParseCommandLine(int(argv.size()) - 1, argv.data()).options.dataFolder, "dir");
    const std::vector<const char*> bad = Argv({"--validate", "--fins"});
    EXPECT_EQ(ParseCommandLine(int(bad.size()) - 1, bad.data()).error,
              "furdemo: --validate takes no other option but --data");
}

// Covers the step around the parser that prints and picks the exit code. It returns true when the
// demo should go on and run; otherwise the caller ends with the exit code: 0 after help or
// version, 2 after a bad command line.
TEST(CommandLine, HandleSetsTheExitCode)
{
    struct Case {
        std::vector<const char*> args;
        bool run;
        int exitCode;
    };
    const Case cases[] = {{{}, true, 0},
                          {{"--frames", "2"}, true, 0},
                          {{"--help"}, false, 0},
                          {{"--version"}, false, 0},
                          {{"--shells", "x"}, false, 2}};
    for (const Case& c : cases) {
        const std::vector<const char*> argv = Argv(c.args);
        CommandLineOptions options;
        // Starts at a value no row expects, so a code that was left unwritten shows up, also in
        // the rows where the demo goes on to run.
        int exitCode = -1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool run = HandleCommandLine(int(argv.size()) - 1, argv.data(), &options, &exitCode);
        // Fetching the text also ends the capture. Both streams are restored before the first
        // check, so that a failure message reaches the real output.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(run, c.run);
        EXPECT_EQ(exitCode, c.exitCode);
        // An error leaves standard output empty, so that a script reading it does not take the
        // usage for a result; the error line and the usage go to standard error. Help that was
        // asked for is the opposite case, with its text on standard output and nothing on standard
        // error.
        if (c.exitCode == 2) {
            EXPECT_TRUE(out.empty());
            EXPECT_EQ(err.rfind("furdemo: --shells: 'x'", 0), 0u) << err;
            EXPECT_NE(err.find(UsageText()), std::string::npos)
                << "the usage follows the error line";
        } else if (!c.run) {
            EXPECT_FALSE(out.empty());
            EXPECT_TRUE(err.empty());
        } else {
            EXPECT_TRUE(out.empty() && err.empty());
        }
    }
}

// Where the demo binary's standard output goes in a run that cannot write it.
enum class BrokenOutput { Full, Closed, PipeWithoutReader };

// The demo binary run with its standard output broken so, its standard error in a file; the
// exit status, or -1 (also when a signal ended it).
int RunWithBrokenOutput(const std::string& argument, BrokenOutput output,
                        const std::string& errorFile)
{
    // Built before the fork, so the child has just system calls to make before it becomes the
    // demo.
    const std::string binary = DemoRunDir() + "/furdemo";
    // -1 marks that there is no pipe; the parent tests for it before closing anything.
    int pipeEnds[2] = {-1, -1};
    if (output == BrokenOutput::PipeWithoutReader && pipe(pipeEnds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // Opened while descriptor 1 is still in use. A new file gets the lowest free number, so if
        // standard output were closed first, the error file could land on 1 and the output would
        // no longer be missing. Truncating matters because the cases share one file name, and a
        // line left by the previous case would otherwise mix with the new one.
        const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        if (output == BrokenOutput::Closed) {
            // The demo starts without a descriptor 1, so its write fails with "Bad file
            // descriptor".
            close(1);
        } else if (output == BrokenOutput::Full) {
            // On Linux this device can be opened for writing, but each write to it fails as on a
            // full disk.
            const int full = open("/dev/full", O_WRONLY);
            dup2(full, 1);
        } else {
            dup2(pipeEnds[1], 1);
            close(pipeEnds[0]);  // the reader is gone before the demo starts
            close(pipeEnds[1]);
        }
        // The list ends with a null that must be cast to a pointer, because the function takes a
        // variable number of arguments and an uncast one need not have a pointer's size. It
        // returns only when the demo could not be started.
        execl(binary.c_str(), "furdemo", argument.c_str(), static_cast<char*>(nullptr));
        // Leaves without running the exit handlers or flushing the buffered output copied from the
        // test process, which would otherwise appear twice. The status 127 differs from the 1 that
        // the test expects, so a missing binary is not mistaken for a failed write.
        _exit(127);
    }
    if (pipeEnds[0] >= 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
    }
    int status = 0;
    // The test for a failed fork comes first: waitpid with -1 would wait for any child of the
    // process. A demo ended by a signal did not exit, so it gives -1 as well; that is how a death
    // by SIGPIPE would differ from a reported write error.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Runs the real binary, since the failure shows when its output is written and has to reach the
// process's exit status. A script that redirects the help or the version to a file must be able to
// tell that nothing arrived.
TEST(CommandLine, HelpAndVersionThatCannotBeWrittenFailWithOneLine)
{
    // Without the folder the path would become "/furdemo" at the root, and the cases would fail
    // for a reason that has nothing to do with the output.
    ASSERT_FALSE(DemoRunDir().empty()) << "FUR_RUN_DIR is not set";
    struct Case {
        const char* argument;
        BrokenOutput output;
        const char* shell;  // the same in a shell's words
        const char* line;
    };
    // Two texts against three kinds of broken output. The end of each line is the system's wording
    // for the error of the failed write: no space for the full device, a bad descriptor for the
    // closed one, a broken pipe when the reader has gone.
    const Case cases[] = {
        {"--help", BrokenOutput::Full, ">/dev/full",
         "furdemo: cannot write the usage text to standard output: No space left on device\n"},
        {"--version", BrokenOutput::Full, ">/dev/full",
         "furdemo: cannot write the version to standard output: No space left on device\n"},
        {"--help", BrokenOutput::Closed, ">&-",
         "furdemo: cannot write the usage text to standard output: Bad file descriptor\n"},
        {"--version", BrokenOutput::Closed, ">&-",
         "furdemo: cannot write the version to standard output: Bad file descriptor\n"},
        {"--help", BrokenOutput::PipeWithoutReader, "| (exec true)",
         "furdemo: cannot write the usage text to standard output: Broken pipe\n"},
        {"--version", BrokenOutput::PipeWithoutReader, "| (exec true)",
         "furdemo: cannot write the version to standard output: Broken pipe\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string errorFile = dir.File("stderr");
        // The status 1 stands for output that could not be written and is kept apart from the 2 of
        // a bad command line. Being an EXPECT, a mismatch still lets the next line show what the
        // demo wrote.
        EXPECT_EQ(RunWithBrokenOutput(c.argument, c.output, errorFile), 1)
            << c.argument << " " << c.shell;
        // Compares the whole file, not a part of it: a second line, or the usage text after the
        // error, fails the test.
        EXPECT_EQ(ReadWholeFile(errorFile), c.line) << c.argument << " " << c.shell;
    }
}

}  // namespace
