// A private X server (Xvfb) on a display number it picks itself, with a window manager
// (openbox) unless asked for none, for the scripts and the tests: nothing they open lands on
// the display the user has. Plain POSIX processes; no X library is needed to start them.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

class PrivateServer {
public:
    // Starts Xvfb with a screen of width x height x 24 and, when asked, openbox on it, and
    // waits until both are ready. `serverArguments` go to Xvfb after its own (for instance
    // "-extension", "GLX" for a server without OpenGL). Check Ok() afterwards.
    PrivateServer(int width, int height, bool windowManager,
                  const std::vector<std::string>& serverArguments = {});
    // Ends the window manager and the server (only in the process that started them).
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool Ok() const { return serverPid > 0 && (wmPid > 0 || !withWindowManager); }
    const std::string& Error() const { return error; }
    const std::string& Name() const { return name; }  // ":N", for DISPLAY
    pid_t ServerPid() const { return serverPid; }
    // Ends both now; Ok() is false afterwards.
    void Stop();

private:
    bool StartServer(int width, int height, const std::vector<std::string>& serverArguments);
    bool StartWindowManager();

    pid_t ownerPid = getpid();
    pid_t serverPid = -1;
    pid_t wmPid = -1;
    bool withWindowManager = true;
    std::string name;
    std::string error;
};

// "WIDTHxHEIGHT" with both at least 200; false (and nothing written) otherwise.
bool ParseScreenSize(const char* text, int* width, int* height);
