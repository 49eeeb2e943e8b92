// Starting, watching and ending the demo binary for the tests that run it.
#include "tests/support/DemoProcess.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uid_t NobodyId = 65534;

}  // namespace

// Returns false when any copy failed; a file skipped through `omit` or because the name is taken
// doesn't count as a failure.
bool CopyDemoDataFiles(const std::string& folder, const std::vector<std::string>& omit)
{
    const std::string run = DemoRunDir();
    bool copied = true;
    for (const char* file : {"p1.vsh", "p2.vsh", "grass2.tga"}) {
        bool skip = false;
        for (const std::string& o : omit)
            skip = skip || o == file;
        // lstat doesn't follow links, so even a dangling symbolic link placed by the test counts
        // as present and is left alone.
        struct stat info;
        const std::string target = folder + "/" + file;
        if (skip || lstat(target.c_str(), &info) == 0)
            continue;
        // The copy stands before `&& copied` so that it still runs after an earlier failure; the
        // other way round, one failed file would stop the rest from being tried.
        copied = CopyWholeFile(run + "/" + file, target) && copied;
    }
    return copied;
}

const char* HideProc()
{
    // Mounts made from here on belong to this process and its later children; without this step
    // the tmpfs below would cover /proc for the whole system.
    if (unshare(CLONE_NEWNS) != 0)
        return "a mount namespace of its own";
    // The mount under /proc is made private first, so that the empty file system mounted on
    // it stays in this namespace instead of reaching the system's own /proc. /proc, not /:
    // in a chroot the root is a plain folder, not a mount, and its propagation cannot be set.
    if (mount(nullptr, "/proc", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "making the mount at /proc private";
    if (mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k") != 0)
        return "an empty file system on /proc";
    return nullptr;
}

std::string CopyOfTheDemoForNobody(const std::string& folder)
{
    const std::string copy = folder + "/furdemo";
    // The chmod calls give others read and execute permission on the file and passage through the
    // folder; a failure in any step gives the empty path.
    if (!CopyWholeFile(DemoRunDir() + "/furdemo", copy) || chmod(copy.c_str(), 0755) != 0 ||
        chmod(folder.c_str(), 0755) != 0)
        return std::string();
    return copy;
}

bool DropToNobody()
{
    // Without root there is nothing to drop, and setgroups would fail.
    if (geteuid() != 0)
        return true;
    // The user id goes last: once setuid has given up root, the process may no longer change its
    // groups or group id.
    return setgroups(0, nullptr) == 0 && setgid(NobodyId) == 0 && setuid(NobodyId) == 0;
}

// The parent returns right after the fork with the child's pid; everything below that point runs
// in the child and ends in execv or _exit. A failed fork also returns here, with pid -1, which the
// other methods treat as a process that isn't running.
DemoProcess::DemoProcess(const DemoOptions& options, const std::string& displayName,
                         const std::string& logDir)
{
    const std::string runDir = options.runDir.empty() ? DemoRunDir() : options.runDir;
    const std::string binary = options.binary.empty() ? runDir + "/furdemo" : options.binary;
    errPath = logDir + "/stderr.txt";
    outPath = logDir + "/stdout.txt";
    // Made before the fork: the child only execs.
    std::vector<char*> argv{const_cast<char*>("furdemo")};
    for (const std::string& arg : options.args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Empties the stdio buffers so that the child doesn't start with a copy of output the parent
    // has yet to write.
    std::fflush(nullptr);
    pid = fork();
    if (pid != 0)
        return;
    // Opened before the chdir and the change of user, so a relative logDir still means the
    // parent's folder and nobody needs no write access to it.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Drops descriptors inherited from the test, such as its X connection, along with the three
    // originals just duplicated.
    for (int fd = 3; fd < 256; ++fd)
        close(fd);
    // Comes after the redirection, so the message reaches stderr.txt, and before DropToNobody,
    // because mounting needs root.
    if (options.hiddenProc) {
        if (const char* step = HideProc()) {
            std::fprintf(stderr, "cannot hide /proc: %s: %s\n", step, std::strerror(errno));
            _exit(125);
        }
    }
    const std::pair<int, DemoStream> streams[] = {{1, options.standardOutput},
                                                  {2, options.standardError}};
    for (const auto& [fd, stream] : streams) {
        if (stream == DemoStream::Closed) {
            close(fd);
        } else if (stream == DemoStream::PipeWithoutReader) {
            int ends[2];
            // With both originals closed, `fd` is the one write end left and nobody can read, so
            // the demo's first write raises SIGPIPE or fails with EPIPE.
            if (pipe(ends) != 0 || dup2(ends[1], fd) != fd)
                _exit(126);
            close(ends[0]);
            close(ends[1]);
        }
    }
    if (chdir(runDir.c_str()) != 0 || (options.unprivileged && !DropToNobody()))
        _exit(126);
    if (options.unsetDisplay)
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY",
               options.displayOverride.empty() ? displayName.c_str()
                                               : options.displayOverride.c_str(),
               1);
    // Applied after DISPLAY is settled, so an entry named DISPLAY in `env` overrides both choices
    // above.
    for (const auto& [name, value] : options.env)
        setenv(name.c_str(), value.c_str(), 1);
    // Returns only on failure. _exit then ends the child without running the exit handlers and
    // destructors it shares with the test process.
    execv(binary.c_str(), argv.data());
    std::fprintf(stderr, "cannot start %s\n", binary.c_str());
    _exit(127);
}

DemoProcess::~DemoProcess()
{
    // The waitpid after the kill reaps the child, so no zombie stays behind.
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool DemoProcess::Running()
{
    if (pid <= 0 || ended)
        return false;
    // A successful waitpid reaps the child and fills `status`, which can happen just once; `ended`
    // records it so that later calls don't wait again.
    if (waitpid(pid, &status, WNOHANG) == pid)
        ended = true;
    return !ended;
}

int DemoProcess::WaitForExit(double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // Running() is asked before the clock, so even a wait of 0 seconds notices a process that has
    // already ended.
    while (Running() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return -2;
}

int DemoProcess::TerminatingSignal() const
{
    return ended && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

void DemoProcess::Signal(int signal)
{
    // After reaping, the system may give the pid to another process, and kill with -1 would
    // address every process it may signal; the guard rules out both.
    if (pid > 0 && !ended)
        kill(pid, signal);
}

std::string DemoProcess::StandardError() const { return ReadWholeFile(errPath); }

std::string DemoProcess::StandardOutput() const { return ReadWholeFile(outPath); }
