// Files for tests: the run folder, whole-file reading, working directories, temporary folders.
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Works depth first, because rmdir removes only an empty folder. Failures are ignored along the
// way, so an entry that cannot be deleted leaves its parent folders standing too.
void RemoveTree(const std::string& path)
{
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + "/" + name;
            struct stat info;
            // lstat does not follow links: a symbolic link to a folder is unlinked itself, and the
            // folder it points to keeps its contents.
            if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                // A test may have taken away a folder's permissions; the owner needs them back
                // before the folder can be listed and emptied.
                chmod(child.c_str(), 0700);
                RemoveTree(child);
            } else {
                unlink(child.c_str());
            }
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

}  // namespace

std::string DemoRunDir()
{
    if (const char* dir = std::getenv("FUR_RUN_DIR"))
        return dir;
    return FUR_RUN_DIR_DEFAULT;
}

std::string SourceDir()
{
    if (const char* dir = std::getenv("FUR_SOURCE_DIR"))
        return dir;
    return FUR_SOURCE_DIR_DEFAULT;
}

std::string SourceProgramWithBend(const std::string& path)
{
    // The newline belongs to the marker, so the bend's text takes the place of the whole line.
    // Only the first such line is replaced.
    const std::string marker = "#include \"FurBend.vsh\"\n";
    std::string text = ReadWholeFile(SourceDir() + "/" + path);
    const std::string bend = ReadWholeFile(SourceDir() + "/data/FurBend.vsh");
    const std::size_t at = text.find(marker);
    if (bend.empty() || at == std::string::npos)
        return std::string();
    return text.replace(at, marker.size(), bend);
}

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool CopyWholeFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return bool(in) && bool(out);
}

ScopedEnvironment::ScopedEnvironment(const char* variable, const std::string& value)
    : name(variable)
{
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. The
    // flag tells a variable set to an empty value from one that was not set.
    if (const char* old = std::getenv(variable)) {
        previous = old;
        hadOne = true;
    }
    setenv(variable, value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (hadOne)
        setenv(name.c_str(), previous.c_str(), 1);
    else
        unsetenv(name.c_str());
}

WorkingDirectory::WorkingDirectory(const std::string& path)
{
    char cwd[4096];
    // On this early return `changed` stays false, so Ok() reports it and the destructor leaves the
    // working directory alone.
    if (path.empty() || !getcwd(cwd, sizeof cwd))
        return;
    previous = cwd;
    changed = chdir(path.c_str()) == 0;
}

WorkingDirectory::~WorkingDirectory()
{
    // A destructor should not throw, so a failed return is recorded as a test failure instead.
    if (changed && chdir(previous.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << previous;
}

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp needs the six X's at the end and overwrites them in
    // place: with TMPDIR=/var/tmp the pattern /var/tmp/furtest-XXXXXX becomes the new folder's
    // real name.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/furtest-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    path = pattern;
}

TempDir::~TempDir()
{
    if (!kept)
        RemoveTree(path);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const
{
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    // readdir gives names in no particular order; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}
