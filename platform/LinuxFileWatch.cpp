// Change notification for a few named files over inotify. The folder of each file is
// watched rather than the file, because editors often save by writing a new file and
// renaming it over the old one, which ends a watch on the old file itself.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

#include "platform/PlatformInternal.h"

namespace {

// Written, renamed into place, created (a FIFO or a link made in the file's place), deleted or
// renamed away: each may change what the file holds.
constexpr std::uint32_t ChangeEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM;

}  // namespace

bool WatchFiles(const std::vector<std::string>& fileNames)
{
    PlatformState& state = platformState;
    if (state.watchDescriptor < 0) {
        state.watchDescriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (state.watchDescriptor < 0) {
            SetPlatformError(std::string("cannot watch files: ") + std::strerror(errno));
            return false;
        }
    }
    for (const std::string& name : fileNames) {
        const std::size_t slash = name.find_last_of('/');
        const std::string folder =
            slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
        const std::string baseName = slash == std::string::npos ? name : name.substr(slash + 1);
        if (baseName.empty()) {
            SetPlatformError("cannot watch '" + name + "': not a file name");
            return false;
        }
        // Adding the same folder again returns the watch it already has.
        const int watch =
            inotify_add_watch(state.watchDescriptor, folder.c_str(), ChangeEvents | IN_ONLYDIR);
        if (watch < 0) {
            SetPlatformError("cannot watch '" + folder + "': " + std::strerror(errno));
            return false;
        }
        state.watchedFiles.push_back(PlatformState::WatchedFile{watch, baseName, name});
    }
    return true;
}

std::vector<std::string> ChangedWatchedFiles()
{
    PlatformState& state = platformState;
    std::vector<std::string> changed;
    if (state.watchDescriptor < 0)
        return changed;
    std::vector<bool> hit(state.watchedFiles.size(), false);
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(state.watchDescriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno != EAGAIN) {
            std::fprintf(stderr, "furdemo: --watch: cannot read the file changes: %s\n",
                         std::strerror(errno));
            std::fflush(stderr);
        }
        if (got <= 0)
            break;  // EAGAIN: nothing more pending
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
            // The kernel's queue overflowed: the events it dropped are gone, and any of the
            // files may have changed meanwhile.
            if (event->mask & IN_Q_OVERFLOW) {
                hit.assign(hit.size(), true);
                continue;
            }
            // A watched folder removed (or its file system unmounted): its files' changes are
            // not seen any more, which is said once; the files count as changed.
            if (event->mask & IN_IGNORED) {
                for (std::size_t i = 0; i < state.watchedFiles.size(); ++i)
                    if (state.watchedFiles[i].folderWatch == event->wd) {
                        hit[i] = true;
                        std::fprintf(stderr,
                                     "furdemo: --watch: the folder of %s is gone; its changes are "
                                     "no longer seen\n",
                                     state.watchedFiles[i].name.c_str());
                        std::fflush(stderr);
                        state.watchedFiles[i].folderWatch = -1;
                    }
                continue;
            }
            if (event->len == 0 || !(event->mask & ChangeEvents))
                continue;
            const std::string baseName(event->name, strnlen(event->name, event->len));
            for (std::size_t i = 0; i < state.watchedFiles.size(); ++i)
                if (state.watchedFiles[i].folderWatch == event->wd &&
                    state.watchedFiles[i].baseName == baseName)
                    hit[i] = true;
        }
    }
    for (std::size_t i = 0; i < state.watchedFiles.size(); ++i)
        if (hit[i])
            changed.push_back(state.watchedFiles[i].name);
    return changed;
}
