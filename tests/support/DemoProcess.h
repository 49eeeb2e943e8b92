// The real demo binary as a child process of a test: started in a run folder with its
// standard output and error in files, on the display it is given, optionally as an
// unprivileged user; watched, signalled and waited for.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "tests/support/TestFiles.h"  // DemoRunDir, ReadWholeFile

// Copies the demo's data files from the run folder into `folder`, leaving out the named ones
// and any name the folder already holds (a file or directory put there by the test).
bool CopyDemoDataFiles(const std::string& folder, const std::vector<std::string>& omit);

// Where one of the demo's standard streams goes: the log file, nowhere (the descriptor
// closed, as `2>&-` does), or a pipe whose reader is gone before the demo starts.
enum class DemoStream { LogFile, Closed, PipeWithoutReader };

struct DemoOptions {
    std::string runDir;  // working directory; empty: the build's run folder
    std::string binary;  // empty: furdemo in the working directory
    std::vector<std::pair<std::string, std::string>> env;  // added to the environment
    bool unsetDisplay = false;                             // start without DISPLAY at all
    std::string displayOverride;                           // DISPLAY to use instead
    bool unprivileged = false;                             // run as user nobody (when root)
    std::vector<std::string> args;                         // the demo's command line
    DemoStream standardOutput = DemoStream::LogFile;
    DemoStream standardError = DemoStream::LogFile;
    // Started in a mount namespace of its own with an empty /proc (needs root); a child that
    // cannot hide it ends at once with status 125, the step that failed on its standard error.
    bool hiddenProc = false;
};

// The demo process, with standard output and error captured in files of `logDir`.
class DemoProcess {
public:
    DemoProcess(const DemoOptions& options, const std::string& displayName,
                const std::string& logDir);
    ~DemoProcess();  // a demo still running is killed
    DemoProcess(const DemoProcess&) = delete;
    DemoProcess& operator=(const DemoProcess&) = delete;

    pid_t Pid() const { return pid; }
    bool Running();
    // Waits for the process to end; the exit status (0..255) or -1 if it did not end in time,
    // or -2 if a signal ended it.
    int WaitForExit(double seconds);
    // The signal that ended the process, 0 if none did (or it has not ended).
    int TerminatingSignal() const;
    void Signal(int signal);
    std::string StandardError() const;
    std::string StandardOutput() const;

private:
    pid_t pid = -1;
    int status = 0;
    bool ended = false;
    std::string errPath;
    std::string outPath;
};

// Gives this process a mount namespace of its own in which /proc is an empty file system; null
// when that is done, else the step that failed (errno says why). Needs root.
const char* HideProc();

// Copies the demo binary into `folder` and opens the folder to others, so that user nobody can
// run it wherever the build tree lives (a clone under /root is closed to others); the copy's
// path, empty when it cannot be made.
std::string CopyOfTheDemoForNobody(const std::string& folder);

// Drops this process's privileges to user nobody when it runs as root; true when it runs
// unprivileged afterwards.
bool DropToNobody();
