// The demo's executable: the command line is checked before anything else, then everything
// happens in the application shell.
#include "app/CommandLine.h"
#include "app/MainLoop.h"

int main(int argc, char** argv)
{
    CommandLineOptions options;
    int exitCode = 0;
    if (!HandleCommandLine(argc, argv, &options, &exitCode))
        return exitCode;
    return AppMain(options);
}
