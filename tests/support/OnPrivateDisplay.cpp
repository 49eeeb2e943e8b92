// on_private_display COMMAND [ARGS...]: runs the command with DISPLAY set to an X server with
// a window manager of its own, and returns its exit status (128 + n when signal n ended it).
// For tests that are not GoogleTest programs, such as the benchmark's smoke run.
#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/PrivateDisplay.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    const PrivateDisplay& display = ProcessDisplay();
    if (!display.Ok()) {
        std::fprintf(stderr, "no private X server with a window manager: %s\n", display.Error().c_str());
        return 1;
    }
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
