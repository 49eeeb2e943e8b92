// A file the program writes (a screenshot, a report, a generated texture), replaced whole or
// not at all.
#pragma once

#include <string>
#include <vector>

// Puts `bytes` at `path` whole or not at all: they go into a new temporary file in the
// target's folder, every write, the sync and the close checked, and that file is renamed over
// the target. Symbolic links are followed, a dangling one too (the file it names is made); a
// file replaced keeps its permission bits. A target that exists and is not a regular file is
// refused without being opened, so a FIFO cannot block and a device takes nothing. On failure
// the target is as it was, no temporary file is left, and *error holds the reason: the
// system's own words (strerror) or the refusal. A signal that ends the program while the
// temporary file exists (SIGHUP, SIGQUIT, SIGUSR1... with their default action) removes it
// first.
bool WriteFileReplacing(const std::string& path, const std::vector<unsigned char>& bytes,
                        std::string* error);
