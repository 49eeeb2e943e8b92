// The folder of the running executable, from the kernel's link to it, so that files installed
// beside it are found wherever the installed tree has been put.
#include <climits>

#include <unistd.h>

#include "platform/PlatformInternal.h"

std::string PlatformExecutablePath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || std::size_t(length) >= sizeof path)
        return std::string();
    return std::string(path, std::size_t(length));
}

std::string PlatformExecutableFolder()
{
    const std::string executable = PlatformExecutablePath();
    if (executable.empty())
        return std::string();
    const std::size_t slash = executable.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : executable.substr(0, slash);
}
