// The data-file lookup: working directory, installed data folder, or the folder named.
#include "files/DataFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/DataFile.h"
#include "platform/Platform.h"

DataFolderState dataFolderState;

void ResetDataFolders() { dataFolderState = {}; }

void SetDataFolder(const std::string& folder) { dataFolderState.named = folder; }

namespace {

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string Inside(const std::string& folder, const std::string& fileName)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + fileName;
    return folder + "/" + fileName;
}

// One line the first time a folder other than the working directory gives a file.
void Announce(const std::string& folder)
{
    std::vector<std::string>& announced = dataFolderState.announced;
    if (std::find(announced.begin(), announced.end(), folder) != announced.end())
        return;
    announced.push_back(folder);
    std::fprintf(stderr, "furdemo: reading data files from %s\n", folder.c_str());
    std::fflush(stderr);
}

}  // namespace

std::string DataFolderProblem(const std::string& folder)
{
    // Looked at, never opened: a FIFO named here must not block the start.
    struct stat info;
    if (stat(folder.c_str(), &info) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return FileKind(info.st_mode);
    // The files are opened by name inside it, which takes the right to search it.
    if (faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    return std::string();
}

std::string InstalledDataFolder()
{
    std::string folder = PlatformExecutableFolder();
    if (folder.empty())
        return std::string();
    // "../share/furdemo" from "/opt/x/bin" is "/opt/x/share/furdemo".
    std::string relative = FUR_DATA_FROM_BIN;
    while (relative.compare(0, 3, "../") == 0 && folder.size() > 1) {
        const std::size_t slash = folder.find_last_of('/');
        folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
        relative.erase(0, 3);
    }
    return Inside(folder, relative);
}

std::string DataFilePath(const std::string& fileName)
{
    const std::string& named = dataFolderState.named;
    if (!named.empty()) {
        Announce(named);
        return Inside(named, fileName);
    }
    if (Exists(fileName))
        return fileName;
    const std::string installed = InstalledDataFolder();
    if (installed.empty() && !dataFolderState.installedUnknownSaid) {
        // Where /proc is not mounted the executable's folder is unknown, and so is the
        // installed data folder beside it.
        dataFolderState.installedUnknownSaid = true;
        std::fprintf(stderr,
                     "furdemo: the installed data folder cannot be found (the system does not "
                     "say where this program is); name the data folder with --data DIR\n");
        std::fflush(stderr);
    }
    if (installed.empty() || !Exists(Inside(installed, fileName)))
        return fileName;  // read where it always was, and reported missing there
    Announce(installed);
    return Inside(installed, fileName);
}
