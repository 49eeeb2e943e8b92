// Starts Xvfb with -displayfd, so that it names a free display number itself once it
// accepts connections, and openbox with a start-up command that marks when it is ready.
#include "xserver/PrivateServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void StopChild(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        Sleep(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool Exited(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

pid_t SpawnQuiet(const std::vector<std::string>& argv, const std::string& displayName, int keepFd)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The server and the window manager end with the process that started them, even when
    // it crashes or is killed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    // Neither is under test: a sanitized run's preload is not theirs.
    unsetenv("LD_PRELOAD");
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (!displayName.empty())
        setenv("DISPLAY", displayName.c_str(), 1);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd)
            close(fd);
    execvp(args[0], args.data());
    _exit(127);
}

}  // namespace

bool ParseScreenSize(const char* text, int* width, int* height)
{
    int w = 0, h = 0;
    char rest = 0;
    if (!text || std::sscanf(text, "%dx%d%c", &w, &h, &rest) != 2 || w < 200 || h < 200)
        return false;
    *width = w;
    *height = h;
    return true;
}

PrivateServer::PrivateServer(int width, int height, bool windowManager,
                             const std::vector<std::string>& serverArguments)
    : withWindowManager(windowManager)
{
    if (!StartServer(width, height, serverArguments) ||
        (withWindowManager && !StartWindowManager()))
        Stop();
}

PrivateServer::~PrivateServer()
{
    // A forked child that exits normally must not stop its parent's server.
    if (getpid() == ownerPid)
        Stop();
}

void PrivateServer::Stop()
{
    StopChild(wmPid);
    StopChild(serverPid);
    wmPid = -1;
    serverPid = -1;
}

bool PrivateServer::StartServer(int width, int height,
                                const std::vector<std::string>& serverArguments)
{
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> command{"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                     "-screen",   "0",          screen,
                                     "-nolisten", "tcp",        "-noreset"};
    command.insert(command.end(), serverArguments.begin(), serverArguments.end());
    serverPid = SpawnQuiet(command, "", fds[1]);
    close(fds[1]);
    std::string number;
    const auto start = Clock::now();
    while (SecondsSince(start) < 15 && number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buffer[32];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, size_t(got));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        error = "Xvfb did not report a display number (is it installed?)";
        return false;
    }
    name = ":" + number.substr(0, number.find('\n'));
    return true;
}

bool PrivateServer::StartWindowManager()
{
    // openbox names its check window (_NET_SUPPORTING_WM_CHECK) early in its start-up; a map
    // request that comes before it has finished can be lost, and the client then waits for its
    // window to be mapped for ever (seen on two busy cores). It runs the --startup command once
    // it has started: that file is what is waited for.
    const char* base = std::getenv("TMPDIR");
    std::string ready = std::string(base && *base ? base : "/tmp") + "/fur-wm-ready-XXXXXX";
    const int fd = mkstemp(ready.data());
    if (fd < 0) {
        error = "cannot make a temporary file";
        return false;
    }
    close(fd);
    unlink(ready.c_str());
    wmPid = SpawnQuiet({"openbox", "--sm-disable", "--startup", "touch " + ready}, name, -1);
    const auto start = Clock::now();
    while (SecondsSince(start) < 30) {
        if (access(ready.c_str(), F_OK) == 0) {
            unlink(ready.c_str());
            return true;
        }
        if (Exited(wmPid)) {
            wmPid = -1;
            break;
        }
        Sleep(20);
    }
    unlink(ready.c_str());
    error = "openbox did not start on " + name;
    return false;
}
