// on_private_display: a private X server with a window manager for scripts and for tests
// that are not GoogleTest programs.
//   on_private_display [--screen WxH] [--no-window-manager] COMMAND [ARGS...]
//       runs the command with DISPLAY set to the private server and returns its exit status
//       (128 + n when signal n ended it); the server ends with it.
//   on_private_display [--screen WxH] [--no-window-manager] --announce
//       prints the display name (":N") on a line of its own once the server and the window
//       manager are ready, closes its standard output and keeps the server until SIGTERM,
//       SIGINT or SIGHUP (or until the server ends by itself).
// The screen is 640 x 480 unless --screen says otherwise.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "xserver/PrivateServer.h"

namespace {

volatile sig_atomic_t child = 0;

void Forward(int signal)
{
    if (child > 0)
        kill(pid_t(child), signal);
}

int Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [--screen WxH] [--no-window-manager] COMMAND [ARGS...]\n"
                 "       %s [--screen WxH] [--no-window-manager] --announce\n",
                 program, program);
    return 2;
}

// Waits for SIGTERM, SIGINT or SIGHUP, or for the server to end.
void Serve(const PrivateServer& server)
{
    sigset_t wanted;
    sigemptyset(&wanted);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&wanted, s);
    sigprocmask(SIG_BLOCK, &wanted, nullptr);
    for (;;) {
        const int s = sigwaitinfo(&wanted, nullptr);
        if (s == SIGCHLD && waitpid(server.ServerPid(), nullptr, WNOHANG) != server.ServerPid())
            continue;
        if (s > 0)
            return;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int width = 640, height = 480;
    bool windowManager = true;
    bool announce = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        const std::string option = argv[first];
        if (option == "--screen" && first + 1 < argc &&
            ParseScreenSize(argv[first + 1], &width, &height))
            ++first;
        else if (option == "--no-window-manager")
            windowManager = false;
        else if (option == "--announce")
            announce = true;
        else
            return Usage(argv[0]);
    }
    if (announce == (first < argc))
        return Usage(argv[0]);

    PrivateServer server(width, height, windowManager);
    if (!server.Ok()) {
        std::fprintf(stderr, "%s: no private X server: %s\n", argv[0], server.Error().c_str());
        return 1;
    }
    setenv("DISPLAY", server.Name().c_str(), 1);

    if (announce) {
        std::printf("%s\n", server.Name().c_str());
        std::fflush(stdout);
        close(1);
        Serve(server);
        return 0;
    }

    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "%s: cannot run %s: %s\n", argv[0], argv[first], std::strerror(errno));
        _exit(127);
    }
    if (pid < 0)
        return 1;
    child = pid;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        std::signal(s, Forward);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
