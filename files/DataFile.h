// The demo's data files (textures and vertex programs) read once each, from one opening and
// within a size limit, and the one line reported about a file the demo cannot use.
#pragma once

#include <cstdint>
#include <string>

#include <sys/types.h>

// Reads the whole file through one opening into `bytes`. The file is opened without blocking
// (a FIFO without a writer opens at once), and only a regular file (after symbolic links) of
// at most maxBytes is read: a directory, FIFO, device or socket is refused, and so is a larger
// file, unread. False, with `bytes` empty and `problem` saying why in a few words, when the
// file cannot be opened or read or is refused.
bool ReadDataFile(const std::string& fileName, std::uint64_t maxBytes, std::string& bytes,
                  std::string& problem);

// The one line on standard error about a data file the demo cannot use:
// "furdemo: <file>: <problem>; <instead>", where `instead` says what the demo does without it.
// The parts are printed as strings, never used as a format.
void ReportDataFile(const std::string& fileName, const std::string& problem,
                    const std::string& instead);

// What kind of file the mode says it is: "a regular file", "a directory", "a FIFO",
// "a character device", "a block device", "a socket" or "a special file".
std::string FileKind(mode_t mode);

// Why a file that is not a regular file is refused, naming what it is instead:
// "refused: not a regular file but a directory" (or a FIFO, a device, a socket...).
std::string NotRegularFile(mode_t mode);
