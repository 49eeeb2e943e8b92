// Change notification for a few named files over inotify. The folder of each file is
// watched rather than the file, because editors often save by writing a new file and
// renaming it over the old one, which ends a watch on the old file itself. A folder is
// followed by its name: when it is removed or renamed away, the watch moves to the folder that
// has the name next.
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
// The watched folder itself renamed (the watch would follow it to its new name).
constexpr std::uint32_t FolderEvents = IN_MOVE_SELF;

int WatchFolder(int descriptor, const std::string& folder)
{
    return inotify_add_watch(descriptor, folder.c_str(), ChangeEvents | FolderEvents | IN_ONLYDIR);
}

void SayFolder(const std::string& file, const char* what)
{
    std::fprintf(stderr, "furdemo: --watch: the folder of %s %s\n", file.c_str(), what);
    std::fflush(stderr);
}

// The files of the folder watched by `watch`: gone from it, with one line each, and changed.
void FolderGone(int watch, std::vector<bool>& hit)
{
    std::vector<PlatformState::WatchedFile>& files = platformState.watchedFiles;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].folderWatch == watch) {
            hit[i] = true;
            files[i].folderWatch = -1;
            SayFolder(files[i].name, "is gone; a new folder of its name is watched once made");
        }
}

// A watched folder was renamed: unless its name still leads to it (".", a folder renamed back
// at once), the watch leaves it for whatever has the name now.
void FolderRenamed(int watch, std::vector<bool>& hit)
{
    PlatformState& state = platformState;
    for (const PlatformState::WatchedFile& file : state.watchedFiles) {
        if (file.folderWatch != watch)
            continue;
        if (WatchFolder(state.watchDescriptor, file.folder) == watch)
            return;
        inotify_rm_watch(state.watchDescriptor, watch);
        FolderGone(watch, hit);
        return;
    }
}

// Folders that were gone and have a folder of their name again are watched from now on; their
// files count as changed.
void WatchFoldersBack(std::vector<bool>& hit)
{
    PlatformState& state = platformState;
    for (std::size_t i = 0; i < state.watchedFiles.size(); ++i) {
        PlatformState::WatchedFile& file = state.watchedFiles[i];
        if (file.folderWatch >= 0)
            continue;
        file.folderWatch = WatchFolder(state.watchDescriptor, file.folder);
        if (file.folderWatch >= 0) {
            hit[i] = true;
            SayFolder(file.name, "is back; its changes are seen again");
        }
    }
}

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
        const int watch = WatchFolder(state.watchDescriptor, folder);
        if (watch < 0) {
            SetPlatformError("cannot watch '" + folder + "': " + std::strerror(errno));
            return false;
        }
        state.watchedFiles.push_back(PlatformState::WatchedFile{watch, folder, baseName, name});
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
            // not seen until a folder of its name is there again; the files count as changed.
            if (event->mask & IN_IGNORED) {
                FolderGone(event->wd, hit);
                continue;
            }
            if (event->mask & IN_MOVE_SELF) {
                FolderRenamed(event->wd, hit);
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
    WatchFoldersBack(hit);
    for (std::size_t i = 0; i < state.watchedFiles.size(); ++i)
        if (hit[i])
            changed.push_back(state.watchedFiles[i].name);
    return changed;
}
