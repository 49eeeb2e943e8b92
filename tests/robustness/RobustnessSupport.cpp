// Fixtures of the robustness tests: file bytes made by hand, the demo binary run in a folder
// of our making and closed through the window manager, and unprivileged child processes.
#include "tests/robustness/RobustnessSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/DemoProcess.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/PrivateDisplay.h"

namespace {

// Overwrites two bytes that must already exist with the low 16 bits, low byte first: 300 (0x012C)
// becomes 2C 01.
void PutWord(std::string& bytes, std::size_t at, int value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

// Appends four bytes, most significant first, the order PNG uses and the reverse of TGA's: 4
// becomes 00 00 00 04.
void PutBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xFF));
}

// The CRC-32 that PNG prescribes, worked out bit by bit: the register starts as all ones and is
// inverted at the end.
std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // The mask 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the
        // polynomial is mixed in exactly when a 1 is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the data alone, while the checksum covers the type as well.
void PutChunk(std::string& png, const std::string& type, const std::string& data)
{
    PutBigEndian(png, std::uint32_t(data.size()));
    png += type + data;
    PutBigEndian(png, Crc32(type + data));
}

// The window's client area as the display has it, read back without grabbing the server;
// `problem` says why nothing could be read.
bool ShowsAFrame(PrivateDisplay& x, Window window, std::string& problem)
{
    int width = 0, height = 0;
    if (!x.ClientSize(window, &width, &height)) {
        problem = "the window is gone";
        return false;
    }
    // From 8 pixels up, the sampled column at width - 4 is sure to lie inside the picture.
    if (width < 8 || height < 8) {
        problem =
            "the window is " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
        return false;
    }
    const Picture picture = x.Capture(window);
    if (picture.Empty()) {
        problem = x.IsShown(window) ? "the window's pixels could not be read from the display"
                                    : "the window is not shown";
        return false;
    }
    // One pixel near the middle of the right edge, away from the overlay's text: anything
    // but the white of the loading screen is a frame of the scene.
    const Rgb pixel = picture.At(picture.width - 4, picture.height / 2);
    if (pixel.r == 255 && pixel.g == 255 && pixel.b == 255) {
        problem = "the window still shows the white loading screen";
        return false;
    }
    return true;
}

}  // namespace

// Bytes 8 to 11, the origin, keep the zeros of the initial fill. No value is range-checked, so
// callers can declare 65535 x 65535 or 13-bit pixels.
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

// Four bytes per pixel match the default depth of 32 bits; a 4 x 4 image comes to 18 + 64 = 82
// bytes.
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
    // The explicit length matters: without it the literal would end at its first zero byte, after
    // two of the five.
    header +=
        std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    // Four rows of filter byte 0 and 16 bytes, as one stored (uncompressed) deflate block.
    std::string raw;
    for (int row = 0; row < 4; ++row)
        raw += '\0' + std::string(16, '\x7f');
    std::string zlib = "\x78\x01";
    // 01 marks a stored block that is also the last. Its length follows, low byte first, then the
    // complement: 68 bytes give 44 00 BB FF.
    zlib += '\x01';
    zlib += char(raw.size() & 0xFF);
    zlib += char(raw.size() >> 8);
    zlib += char(~raw.size() & 0xFF);
    zlib += char((~raw.size() >> 8) & 0xFF);
    zlib += raw;
    // Adler-32 of the uncompressed bytes, which closes the zlib stream: two sums modulo 65521,
    // with b in the high half.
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

void CopyDemoData(const std::string& folder, const std::string& except)
{
    CopyDemoDataFiles(folder, {except});
}

// Each early return leaves `exited` false and puts the cause in frameProblem, so callers can tell
// a failed setup from a failed run.
DemoOutcome RunDemoIn(const std::string& folder, double seconds, bool unprivileged,
                      const std::vector<std::string>& environment)
{
    DemoOutcome outcome;
    PrivateDisplay& x = ProcessDisplay();
    if (!x.Ok()) {
        outcome.frameProblem = "no private X server with a window manager: " + x.Error();
        return outcome;
    }
    CopyDemoData(folder);
    DemoOptions options;
    options.runDir = folder;
    options.binary = DemoRunDir() + "/furdemo";
    if (unprivileged) {
        // The unprivileged child must reach everything it runs, the binary included.
        options.binary = CopyOfTheDemoForNobody(folder);
        options.unprivileged = true;
        if (options.binary.empty()) {
            outcome.frameProblem = "cannot copy the demo binary into " + folder;
            return outcome;
        }
    }
    // Splits at the first '=', so "A=b=c" sets A to "b=c"; an entry without '=' is skipped.
    for (const std::string& entry : environment) {
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos)
            options.env.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
    }
    // Declared before the process object, so it is destroyed after it and the log folder outlasts
    // the demo.
    TempDir logs;
    DemoProcess demo(options, x.Name(), logs.Path());
    if (demo.Pid() <= 0) {
        outcome.frameProblem = "fork failed";
        return outcome;
    }

    Window window = x.WaitForClientByClass("glclass", demo.Pid(), 60);
    outcome.windowSeen = window != 0;
    if (window) {
        const auto drawnBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string problem;
        // Polls until a frame shows, the demo ends or the time is up. If the demo has already
        // ended, the body does not run and `problem` stays empty.
        while (demo.Running() && std::chrono::steady_clock::now() < drawnBy) {
            outcome.framesSeen = ShowsAFrame(x, window, problem);
            if (outcome.framesSeen)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!outcome.framesSeen) {
            outcome.frameProblem = demo.Running() ? "no frame within 60 s: " + problem
                                                  : "the demo ended before a frame: " + problem;
            std::fprintf(stderr, "demo run in %s: %s\n", folder.c_str(),
                         outcome.frameProblem.c_str());
        }
    } else {
        outcome.frameProblem = "no window of class glclass appeared";
    }

    // Without a window there is nothing to close, and a demo still running goes straight to
    // SIGTERM below.
    bool ended = !demo.Running();
    if (window && !ended) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        outcome.closedByWindowManager = x.IsManaged(window);
        if (outcome.closedByWindowManager) {
            x.RequestClose(window);
            // Generous bounds: a sanitized build on a busy machine takes long to shut down.
            ended = demo.WaitForExit(120) != -1;
        }
    }
    if (!ended) {
        // A close that was requested but not obeyed in time does not count as one.
        outcome.closedByWindowManager = false;
        demo.Signal(SIGTERM);
        ended = demo.WaitForExit(60) != -1;
    }
    if (!ended) {
        demo.Signal(SIGKILL);
        demo.WaitForExit(30);
    }
    // Every path reads the exit code here, without waiting; a negative result leaves `exited`
    // false and exitCode at -1.
    const int code = demo.WaitForExit(0);
    if (code >= 0) {
        outcome.exited = true;
        outcome.exitCode = code;
    }
    outcome.signal = demo.TerminatingSignal();
    outcome.errors = demo.StandardError();
    return outcome;
}

int RunUnprivileged(const std::function<int()>& work)
{
    // Output still buffered would be copied into the child by fork and could then be written
    // twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // 255 is reserved for a failed drop of privileges; the mask keeps the results of `work`
        // within 0 to 127, clear of it and of the 128 + n codes. _exit skips the exit handlers
        // inherited from the test process.
        if (!DropToNobody())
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
