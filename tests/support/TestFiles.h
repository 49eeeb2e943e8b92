// Files and environment for tests: the demo's run folder and the source tree, whole files read
// into memory, a working directory or an environment variable changed for a while, and
// temporary folders made and removed by the test itself.
#pragma once

#include <string>
#include <vector>

// The build's run folder: the demo binary and its three data files (FUR_RUN_DIR, else the
// folder the build was configured with).
std::string DemoRunDir();

// The source tree (FUR_SOURCE_DIR, else the one the build was configured from).
std::string SourceDir();

// A vertex program source of the tree (its path under the tree) with the strands' bend of
// data/FurBend.vsh in place of its line #include "FurBend.vsh", as the build makes it; empty
// when either file cannot be read or the source has no such line.
std::string SourceProgramWithBend(const std::string& path);

// An environment variable's value; empty when it is not set.
std::string EnvironmentValue(const char* name);

// The whole content of a file, byte for byte; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The names in a folder, sorted, "." and ".." left out; empty when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

// Copies a file byte for byte, replacing `to`; false when either side fails.
bool CopyWholeFile(const std::string& from, const std::string& to);

// An environment variable set for the object's lifetime, then restored (or unset, when it
// was not set before).
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name;
    std::string previous;
    bool hadOne = false;
};

// The working directory changed for the object's lifetime, and restored afterwards.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;
    bool Ok() const { return changed; }

private:
    std::string previous;
    bool changed = false;
};

// A fresh empty directory under the system's temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    // Leaves the folder in place when this goes, for a person to look at.
    void Keep() { kept = true; }

private:
    std::string path;
    bool kept = false;
};
