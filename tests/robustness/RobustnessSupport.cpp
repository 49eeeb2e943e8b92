// Fixtures of the robustness tests: file bytes made by hand, the demo binary run in a folder
// of our making and closed through the window manager, and unprivileged child processes.
#include "tests/robustness/RobustnessSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t NobodyId = 65534;

void PutWord(std::string& bytes, std::size_t at, int value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

void PutBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xFF));
}

std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutChunk(std::string& png, const std::string& type, const std::string& data)
{
    PutBigEndian(png, std::uint32_t(data.size()));
    png += type + data;
    PutBigEndian(png, Crc32(type + data));
}

bool DropPrivileges()
{
    if (geteuid() != 0)
        return true;
    return setgroups(0, nullptr) == 0 && setgid(NobodyId) == 0 && setuid(NobodyId) == 0;
}

// The X tools below run without LD_PRELOAD: a sanitized test run preloads the sanitizer
// runtime and the GL driver, which these uninstrumented tools must not inherit.

// Prefix of every tool command: no inherited preload, and a bound on how long it may take.
const std::string Tool = "env -u LD_PRELOAD timeout 20 ";

// The demo's window on the display, found by the process that owns it; 0 when none yet.
// xdotool joins its conditions with "or" unless told --all, which would find any demo's
// window on a shared display.
unsigned long FindDemoWindow(pid_t pid)
{
    const std::string command =
        Tool + "xdotool search --all --pid " + std::to_string(pid) + " --class glclass 2>/dev/null";
    unsigned long window = 0;
    if (std::FILE* out = popen(command.c_str(), "r")) {
        if (std::fscanf(out, "%lu", &window) != 1)
            window = 0;
        pclose(out);
    }
    return window;
}

std::string CommandOutput(const std::string& command)
{
    std::string text;
    if (std::FILE* out = popen(command.c_str(), "r")) {
        char chunk[512];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, out)) > 0)
            text.append(chunk, got);
        pclose(out);
    }
    return text;
}

// True once the window shows something other than the white loading screen: one pixel near
// the middle of its right edge, away from the overlay's text, is read back from the display.
bool ShowsAFrame(unsigned long window)
{
    const std::string id = std::to_string(window);
    int width = 0, height = 0;
    const std::string geometry =
        CommandOutput(Tool + "xdotool getwindowgeometry --shell " + id + " 2>/dev/null");
    const std::size_t w = geometry.find("WIDTH="), h = geometry.find("HEIGHT=");
    if (w == std::string::npos || h == std::string::npos)
        return false;
    width = std::atoi(geometry.c_str() + w + 6);
    height = std::atoi(geometry.c_str() + h + 7);
    if (width < 8 || height < 8)
        return false;
    // xwd reads the window without grabbing the server (import grabs it and can stall every
    // other client of a shared display).
    const std::string pixel =
        CommandOutput(Tool + "xwd -silent -id " + id + " 2>/dev/null | " + Tool +
                      "convert xwd:- -crop 1x1+" + std::to_string(width - 4) + "+" +
                      std::to_string(height / 2) + " txt:- 2>/dev/null");
    return pixel.find("0,0:") != std::string::npos && pixel.find("#FFFFFF") == std::string::npos;
}

bool WaitForExit(pid_t pid, double seconds, int& status)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

std::string TgaHeader(const TgaFields& f)
{
    std::string bytes(18, '\0');
    bytes[0] = char(f.idLength);
    bytes[1] = char(f.colorMapType);
    bytes[2] = char(f.imageType);
    PutWord(bytes, 3, f.mapFirst);
    PutWord(bytes, 5, f.mapLength);
    bytes[7] = char(f.mapEntryBits);
    PutWord(bytes, 12, f.width);
    PutWord(bytes, 14, f.height);
    bytes[16] = char(f.pixelBits);
    bytes[17] = char(f.descriptor);
    return bytes;
}

std::string SolidTga(int width, int height, char fill)
{
    TgaFields f;
    f.width = width;
    f.height = height;
    return TgaHeader(f) + std::string(std::size_t(width) * std::size_t(height) * 4, fill);
}

std::string SmallPng()
{
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBigEndian(header, 4);
    PutBigEndian(header, 4);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    // Four rows of filter byte 0 and 16 bytes, as one stored (uncompressed) deflate block.
    std::string raw;
    for (int row = 0; row < 4; ++row)
        raw += '\0' + std::string(16, '\x7f');
    std::string zlib = "\x78\x01";
    zlib += '\x01';
    zlib += char(raw.size() & 0xFF);
    zlib += char(raw.size() >> 8);
    zlib += char(~raw.size() & 0xFF);
    zlib += char((~raw.size() >> 8) & 0xFF);
    zlib += raw;
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(zlib, (b << 16) | a);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", "");
    return png;
}

std::string DemoRunDir()
{
    const char* dir = std::getenv("FUR_RUN_DIR");
    return dir ? dir : "";
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void CopyDemoData(const std::string& folder, const std::string& except)
{
    for (const char* name : {"p1.vsh", "p2.vsh", "grass2.tga"}) {
        const std::string target = folder + "/" + name;
        struct stat info;
        if (name == except || lstat(target.c_str(), &info) == 0)
            continue;
        std::ofstream out(target, std::ios::binary);
        out << ReadWholeFile(DemoRunDir() + "/" + name);
    }
}

DemoOutcome RunDemoIn(const std::string& folder, double seconds, bool unprivileged,
                      const std::vector<std::string>& environment)
{
    DemoOutcome outcome;
    CopyDemoData(folder);
    const std::string binary = DemoRunDir() + "/furdemo";
    const std::string errorFile = folder + ".stderr";
    if (unprivileged)
        chmod(folder.c_str(), 0755);

    const pid_t pid = fork();
    if (pid == 0) {
        const int errors = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors >= 0)
            dup2(errors, 2);
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, 0);
        dup2(nothing, 1);
        if (chdir(folder.c_str()) != 0 || (unprivileged && !DropPrivileges()))
            _exit(126);
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));
        execl(binary.c_str(), "furdemo", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0)
        return outcome;

    int status = 0;
    bool ended = false;
    unsigned long window = 0;
    const auto appearBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!window && std::chrono::steady_clock::now() < appearBy) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        window = FindDemoWindow(pid);
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    outcome.windowSeen = window != 0;

    if (!ended) {
        if (window) {
            const auto drawnBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!outcome.framesSeen && std::chrono::steady_clock::now() < drawnBy) {
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    ended = true;
                    break;
                }
                outcome.framesSeen = ShowsAFrame(window);
                if (!outcome.framesSeen)
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        if (window && !ended) {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            if (const unsigned long current = FindDemoWindow(pid))
                window = current;
            const std::string close =
                Tool + "wmctrl -i -c " + std::to_string(window) + " 2>/dev/null";
            outcome.closedByWindowManager = std::system(close.c_str()) == 0;
            if (outcome.closedByWindowManager)
                ended = WaitForExit(pid, 120, status);
        }
        // Generous bounds: a sanitized build on a busy machine takes long to shut down.
        if (!ended) {
            outcome.closedByWindowManager = false;
            kill(pid, SIGTERM);
            ended = WaitForExit(pid, 60, status);
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    if (ended && WIFEXITED(status)) {
        outcome.exited = true;
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    outcome.errors = ReadWholeFile(errorFile);
    unlink(errorFile.c_str());
    return outcome;
}

int RunUnprivileged(const std::function<int()>& work)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!DropPrivileges())
            _exit(255);
        _exit(work() & 0x7F);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    const int code = WEXITSTATUS(status);
    return code == 255 ? -1 : code;
}

bool IgnoresFileModes() { return geteuid() == 0; }
