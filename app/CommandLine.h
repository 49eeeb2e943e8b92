// The demo's command line: a pure parse of argc/argv into the options record, checked
// strictly before anything else runs, and the usage and version texts. Without arguments
// the record holds no settings and the demo behaves as it always has.
#pragma once

#include <string>

// What the command line asks for. Each "...Set" flag says whether the value beside it was
// given; an unset value leaves the demo's own default in place.
struct CommandLineOptions {
    enum class Action { Run, ShowHelp, ShowVersion };
    Action action = Action::Run;

    bool sizeSet = false;  // a normal window of this client size instead of the maximised one
    int clientWidth = 0;
    int clientHeight = 0;

    int model = -1;  // the model shown first: 0 torus, 1 terrain, -1 the default

    bool shellsSet = false;  // start values of the model shown first
    unsigned shells = 0;
    bool furHeightSet = false;
    float furHeight = 0.0f;
    bool furSizeSet = false;
    float furSize = 0.0f;

    int frames = 0;          // frames to draw before closing; 0 runs until the window closes
    std::string screenshot;  // PNG file for the last frame (only with frames)
    bool watch = false;      // reload the vertex programs when their files change
    std::string dataFolder;  // the folder the data files are read from; empty: the usual lookup
};

struct CommandLineResult {
    bool ok = false;
    CommandLineOptions options;
    std::string error;  // one line naming the bad option or value, when not ok
};

// Accepted ranges, shared by the parser, its usage text and its tests.
constexpr int MinClientSide = 1;
constexpr int MaxClientSide = 8192;  // an 8K screen; the two buffers alone are then over 500 MB
constexpr unsigned MaxShells = 1000;
constexpr float MaxFurHeight = 10.0f;  // heights from -MaxFurHeight to MaxFurHeight
constexpr float MaxFurSize = 100.0f;   // sizes from -MaxFurSize to MaxFurSize
constexpr int MaxFrames = 1000000;

// Reads the arguments after argv[0]. Options take their value as the next argument or
// after '=' ("--size 640x360", "--size=640x360"); each may be given once. --help and
// --version end the parse where they stand. Numbers are plain decimals with nothing after
// them and must lie in the ranges above.
CommandLineResult ParseCommandLine(int argc, const char* const* argv);

// The usage text printed by --help and after an error, ending in a line feed.
std::string UsageText();
// The one line printed by --version, ending in a line feed.
std::string VersionText();

// Parses and reports: on --help or --version prints to standard output and sets *exitCode
// to 0; on an error prints the error line and the usage to standard error and sets
// *exitCode to 2. Returns true only when the demo should run with *options.
bool HandleCommandLine(int argc, const char* const* argv, CommandLineOptions* options,
                       int* exitCode);
