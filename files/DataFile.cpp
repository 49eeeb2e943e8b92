// Data files read whole through one opening, bounded in size and refused when they are not
// regular files (the words for such a file shared with the screenshot writer), and the
// report of a file the demo goes on without.
#include "files/DataFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string FileKind(mode_t mode)
{
    if (S_ISREG(mode))
        return "a regular file";
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a special file";
}

std::string NotRegularFile(mode_t mode)
{
    return "refused: not a regular file but " + FileKind(mode);
}

bool ReadDataFile(const std::string& fileName, std::uint64_t maxBytes, std::string& bytes,
                  std::string& problem)
{
    bytes.clear();
    problem.clear();
    // Without O_NONBLOCK a FIFO would block the open until a writer appears.
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        problem = std::string("cannot open it: ") + std::strerror(errno);
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        problem = std::string("cannot look at it: ") + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        problem = NotRegularFile(info.st_mode);
    } else if (std::uint64_t(info.st_size) > maxBytes) {
        problem = "refused: " + std::to_string(std::uint64_t(info.st_size)) +
                  " bytes, more than the " + std::to_string(maxBytes) + " accepted";
    } else {
        // The size is only a hint: the file may change while it is read. What fstat gave
        // is read in place; anything after it goes through a small block, and reading stops
        // one byte past the limit at the latest.
        bytes.resize(std::size_t(info.st_size));
        std::size_t have = 0;
        char block[1 << 16];
        for (;;) {
            const bool inPlace = have < bytes.size();
            char* into = inPlace ? &bytes[have] : block;
            std::size_t room = inPlace ? bytes.size() - have : sizeof block;
            if (!inPlace && have + room > maxBytes + 1)
                room = std::size_t(maxBytes + 1 - have);
            if (room == 0)
                break;
            const ssize_t got = read(fd, into, room);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                problem = std::string("cannot read it: ") + std::strerror(errno);
                break;
            }
            if (got == 0)
                break;
            if (!inPlace)
                bytes.append(block, std::size_t(got));
            have += std::size_t(got);
        }
        bytes.resize(have);
        if (problem.empty() && have > maxBytes)
            problem = "refused: it grew past the " + std::to_string(maxBytes) +
                      " bytes accepted while it was read";
    }
    close(fd);
    if (!problem.empty()) {
        bytes.clear();
        bytes.shrink_to_fit();
        return false;
    }
    return true;
}

void ReportDataFile(const std::string& fileName, const std::string& problem,
                    const std::string& instead)
{
    std::fprintf(stderr, "furdemo: %s: %s; %s\n", fileName.c_str(), problem.c_str(),
                 instead.c_str());
    std::fflush(stderr);
}
