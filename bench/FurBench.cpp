// furbench: what one frame of the fur scene costs on this machine, measured in one run against
// GLSL renderers of the same shells, against two fills (the full window, and exactly the
// scene's fragments on the cheapest path) and against an empty frame, by wall clock and by CPU
// time; plus the set-up cost and the time to the first swapped frame.
#include <GL/gl.h>

#include <malloc.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "bench/BenchGl.h"
#include "bench/BuildCommit.h"
#include "bench/ModernPeer.h"
#include "bench/Options.h"
#include "bench/Report.h"
#include "bench/Startup.h"
#include "bench/Workloads.h"

namespace {

void Progress(int done, int total, const std::string& what)
{
    if (isatty(2)) {
        std::fprintf(stderr, "\r[furbench] %3d/%d %-48s", done, total, what.c_str());
        if (done == total)
            std::fputc('\n', stderr);
    } else {
        std::fprintf(stderr, "[furbench] %d/%d %s\n", done, total, what.c_str());
    }
    std::fflush(stderr);
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

Machine DescribeMachine(const Options& o)
{
    Machine m;
    m.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m.version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const GLubyte* glsl = glGetString(GL_SHADING_LANGUAGE_VERSION);
    m.glsl = glsl ? reinterpret_cast<const char*>(glsl) : "";
    // The processors this process may run on (taskset narrows them), not the machine's.
    cpu_set_t affinity;
    CPU_ZERO(&affinity);
    m.cores = sched_getaffinity(0, sizeof affinity, &affinity) == 0
                  ? unsigned(CPU_COUNT(&affinity))
                  : std::thread::hardware_concurrency();
    const char* display = std::getenv("DISPLAY");
    m.display = display ? display : "";
    const char* threads = std::getenv("LP_NUM_THREADS");
    m.threads = threads && *threads ? threads : "default";
    m.commit = o.commit.empty() ? FUR_BUILD_COMMIT : o.commit;
    return m;
}

// Output paths are taken relative to where furbench was started, not the run folder.
void AnchorPaths(Options& o)
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return;
    for (std::string* path : {&o.jsonPath, &o.markdownPath, &o.plotDataPath, &o.dumpDir})
        if (!path->empty() && (*path)[0] != '/')
            *path = std::string(cwd) + "/" + *path;
}

}  // namespace

int main(int argc, char** argv)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point mainStart = Clock::now();
    // The demo's malloc setting (its main makes the same call), so that the driver's
    // per-frame memory behaves as it does there.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    Options o;
    if (!ParseOptions(argc, argv, o))
        return 2;
    AnchorPaths(o);
    if (chdir(o.runDir.c_str()) != 0) {
        std::fprintf(stderr, "furbench: cannot enter the run folder %s\n", o.runDir.c_str());
        return 2;
    }

    RunData data;
    const int total = WorkloadCount(o);
    int done = 0;
    for (std::size_t si = 0; si < o.sizes.size() && !BenchInterrupted; ++si) {
        const Size& size = o.sizes[si];
        Startup sizeStartup;
        std::string error;
        if (!OpenSize(size, sizeStartup, error)) {
            std::fprintf(stderr, "furbench: %s: %s\n", size.Name().c_str(), error.c_str());
            data.errors.push_back(size.Name() + ": " + error);
            CloseSize();
            continue;
        }
        if (si == 0) {
            data.startup = sizeStartup;
            data.startup.mainToFirstFrame =
                std::chrono::duration<double, std::milli>(Clock::now() - mainStart).count();
            data.startup.execToFirstFrame = ExecToNowMs();
            data.machine = DescribeMachine(o);
            Progress(done, total, "set-up split");
            MeasureSetupSplit(o.setupReps, data.split);
        }
        const Clock::time_point t0 = Clock::now();
        if (!BenchGlReady(error) || !PeerInit(error)) {
            // Without these only the scene's own frames and the full-window fill can run.
            std::fprintf(stderr, "furbench: the GLSL peers and the fragment count cannot run: %s\n",
                         error.c_str());
            data.errors.push_back("peers: " + error);
            std::vector<std::string> kept;
            for (const std::string& w : o.workloads)
                if (w == workload::Ours || w == workload::WindowFill || w == workload::Floor ||
                    w == workload::Fins || w == workload::Gravity || w == workload::Wind)
                    kept.push_back(w);
            o.workloads = kept;
        }
        glFinish();
        if (si == 0)
            data.startup.peerInit =
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        RunSize(o, size, done, total, Progress, data);
        PeerShutdown();
        CloseSize();
    }
    Progress(total, total, BenchInterrupted ? "interrupted" : "done");

    std::fputs(MarkdownReport(o, data).c_str(), stdout);
    const struct {
        const std::string& path;
        std::string text;
    } outputs[] = {{o.jsonPath, o.jsonPath.empty() ? "" : JsonReport(o, data).dump(1) + "\n"},
                   {o.markdownPath, o.markdownPath.empty() ? "" : MarkdownBlocks(o, data)},
                   {o.plotDataPath, o.plotDataPath.empty() ? "" : PlotData(o, data)}};
    for (const auto& out : outputs)
        if (!out.path.empty() && !WriteTextFile(out.path, out.text)) {
            std::fprintf(stderr, "furbench: cannot write %s\n", out.path.c_str());
            return 1;
        }
    if (BenchInterrupted)
        return 130;
    return data.results.empty() ? 1 : 0;
}
