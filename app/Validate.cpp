// The self-check: each golden case drawn by this same executable as a child process with the
// case's arguments, a screenshot and a report, then compared (PictureMatch.h) with the golden
// tolerance on the references' renderer and with the block measure on any other.
#include "app/Validate.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <IL/il.h>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/GoldenCases.h"
#include "app/PictureMatch.h"
#include "app/PngRead.h"
#include "files/DataFolder.h"
#include "platform/Platform.h"

// RunValidation finds the golden folder, reads the case list and takes the cases one after
// another: reference picture, child run, verdict, printed line. A case that fails is reported and
// passed over, so the later ones still run. Parent and child share nothing but files: the child
// leaves its screenshot, report and error text in a ScratchFolder, and the parent reads them once
// RunChild has returned. The renderer named in the report then decides which measure judges the
// picture.
extern char** environ;

namespace {

// A case that takes longer than this has hung; software rendering draws one in seconds.
constexpr int CaseSeconds = 300;

bool IsFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A file that cannot be opened gives an empty string, not an error, so callers cannot tell it from
// an empty file.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The closing newlines go first, or the search would stop at the last of them and return nothing:
// "a\nb\n\n" becomes "a\nb" and gives "b".
std::string LastLine(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    const std::size_t newline = text.find_last_of('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

// Runs the executable with `args`, standard output into /dev/null and standard error into
// `errorPath`; its exit status, or -1 when it could not start, ran too long or a signal ended it.
int RunChild(const std::string& executable, const std::vector<std::string>& args,
             const std::string& errorPath)
{
    // The pointers lead into the caller's strings, so `executable` and `args` must stay unchanged
    // until the spawn returns. The first entry is the program's own path by convention, and the
    // null ends the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int started =
        posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself; on failure there is no child to wait for.
    if (started != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(CaseSeconds);
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child still runs, which leads on to the deadline test and a
        // 20 ms sleep; a blocking wait could not notice a hung child.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            // The second wait collects the killed child, so no zombie stays behind and nothing
            // writes to the scratch files any more.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // An exit status lies in 0 to 255, so -1 cannot be mistaken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A temporary folder for the runs' files, removed with them.
class ScratchFolder {
public:
    // mkdtemp replaces the X's in place, hence the writable string. `path` stays empty when it
    // fails, and RunValidation tests for that.
    ScratchFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base && *base ? base : "/tmp") + "/furdemo-validate-XXXXXX";
        if (mkdtemp(&pattern[0]))
            path = pattern;
    }
    // The files go before the folder, since rmdir removes only an empty one. A file the child
    // never wrote makes unlink fail, which is ignored.
    ~ScratchFolder()
    {
        for (const std::string& file : files)
            unlink(file.c_str());
        if (!path.empty())
            rmdir(path.c_str());
    }
    // A copy would delete the same folder a second time.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Only notes the name for removal and creates nothing. A file put into the folder without
    // passing through here would keep rmdir from removing it.
    std::string File(const std::string& name)
    {
        files.push_back(path + "/" + name);
        return files.back();
    }
    std::string path;

private:
    std::vector<std::string> files;
};

// One line on standard output, flushed and checked.
bool Say(const std::string& line)
{
    std::string error;
    if (PlatformWriteStandardOutput(line + "\n", &error))
        return true;
    std::fprintf(stderr, "furdemo: --validate: cannot write to standard output: %s\n",
                 error.c_str());
    return false;
}

// Drops the line ending of renderer.txt, which would otherwise spoil the exact comparison with the
// reported renderer.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

// A named folder is returned without looking for the case list in it; that is left to
// RunValidation's reading of the list.
std::string ValidationFolder(const std::string& dataFolder)
{
    if (!dataFolder.empty())
        return dataFolder;
    for (const std::string& folder : {InstalledDataFolder(), PlatformExecutableFolder()})
        if (!folder.empty() && IsFile(folder + "/golden/cases.json"))
            return folder;
    return std::string();
}

int RunValidation(const CommandLineOptions& options)
{
    const std::string folder = ValidationFolder(options.dataFolder);
    if (folder.empty()) {
        std::fprintf(stderr,
                     "furdemo: --validate: no golden pictures (golden/cases.json) in the "
                     "installed data folder %s or beside the program in %s\n",
                     InstalledDataFolder().c_str(), PlatformExecutableFolder().c_str());
        return 1;
    }
    const std::string golden = folder + "/golden";
    std::vector<GoldenCase> cases;
    std::string error;
    if (!ReadGoldenCases(golden + "/cases.json", &cases, &error)) {
        std::fprintf(stderr, "furdemo: --validate: %s\n", error.c_str());
        return 1;
    }
    const std::string madeWith = Trimmed(ReadText(golden + "/renderer.txt"));
    const std::string executable = PlatformExecutablePath();
    ScratchFolder scratch;
    if (executable.empty() || scratch.path.empty()) {
        std::fprintf(stderr, "furdemo: --validate: %s\n",
                     executable.empty() ? "the program's own path is not known"
                                        : "no temporary folder can be made");
        return 1;
    }

    // From here to ilShutDown a failed case uses `continue`, not `return`, so the shutdown is
    // still reached.
    ilInit();
    int matching = 0;
    std::string renderer;
    bool said = true;
    for (const GoldenCase& c : cases) {
        RgbPicture reference;
        if (!ReadPngPicture(golden + "/" + c.name + ".png", &reference)) {
            // Say stands left of `&&` so that this line is attempted even after an earlier write
            // failed; `said` stays false once it is false.
            said =
                Say(c.name + ": FAILED: no readable reference " + golden + "/" + c.name + ".png") &&
                said;
            continue;
        }
        const std::string shot = scratch.File(c.name + ".png");
        const std::string report = scratch.File(c.name + ".json");
        const std::string errors = scratch.File(c.name + ".err");
        std::vector<std::string> args =
            GoldenCaseArguments(c, reference.width, reference.height, shot);
        args.insert(args.end(), {"--report", report, "--data", folder});
        const int status = RunChild(executable, args, errors);
        RgbPicture drawn;
        // An exit status of 0 with an unreadable screenshot fails too, and is then printed as
        // "ended with status 0".
        if (status != 0 || !ReadPngPicture(shot, &drawn)) {
            const std::string why = LastLine(ReadText(errors));
            said = Say(c.name + ": FAILED: the demo " +
                       (status < 0 ? std::string("did not finish")
                                   : "ended with status " + std::to_string(status)) +
                       (why.empty() ? std::string() : ": " + why)) &&
                   said;
            continue;
        }
        // The last argument turns exceptions off: a missing or broken report gives a discarded
        // value instead of ending the whole check.
        const nlohmann::json j = nlohmann::json::parse(ReadText(report), nullptr, false);
        if (!j.is_discarded() && j.is_object())
            renderer = j.value("renderer", "") + " / " + j.value("gl_version", "");
        // Name and version are compared as one string, so another driver version alone is enough
        // to switch to the block measure.
        const bool sameRenderer = renderer == madeWith;
        const PictureVerdict verdict = sameRenderer ? GoldenToleranceVerdict(reference, drawn)
                                                    : BlockMeasureVerdict(reference, drawn);
        matching += verdict.matches ? 1 : 0;
        said = Say(c.name + ": " + (verdict.matches ? "matches" : "DIFFERS") + " (" +
                   verdict.figures + ")") &&
               said;
    }
    ilShutDown();
    const bool sameRenderer = renderer == madeWith;
    said = Say("furdemo: " + std::to_string(matching) + " of " + std::to_string(cases.size()) +
               " golden pictures match, drawn by " + (renderer.empty() ? "?" : renderer) +
               (sameRenderer ? ", the references' renderer, with the golden tolerance"
                             : "; the references were made by " + madeWith +
                                   ", so with the block measure")) &&
           said;
    // Cases that failed were never added to `matching`, so they keep the count below the total.
    return matching == int(cases.size()) && said ? 0 : 1;
}
