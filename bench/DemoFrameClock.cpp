// A frame clock for the real demo, loaded with LD_PRELOAD by scripts/bench.sh: it stands in
// front of SDL's buffer swap (the overlay's one swap a frame), notes the wall clock, the
// process's CPU time and its minor page faults at every swap, and at exit writes one line of
// medians per frame to the file named by FUR_FRAME_CLOCK_OUT. The first FUR_FRAME_CLOCK_SKIP
// frames (default 30) are start-up and are left out. With FUR_FRAME_CLOCK_MALLOC_DEFAULTS set,
// the demo's own malloc trim threshold is ignored, so that glibc's default can be measured
// against it in the same binary.
#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

struct Mark {
    double wallMs, cpuMs;
    long faults;
};

double ClockMs(clockid_t id)
{
    timespec t;
    clock_gettime(id, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Room for every frame of a measurement, reserved at load so that recording allocates nothing.
constexpr std::size_t MaxFrames = 1 << 16;

struct FrameClock {
    std::vector<Mark> marks;

    FrameClock() { marks.reserve(MaxFrames); }

    ~FrameClock()
    {
        const char* path = std::getenv("FUR_FRAME_CLOCK_OUT");
        const char* skipText = std::getenv("FUR_FRAME_CLOCK_SKIP");
        const std::size_t skip = skipText ? std::size_t(std::atol(skipText)) : 30;
        if (!path || marks.size() < skip + 2)
            return;
        std::vector<double> wall, cpu, faults;
        for (std::size_t i = skip + 1; i < marks.size(); ++i) {
            wall.push_back(marks[i].wallMs - marks[i - 1].wallMs);
            cpu.push_back(marks[i].cpuMs - marks[i - 1].cpuMs);
            faults.push_back(double(marks[i].faults - marks[i - 1].faults));
        }
        if (FILE* out = std::fopen(path, "w")) {
            std::fprintf(out, "frames %zu wall_ms %.3f cpu_ms %.3f minor_faults %.1f\n",
                         wall.size(), Median(wall), Median(cpu), Median(faults));
            std::fclose(out);
        }
    }
};

FrameClock frameClock;

using SwapFn = void (*)(void*);

}  // namespace

extern "C" int mallopt(int param, int value)
{
    if (param == M_TRIM_THRESHOLD && std::getenv("FUR_FRAME_CLOCK_MALLOC_DEFAULTS"))
        return 1;
    using MalloptFn = int (*)(int, int);
    static MalloptFn real = reinterpret_cast<MalloptFn>(dlsym(RTLD_NEXT, "mallopt"));
    return real ? real(param, value) : 0;
}

// SDL's prototype is void SDL_GL_SwapWindow(SDL_Window*); the window is only passed on.
extern "C" void SDL_GL_SwapWindow(void* window)
{
    static SwapFn real = reinterpret_cast<SwapFn>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real)
        real(window);
    if (frameClock.marks.size() >= MaxFrames)
        return;
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    frameClock.marks.push_back(
        {ClockMs(CLOCK_MONOTONIC), ClockMs(CLOCK_PROCESS_CPUTIME_ID), usage.ru_minflt});
}
