// Replacing a file through a temporary file in the target's folder that is renamed over the
// target only once every write, the sync and the close have succeeded.
#include "files/ReplacedFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/DataFile.h"

namespace {

std::string Reason(int error) { return std::strerror(error); }

// Writes all of `size` bytes, going on after interruptions; false with errno set otherwise.
bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t wrote = write(fd, data, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = EIO;
            return false;
        }
        data += wrote;
        size -= std::size_t(wrote);
    }
    return true;
}

// The name `path` leads to through symbolic links, each taken relative to the folder of the
// link that holds it; the last one may name nothing yet (a dangling link names the file to
// make). False with errno set for a loop or a link that cannot be read.
bool FollowLinks(const std::string& path, std::string* target)
{
    std::string name = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(name.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return false;
            *target = name;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            *target = name;
            return true;
        }
        std::vector<char> text(std::size_t(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = readlink(name.c_str(), text.data(), text.size());
        if (length < 0)
            return false;
        if (std::size_t(length) >= text.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string next(text.data(), std::size_t(length));
        const std::size_t slash = name.find_last_of('/');
        name = (next[0] == '/' || slash == std::string::npos) ? next
                                                              : name.substr(0, slash + 1) + next;
    }
    errno = ELOOP;
    return false;
}

// Signals that end the program by default and can be sent to it while a file is being
// written. While the temporary file exists, each of them whose action is still the default
// removes the file before it ends the program as it would have. The ones the program catches
// (the window system turns SIGINT and SIGTERM into a close) or ignores are left as they are.
const int EndingSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1,   SIGUSR2, SIGALRM,
                             SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGIO,   SIGPWR};
constexpr std::size_t EndingSignalCount = sizeof EndingSignals / sizeof EndingSignals[0];

const char* volatile temporaryToRemove = nullptr;

void RemoveTemporaryAndEnd(int signalNumber)
{
    const char* name = temporaryToRemove;
    if (name)
        unlink(name);
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    raise(signalNumber);  // delivered once the handler returns, with the default action
}

// From construction to destruction the temporary file named by Arm is removed when one of
// the ending signals arrives. Arm and Disarm run with those signals held back on this thread,
// so that the name is never made or given up halfway through a handler.
class TemporaryFileGuard {
public:
    TemporaryFileGuard()
    {
        sigemptyset(&signals);
        for (std::size_t i = 0; i < EndingSignalCount; ++i) {
            struct sigaction current;
            installed[i] = false;
            if (sigaction(EndingSignals[i], nullptr, &current) != 0 ||
                (current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL)
                continue;
            struct sigaction removing = {};
            removing.sa_handler = RemoveTemporaryAndEnd;
            sigemptyset(&removing.sa_mask);
            installed[i] = sigaction(EndingSignals[i], &removing, &previous[i]) == 0;
            sigaddset(&signals, EndingSignals[i]);
        }
    }
    ~TemporaryFileGuard()
    {
        temporaryToRemove = nullptr;
        for (std::size_t i = 0; i < EndingSignalCount; ++i)
            if (installed[i])
                sigaction(EndingSignals[i], &previous[i], nullptr);
    }
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

    // Makes the temporary file from the template (mkostemp) and arms the removal of it.
    int MakeAndArm(std::string* name)
    {
        sigset_t before;
        pthread_sigmask(SIG_BLOCK, &signals, &before);
        const int fd = mkostemp(&(*name)[0], O_CLOEXEC);
        const int saved = errno;
        if (fd >= 0)
            temporaryToRemove = name->c_str();
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        errno = saved;
        return fd;
    }
    // Renames the temporary file over the target (or removes it when `keep` is false) and
    // disarms the removal; the rename's result.
    bool RenameOrRemove(const std::string& name, const std::string& target, bool keep)
    {
        sigset_t before;
        pthread_sigmask(SIG_BLOCK, &signals, &before);
        bool renamed = keep && rename(name.c_str(), target.c_str()) == 0;
        const int saved = errno;
        if (!renamed)
            unlink(name.c_str());
        temporaryToRemove = nullptr;
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        errno = saved;
        return renamed;
    }

private:
    sigset_t signals;
    bool installed[EndingSignalCount];
    struct sigaction previous[EndingSignalCount];
};

}  // namespace

bool WriteFileReplacing(const std::string& path, const std::vector<unsigned char>& bytes,
                        std::string* error)
{
    if (path.empty() || path.find('\0') != std::string::npos) {
        *error = "no usable file name";
        return false;
    }
    // The target is looked at, never opened: a FIFO would block the open, a device would take
    // the bytes. Symbolic links are followed, also one that names no file yet, so the file
    // they lead to is the one replaced or made.
    std::string target;
    if (!FollowLinks(path, &target)) {
        *error = Reason(errno);
        return false;
    }
    // A file replaced keeps its permissions; a new one gets what a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    mode_t mode = 0666 & ~mask;
    struct stat info;
    if (lstat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            *error = NotRegularFile(info.st_mode);
            return false;
        }
        mode = info.st_mode & 0777;
    } else if (errno != ENOENT) {
        *error = Reason(errno);
        return false;
    }

    const std::size_t slash = target.find_last_of('/');
    std::string temporary =
        (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
        ".furdemo-XXXXXX";
    TemporaryFileGuard guard;
    const int fd = guard.MakeAndArm(&temporary);
    if (fd < 0) {
        *error = Reason(errno);
        return false;
    }
    // mkostemp makes the file for its owner only.
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!guard.RenameOrRemove(temporary, target, ok) && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok)
        *error = Reason(saved);
    return ok;
}
