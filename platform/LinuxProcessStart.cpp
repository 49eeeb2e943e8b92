// What the process needs in place before it opens anything: the three standard descriptors
// open, and writes to a pipe without a reader failing rather than ending the process.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/PlatformInternal.h"

namespace {

bool closedAtStart[3] = {false, false, false};

}  // namespace

void PlatformPrepareProcess()
{
    // A descriptor 0, 1 or 2 closed by whoever started us would be taken by the next file
    // opened (the X connection, a data file), and every later write to standard error would
    // land there. /dev/null takes each closed one first; open gives the lowest free number.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closedAtStart[fd] = true;
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
    // A standard stream into a pipe whose reader is gone gives EPIPE, which every writer
    // already treats as a failed write; the X connection's socket reports a lost server the
    // same way, through the lost-display handler, instead of a silent death by signal.
    signal(SIGPIPE, SIG_IGN);
}

bool PlatformStandardDescriptorClosedAtStart(int fd)
{
    return fd >= 0 && fd <= 2 && closedAtStart[fd];
}

bool PlatformWriteStandardOutput(const std::string& text, std::string* error)
{
    // Closed at start, standard output is /dev/null now: the text would be lost unsaid.
    errno = PlatformStandardDescriptorClosedAtStart(1) ? EBADF : 0;
    const bool ok = errno == 0 && std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                    std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!ok)
        *error = std::strerror(errno != 0 ? errno : EIO);
    return ok;
}
