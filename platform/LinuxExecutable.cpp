// The folder of the running executable, from the kernel's link to it, so that files installed
// beside it are found wherever the installed tree has been put.
#include <climits>

#include <unistd.h>

#include "platform/PlatformInternal.h"

std::string PlatformExecutableFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || std::size_t(length) >= sizeof path)
        return std::string();
    const std::string executable(path, std::size_t(length));
    const std::size_t slash = executable.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : executable.substr(0, slash);
}
