// The demo's executable: the standard descriptors are made safe to write to, the command line
// is checked before anything else, then a malloc setting for the driver's per-frame memory,
// then everything happens in the application shell.
#include <malloc.h>

#include "app/CommandLine.h"
#include "app/MainLoop.h"
#include "app/Validate.h"
#include "platform/Platform.h"

int main(int argc, char** argv)
{
    PlatformPrepareProcess();
    CommandLineOptions options;
    int exitCode = 0;
    if (!HandleCommandLine(argc, argv, &options, &exitCode))
        return exitCode;
    if (options.action == CommandLineOptions::Action::Validate)
        return RunValidation(options);
    // The software GL driver frees and reallocates megabytes every frame. With glibc's default
    // trim threshold the top of the heap went back to the kernel each time and came back as
    // thousands of page faults a frame; keeping up to 256 MiB of freed memory removes them.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    return AppMain(options);
}
