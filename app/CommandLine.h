// The demo's command line: a pure parse of argc/argv into the options record, checked
// strictly before anything else runs, and the usage and version texts. Without arguments
// the record holds no settings and the demo behaves as it always has.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scene/SceneStart.h"

// The client size asked for with --size.
struct ClientSize {
    int width = 0;
    int height = 0;
};

// What the command line asks for. A value left empty leaves the demo's own default in place.
struct CommandLineOptions {
    enum class Action { Run, ShowHelp, ShowVersion, Validate };
    Action action = Action::Run;

    std::optional<ClientSize> size;  // a normal window of this client size, not the maximised one
    SceneStartValues scene;          // the model shown first and its start values

    int frames = 0;          // frames to draw before closing; 0 runs until the window closes
    std::string screenshot;  // PNG file for the last frame (only with frames)
    std::string report;      // JSON file of the run's frame times, "-" for standard output
    std::vector<std::string> arguments;  // the command line after the program's name
    bool watch = false;                  // reload the vertex programs when their files change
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
constexpr float MaxGravity = 10.0f;  // gravity and wind from 0 to these
constexpr float MaxWind = 10.0f;
constexpr float MaxViewDistance = 1000.0f;  // an eye position of --view along each axis

// Reads the arguments after argv[0]. Options take their value as the next argument or
// after '=' ("--size 640x360", "--size=640x360"); each may be given once. --help and
// --version end the parse where they stand. Counts and sizes are decimal digits only; the
// other numbers are decimals with an optional sign, fraction and exponent ("-0.5", ".5", "2.",
// "1e-1"); neither may have anything before or after it, and both must lie in the ranges above.
CommandLineResult ParseCommandLine(int argc, const char* const* argv);

// The usage text printed by --help and after an error, ending in a line feed. It is compiled in
// from the text file the manual page's options are made from.
std::string UsageText();
// The one line printed by --version, ending in a line feed.
std::string VersionText();

// Parses and reports: on --help or --version prints to standard output and sets *exitCode
// to 0, or to 1 with one line on standard error when the text cannot be written; on an error prints
// the error line and the usage to standard error and sets *exitCode to 2. Returns true only when
// the demo should run with *options.
bool HandleCommandLine(int argc, const char* const* argv, CommandLineOptions* options,
                       int* exitCode);
