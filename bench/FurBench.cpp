// furbench: what one frame of the fur scene costs on this machine, measured in one run against
// an instanced GLSL renderer of the same shells, against bare full-window fill and against an
// empty frame; plus the set-up cost and the time to the first swapped frame.
#include <GL/gl.h>
#include <GL/glext.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/MainLoop.h"
#include "app/base/RenderContext.h"
#include "app/WindowProc.h"
#include "bench/BenchStats.h"
#include "bench/JsonWriter.h"
#include "bench/ModernPeer.h"
#include "bench/SvgPlot.h"
#include "geometry/Noise.h"
#include "geometry/Surface.h"
#include "geometry/Terrain.h"
#include "glext/Extensions.h"
#include "math/Camera.h"
#include "overlay/Overlay.h"
#include "scene/FurScene.h"
#include "scene/VertexProgram.h"

#ifndef FUR_RUN_DIR
#define FUR_RUN_DIR "."
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

// Set by the frame measurements while a frame is timed in two halves; called by the wrapped
// FinishFrame just before the real one, inside the scene's own SceneRender as in ours.
static std::function<void()> BeforeFinishFrame;

// The link maps every call of FinishFrame outside the overlay onto this wrapper
// (--wrap of its mangled name, see bench/CMakeLists.txt).
extern "C" void __real__Z11FinishFramev();
extern "C" void __wrap__Z11FinishFramev()
{
    if (BeforeFinishFrame)
        BeforeFinishFrame();
    __real__Z11FinishFramev();
}

namespace {

constexpr const char* ModelNames[2] = {"torus", "terrain"};
constexpr float Pi = 3.1415927f;

struct Size {
    int width;
    int height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

struct Options {
    std::vector<Size> sizes = {{640, 360}, {1280, 720}};
    std::vector<unsigned> shells = {1, 2, 4, 8, 16, 30, 64, 128, 256};
    std::vector<int> models = {1, 0};
    bool ours = true, peer = true, fill = true, floor = true;
    int frames = 20;
    int demoFrames = 5;
    int warmup = 3;
    // A pass stops early, once it holds at least MinFramesUnderBudget frames, when it has
    // taken this long: the slowest workloads then keep the run within minutes.
    double passBudgetMs = 3000;
    int setupReps = 5;
    std::string jsonPath;
    std::string svgPath;
    std::string dumpDir;  // where the compared pictures go as PPM files; empty for none
    std::string runDir = FUR_RUN_DIR;
};

// Samples of one workload at one size, model and shell count. Split frames have a glFinish
// before FinishFrame (draw | overlay and swap); demo frames run as the demo runs them, with
// only the closing glFinish.
struct Result {
    Size size;
    std::string model;  // "torus", "terrain", or "none" for fill and floor
    std::string workload;
    unsigned shells;
    std::vector<double> draw, overlay, frame, demo;
};

struct Coverage {
    Size size;
    std::string model;
    unsigned shells;
    long oursPixels;
    long peerPixels;
    long mismatched;  // pixels covered by exactly one of the two
    double countDiffPct;
    double mismatchPct;
    double meanColourDiff;  // mean absolute channel difference (0..255) where both cover
};

struct SetupSplit {
    std::vector<double> tessellation, noise, terrain, programs, texture;
};

struct Startup {
    double mainToFirstFrame = 0;
    double execToFirstFrame = -1;  // from /proc, 10 ms resolution; -1 when unknown
    double sceneInit = 0;
    double firstFrame = 0;
    double peerInit = 0;
};

struct Machine {
    std::string renderer, version, glsl, display;
    unsigned cores = 0;
};

constexpr int MinFramesUnderBudget = 8;

bool interrupted = false;

// ---- Options ------------------------------------------------------------------------------

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            out.push_back(item);
    return out;
}

void Usage()
{
    std::fprintf(stderr,
        "usage: furbench [options]\n"
        "  --sizes WxH[,WxH...]     window sizes (default 640x360,1280x720)\n"
        "  --shells N[,N...]        shell counts (default 1,2,4,8,16,30,64,128,256)\n"
        "  --models LIST            terrain,torus (default both)\n"
        "  --workloads LIST         ours,peer,fill,floor (default all)\n"
        "  --frames K               timed frames of the split pass (default 20)\n"
        "  --demo-frames D          timed frames of the demo pass (default 5)\n"
        "  --budget-ms MS           a pass stops after MS once it has 8 frames (default 3000;\n"
        "                           0 for no limit)\n"
        "  --warmup W               warm-up frames per workload (default 3)\n"
        "  --setup-reps R           repetitions of the set-up split (default 5)\n"
        "  --run-dir DIR            folder with p1.vsh, p2.vsh, grass2.tga\n"
        "  --json FILE              write the results as JSON\n"
        "  --svg FILE               write the frame-time plot as SVG\n"
        "  --dump DIR               write the pictures compared for coverage as PPM files\n");
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        const std::size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        } else if (arg != "--help" && arg != "-h") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "furbench: %s needs a value\n", arg.c_str());
                return false;
            }
            value = argv[++i];
        }
        if (arg == "--help" || arg == "-h") {
            Usage();
            std::exit(0);
        } else if (arg == "--sizes") {
            o.sizes.clear();
            for (const std::string& s : SplitList(value)) {
                Size size = {0, 0};
                if (std::sscanf(s.c_str(), "%dx%d", &size.width, &size.height) != 2 ||
                    size.width < 16 || size.height < 16 || size.width > 8192 || size.height > 8192) {
                    std::fprintf(stderr, "furbench: bad size '%s'\n", s.c_str());
                    return false;
                }
                o.sizes.push_back(size);
            }
        } else if (arg == "--shells") {
            o.shells.clear();
            for (const std::string& s : SplitList(value)) {
                const long n = std::strtol(s.c_str(), nullptr, 10);
                if (n < 1 || n > 100000) {
                    std::fprintf(stderr, "furbench: bad shell count '%s'\n", s.c_str());
                    return false;
                }
                o.shells.push_back(unsigned(n));
            }
        } else if (arg == "--models") {
            o.models.clear();
            for (const std::string& s : SplitList(value)) {
                if (s == "terrain") o.models.push_back(1);
                else if (s == "torus") o.models.push_back(0);
                else {
                    std::fprintf(stderr, "furbench: unknown model '%s'\n", s.c_str());
                    return false;
                }
            }
        } else if (arg == "--workloads") {
            o.ours = o.peer = o.fill = o.floor = false;
            for (const std::string& s : SplitList(value)) {
                if (s == "ours") o.ours = true;
                else if (s == "peer") o.peer = true;
                else if (s == "fill") o.fill = true;
                else if (s == "floor") o.floor = true;
                else {
                    std::fprintf(stderr, "furbench: unknown workload '%s'\n", s.c_str());
                    return false;
                }
            }
        } else if (arg == "--frames") {
            o.frames = std::atoi(value.c_str());
        } else if (arg == "--demo-frames") {
            o.demoFrames = std::atoi(value.c_str());
        } else if (arg == "--budget-ms") {
            o.passBudgetMs = std::atof(value.c_str());
        } else if (arg == "--warmup") {
            o.warmup = std::atoi(value.c_str());
        } else if (arg == "--setup-reps") {
            o.setupReps = std::atoi(value.c_str());
        } else if (arg == "--run-dir") {
            o.runDir = value;
        } else if (arg == "--json") {
            o.jsonPath = value;
        } else if (arg == "--dump") {
            o.dumpDir = value;
        } else if (arg == "--svg") {
            o.svgPath = value;
        } else {
            std::fprintf(stderr, "furbench: unknown option '%s'\n", arg.c_str());
            Usage();
            return false;
        }
    }
    if (o.frames < 1 || o.demoFrames < 1 || o.warmup < 0 || o.setupReps < 1 || o.passBudgetMs < 0) {
        std::fprintf(stderr, "furbench: --frames, --demo-frames and --setup-reps need at least 1, "
                             "--warmup and --budget-ms at least 0\n");
        return false;
    }
    if (o.sizes.empty() || o.shells.empty() || o.models.empty()) {
        std::fprintf(stderr, "furbench: empty list of sizes, shells or models\n");
        return false;
    }
    return true;
}

// ---- Progress ----------------------------------------------------------------------------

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

// ---- Frames -------------------------------------------------------------------------------

// The window's messages are taken but not dispatched: the bench drives every frame itself.
// A close request (the window's, or SIGINT and SIGTERM through SDL) stops the run.
void DrainMessages()
{
    MSG msg;
    while (PeekMessage(&msg)) {
        if (msg.message == WM_QUIT || msg.message == WM_CLOSE || msg.message == WM_DESTROY)
            interrupted = true;
    }
}

// The help and value lines SceneRender queues each frame, for the frames the scene does not
// draw, so that every workload carries the same overlay.
void QueueSceneLines(const FurModel& m)
{
    if (ExtensionFlags.GL_EXT_texture_filter_anisotropic) {
        GLfloat maxAnisotropy = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
        HudPrint("Q for anisotropy of %.2f", double(maxAnisotropy));
    }
    HudPrint("1 and 2 change models");
    HudPrint("A/Y change fur size, currently %f", double(m.furSize));
    HudPrint("S/X change fur height, currently %f", double(m.furHeight));
    HudPrint("D/C change number of fur layers, currently %i", int(m.layerCount));
    HudPrint("F/V en-/disable blending");
}

// N full-window quads, textured, alpha-tested against the shell thresholds, each nearer than
// the one before so that it passes the depth test like a rising shell; fixed-function.
void DrawFillQuads(unsigned count, int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const float s = float(width) / 256.0f;  // about one texel per pixel
    const float t = float(height) / 256.0f;
    for (unsigned i = 0; i < count; ++i) {
        const float f = ShellFraction(i, count);
        glAlphaFunc(GL_GEQUAL, f);
        const float g = float(0.3 + 0.7 * double(f));
        glColor3f(g, g, g);
        const float z = 0.9f - 1.8f * f;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(-1, -1, z);
        glTexCoord2f(s, 0);
        glVertex3f(1, -1, z);
        glTexCoord2f(s, t);
        glVertex3f(1, 1, z);
        glTexCoord2f(0, t);
        glVertex3f(-1, 1, z);
        glEnd();
    }
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// One frame timed in two halves: up to a glFinish just before FinishFrame, and FinishFrame
// (overlay, flush, swap) up to a closing glFinish.
void MeasureSplit(const std::function<void()>& frame, Result& r)
{
    Clock::time_point mid;
    bool reached = false;
    BeforeFinishFrame = [&] {
        glFinish();
        mid = Clock::now();
        reached = true;
    };
    const Clock::time_point t0 = Clock::now();
    frame();
    glFinish();
    const Clock::time_point t1 = Clock::now();
    BeforeFinishFrame = nullptr;
    if (!reached)
        mid = t1;
    r.draw.push_back(Ms(t0, mid));
    r.overlay.push_back(Ms(mid, t1));
    r.frame.push_back(Ms(t0, t1));
    RecordFrameTime(float(Ms(t0, t1) / 1000.0));
}

// One frame as the demo's loop runs it, finished with glFinish before the clock is read.
double MeasureDemo(const std::function<void()>& frame)
{
    const Clock::time_point t0 = Clock::now();
    frame();
    glFinish();
    const double ms = Ms(t0, Clock::now());
    RecordFrameTime(float(ms / 1000.0));
    return ms;
}

// The frame's picture just before the overlay goes on, bottom row first, RGBA.
struct Picture {
    int width, height;
    std::vector<unsigned char> rgba;
    const unsigned char* background;
    // Differs from the background colour by more than one step in some channel.
    bool Covered(std::size_t i) const
    {
        const unsigned char* p = &rgba[i * 4];
        return std::abs(p[0] - background[0]) > 1 || std::abs(p[1] - background[1]) > 1 ||
               std::abs(p[2] - background[2]) > 1;
    }
    std::size_t Pixels() const { return std::size_t(width) * std::size_t(height); }
};

Picture Capture(const std::function<void()>& frame, int width, int height,
                const unsigned char* background)
{
    Picture picture{width, height, std::vector<unsigned char>(std::size_t(width) * std::size_t(height) * 4),
                    background};
    BeforeFinishFrame = [&] {
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    };
    frame();
    glFinish();
    BeforeFinishFrame = nullptr;
    return picture;
}

// Binary PPM, top row first.
void WritePpm(const std::string& path, const Picture& picture)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x)
            out.write(reinterpret_cast<const char*>(&picture.rgba[(std::size_t(y) * picture.width + x) * 4]), 3);
}

// One workload of a group: its samples and the frame it draws.
struct Job {
    Result result;
    std::function<void()> frame;
};

// Runs the jobs' frames in turn, one frame of each per round, so that the machine's changing
// load falls on all of them alike: warm-up rounds, then the split rounds, then the demo
// rounds. A pass stops early once it holds MinFramesUnderBudget rounds and has used its
// budget (per job).
void RunGroup(const Options& o, std::vector<Job>& jobs)
{
    for (int i = 0; i < o.warmup; ++i)
        for (Job& job : jobs)
            MeasureDemo(job.frame);
    const double budget = o.passBudgetMs * double(jobs.size());
    auto overBudget = [&o, budget](Clock::time_point start, int rounds) {
        return o.passBudgetMs > 0 && rounds >= MinFramesUnderBudget && Ms(start, Clock::now()) > budget;
    };
    Clock::time_point start = Clock::now();
    for (int i = 0; i < o.frames && !overBudget(start, i) && !interrupted; ++i) {
        for (Job& job : jobs)
            MeasureSplit(job.frame, job.result);
        DrainMessages();
    }
    start = Clock::now();
    for (int i = 0; i < o.demoFrames && !overBudget(start, i) && !interrupted; ++i) {
        for (Job& job : jobs)
            job.result.demo.push_back(MeasureDemo(job.frame));
        DrainMessages();
    }
}

// ---- Set-up -------------------------------------------------------------------------------

// The start of this process from /proc (clock ticks since boot) against the boot-time clock.
double ExecToNowMs()
{
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::stringstream fields(text.substr(close + 2));
    std::string field;
    // After the command come state (field 3) ... starttime (field 22).
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            const double ticks = std::strtod(field.c_str(), nullptr);
            const long hz = sysconf(_SC_CLK_TCK);
            timespec now;
            if (hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
                return -1;
            const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
            return nowMs - ticks * 1000.0 / double(hz);
        }
    }
    return -1;
}

// The steps of SceneInit that cost time, each called as the scene calls it and in its order,
// timed to a glFinish; what they create is deleted again and the scene's texture rebound.
void MeasureSetupSplit(int reps, SetupSplit& split)
{
    for (int rep = 0; rep < reps; ++rep) {
        Clock::time_point t0 = Clock::now();
        const unsigned torusList = glGenLists(1);
        glNewList(torusList, GL_COMPILE);
        TessellateSurface(0, 2.0f * Pi, 30, 0, 2.0f * Pi, 30, TorusPoint, true);
        glEndList();
        glFinish();
        Clock::time_point t1 = Clock::now();
        split.tessellation.push_back(Ms(t0, t1));

        t0 = Clock::now();
        SeedRandom(2000);
        FillNoiseLattice();
        t1 = Clock::now();
        split.noise.push_back(Ms(t0, t1));

        t0 = Clock::now();
        SetTerrainGrid(30, 30);
        const unsigned terrainList = BuildTerrain();
        glFinish();
        t1 = Clock::now();
        split.terrain.push_back(Ms(t0, t1));

        // Each compilation adds a persistent overlay line; those are taken back afterwards
        // so that later frames draw the same overlay as before.
        const std::size_t logLines = LogLines.size();
        t0 = Clock::now();
        unsigned p1 = LoadVertexProgram("p1.vsh");
        unsigned p2 = LoadVertexProgram("p2.vsh");
        glFinish();
        t1 = Clock::now();
        split.programs.push_back(Ms(t0, t1));
        LogLines.resize(logLines);

        t0 = Clock::now();
        GLuint texture = LoadTexture("grass2.tga", false);
        glFinish();
        t1 = Clock::now();
        split.texture.push_back(Ms(t0, t1));

        glDeleteLists(torusList, 1);
        glDeleteLists(terrainList, 1);
        glext::glDeleteProgramsARB(1, &p1);
        glext::glDeleteProgramsARB(1, &p2);
        glDeleteTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, FurTexture);
    }
}

// Column-major 4x4 product a * b.
void Multiply(const float* a, const float* b, float* out)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += double(a[k * 4 + r]) * double(b[c * 4 + k]);
            out[c * 4 + r] = float(sum);
        }
}

// The projection and model-view the scene's vertex programs see: ViewMatrix, then the
// model's translation by (0, -4, 0).
void SceneMvp(float* mvp)
{
    float projection[16], modelView[16];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ApplyView();
    glTranslatef(0, -4, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glPopMatrix();
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    Multiply(projection, modelView, mvp);
}

// ---- One window size ------------------------------------------------------------------------

struct SizeRun {
    Size size;
    bool ok = false;
    std::string error;
};

// The start-up of the demo up to its first frame: the hidden window, the render context, the
// resize that sets the projection, the first paint's loading text, SceneInit and SceneRender.
bool OpenSize(const Size& size, Startup& startup, std::string& error)
{
    if (!RegisterWindowClass("glclass", MainWindowProc)) {
        error = std::string("cannot register the window class: ") + PlatformLastError();
        return false;
    }
    MainWindow = CreateMainWindow("glclass", "glwin", size.width, size.height);
    if (!MainWindow) {
        error = std::string("cannot create the window: ") + PlatformLastError();
        return false;
    }
    if (!InitRenderContext()) {
        error = "OpenGL couldn't be set up";
        return false;
    }
    int w = 0, h = 0;
    GetClientSize(MainWindow, &w, &h);
    if (w != size.width || h != size.height) {
        error = "the drawable is " + std::to_string(w) + "x" + std::to_string(h) + ", not " +
                size.Name() + " (is the screen big enough?)";
        return false;
    }
    MainWindowProc(MainWindow, WM_SIZE, 0, MakeLParam(size.width, size.height));
    DrawLoadingText(MainWindow, WindowDC, "Loading...");

    const Clock::time_point t0 = Clock::now();
    if (!SceneInit()) {
        error = "SceneInit failed (no GL_ARB_vertex_program)";
        return false;
    }
    glFinish();
    const Clock::time_point t1 = Clock::now();
    SceneRender();
    glFinish();
    const Clock::time_point t2 = Clock::now();
    startup.sceneInit = Ms(t0, t1);
    startup.firstFrame = Ms(t1, t2);
    return true;
}

void CloseSize()
{
    PeerShutdown();
    SceneShutdown();
    ReleaseRenderContext();
    if (MainWindow)
        DestroyMainWindow(MainWindow);
    MainWindow = nullptr;
    PlatformShutdown();
    // The next window starts from the state the demo starts from.
    LogLines.clear();
    HudLines.clear();
    FrameTimeCount = 0;
    CurrentModel = 1;
}

// Runs every workload at one size; the results are appended.
void RunSize(const Options& o, const Size& size, int& done, int total, std::vector<Result>& results,
             std::vector<Coverage>& coverage)
{
    const int w = size.width, h = size.height;
    float mvp[16];
    SceneMvp(mvp);

    unsigned char background[4] = {0, 0, 0, 0};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, background);

    auto oursFrame = [](int model) {
        return [model] {
            CurrentModel = model;
            SceneRender();
        };
    };
    auto peerFrame = [&mvp](int model) {
        return [model, &mvp] {
            const FurModel& m = FurModels[model];
            QueueSceneLines(m);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            PeerDraw(model, m.layerCount, m.furHeight, m.furSize, mvp);
            FinishFrame();
        };
    };

    if (o.floor && !interrupted) {
        Progress(done, total, size.Name() + " floor");
        std::vector<Job> jobs;
        jobs.push_back({Result{size, "none", "floor", 0, {}, {}, {}, {}}, [] {
                            QueueSceneLines(FurModels[1]);
                            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                            FinishFrame();
                        }});
        // The same frame without the overlay: what the swap alone costs.
        jobs.push_back({Result{size, "none", "swap", 0, {}, {}, {}, {}}, [] {
                            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                            if (BeforeFinishFrame)
                                BeforeFinishFrame();
                            SwapBuffers(WindowDC);
                        }});
        RunGroup(o, jobs);
        results.push_back(jobs[0].result);
        results.push_back(jobs[1].result);
        ++done;
    }

    const unsigned savedLayers[2] = {FurModels[0].layerCount, FurModels[1].layerCount};
    for (unsigned n : o.shells) {
        if (interrupted)
            break;
        FurModels[0].layerCount = n;
        FurModels[1].layerCount = n;
        std::vector<Job> jobs;
        for (int model : o.models) {
            const std::string name = ModelNames[model];
            if (o.ours)
                jobs.push_back({Result{size, name, "ours", n, {}, {}, {}, {}}, oursFrame(model)});
            if (o.peer)
                jobs.push_back({Result{size, name, "peer", n, {}, {}, {}, {}}, peerFrame(model)});
        }
        if (o.fill)
            jobs.push_back({Result{size, "none", "fill", n, {}, {}, {}, {}}, [n, w, h] {
                                QueueSceneLines(FurModels[1]);
                                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                                DrawFillQuads(n, w, h);
                                FinishFrame();
                            }});
        Progress(done, total, size.Name() + " " + std::to_string(n) + " shells");
        RunGroup(o, jobs);
        for (const Job& job : jobs)
            results.push_back(job.result);
        done += int(jobs.size());

        for (int model : o.models) {
            if (!o.ours || !o.peer)
                break;
            const std::string name = ModelNames[model];
            const Picture a = Capture(oursFrame(model), w, h, background);
            const Picture b = Capture(peerFrame(model), w, h, background);
            Coverage c{size, name, n, 0, 0, 0, 0, 0, 0};
            double colourDiff = 0;
            long both = 0;
            for (std::size_t i = 0; i < a.Pixels(); ++i) {
                const bool ca = a.Covered(i), cb = b.Covered(i);
                c.oursPixels += ca;
                c.peerPixels += cb;
                c.mismatched += ca != cb;
                if (ca && cb) {
                    ++both;
                    for (int k = 0; k < 3; ++k)
                        colourDiff += std::abs(a.rgba[i * 4 + k] - b.rgba[i * 4 + k]);
                }
            }
            c.meanColourDiff = both > 0 ? colourDiff / (3.0 * double(both)) : 0;
            const double larger = double(std::max(c.oursPixels, c.peerPixels));
            c.countDiffPct = larger > 0 ? 100.0 * double(c.oursPixels - c.peerPixels) / larger : 0;
            c.mismatchPct = larger > 0 ? 100.0 * double(c.mismatched) / larger : 0;
            if (!o.dumpDir.empty()) {
                const std::string stem = o.dumpDir + "/" + size.Name() + "-" + name + "-" + std::to_string(n);
                WritePpm(stem + "-ours.ppm", a);
                WritePpm(stem + "-peer.ppm", b);
            }
            coverage.push_back(c);
        }
    }
    FurModels[0].layerCount = savedLayers[0];
    FurModels[1].layerCount = savedLayers[1];
    CurrentModel = 1;
}

// ---- Report -------------------------------------------------------------------------------

const Result* Find(const std::vector<Result>& results, const Size& size, const std::string& model,
                   const std::string& workload, unsigned shells)
{
    for (const Result& r : results)
        if (r.size.width == size.width && r.size.height == size.height && r.model == model &&
            r.workload == workload && (workload == "floor" || workload == "swap" || r.shells == shells))
            return &r;
    return nullptr;
}

const Coverage* FindCoverage(const std::vector<Coverage>& all, const Size& size,
                             const std::string& model, unsigned shells)
{
    for (const Coverage& c : all)
        if (c.size.width == size.width && c.size.height == size.height && c.model == model &&
            c.shells == shells)
            return &c;
    return nullptr;
}

// The ratio of the draw medians.
double RatioOfMedians(const Result* a, const Result* b)
{
    if (!a || !b)
        return NAN;
    const double db = Median(b->draw);
    return db > 0 ? Median(a->draw) / db : NAN;
}

// The median of the per-round ratios: the two frames of one round ran back to back, so a
// change in the machine's load between rounds cancels out of each ratio.
double Ratio(const Result* a, const Result* b)
{
    if (!a || !b || a->draw.size() != b->draw.size() || a->draw.empty())
        return RatioOfMedians(a, b);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a->draw.size(); ++i)
        if (b->draw[i] > 0)
            ratios.push_back(a->draw[i] / b->draw[i]);
    return ratios.empty() ? NAN : Median(ratios);
}

double OverlayShare(const Result* r)
{
    if (!r)
        return NAN;
    const double frame = Median(r->frame);
    return frame > 0 ? Median(r->overlay) / frame : NAN;
}

// The share of the window that ours covers.
double Footprint(const Coverage& c)
{
    return double(c.oursPixels) / (double(c.size.width) * double(c.size.height));
}

// Coverage of the two renderers agrees when the counts and the pixel sets differ by at most
// this many percent.
constexpr double CoverageTolerancePct = 3.0;

struct FitRow {
    Size size;
    std::string model, workload;
    LinearFit fit;
};

std::vector<FitRow> Fits(const Options& o, const std::vector<Result>& results)
{
    std::vector<FitRow> rows;
    for (const Size& size : o.sizes) {
        for (int model : o.models) {
            for (const char* workload : {"ours", "peer", "fill"}) {
                std::vector<double> x, y;
                for (unsigned n : o.shells) {
                    const std::string modelName = std::string(workload) == "fill" ? "none" : ModelNames[model];
                    if (const Result* r = Find(results, size, modelName, workload, n)) {
                        x.push_back(double(n));
                        y.push_back(Median(r->frame));
                    }
                }
                if (x.size() >= 2)
                    rows.push_back({size, ModelNames[model], workload, FitLine(x, y)});
            }
        }
    }
    return rows;
}

std::string Cell(const std::vector<double>& samples)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f/%.2f", Median(samples), Percentile(samples, 95));
    return buffer;
}

std::string Fixed(double v, int decimals)
{
    if (!std::isfinite(v))
        return "-";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

void PrintTable(const Options& o, const Machine& machine, const Startup& startup,
                const SetupSplit& split, const std::vector<Result>& results,
                const std::vector<Coverage>& coverage)
{
    std::printf("furbench on %s, OpenGL %s, %u cores\n", machine.renderer.c_str(),
                machine.version.c_str(), machine.cores);
    std::printf("times in ms per frame, median/p95 after %d warm-up frames; the workloads of one shell "
                "count take turns frame by frame.\ndraw: %d frames (fewer past %.0f ms each) timed up "
                "to a glFinish just before FinishFrame; overlay: from there through FinishFrame\n"
                "(overlay, swap) to a glFinish; frame: %d frames as the demo runs them, to a glFinish. "
                "Ratios are medians of the\nper-round ratios of draw times; footprint is the share of the window that ours covers; "
                "cover is ours' covered\npixel count against the peer's.\n\n",
                o.warmup, o.frames, o.passBudgetMs, o.demoFrames);
    for (const Size& size : o.sizes) {
        const Result* f = Find(results, size, "none", "floor", 0);
        const Result* swap = Find(results, size, "none", "swap", 0);
        if (f && swap)
            std::printf("%s floor (clear, overlay, swap): frame %s; FinishFrame (overlay and swap) %s, "
                        "the swap alone %s\n",
                        size.Name().c_str(), Cell(f->demo).c_str(), Cell(f->overlay).c_str(),
                        Cell(swap->overlay).c_str());
    }
    std::printf("%-9s %-7s %6s | %-13s %-13s %-7s %-5s | %-13s | %-13s | %-9s %-9s | %-9s %-7s\n",
                "size", "model", "shells", "ours draw", "ours frame", "overlay", "share",
                "peer draw", "fill draw", "ours/peer", "ours/fill", "footprint", "cover");
    for (const Size& size : o.sizes) {
        for (int model : o.models) {
            const std::string name = ModelNames[model];
            for (unsigned n : o.shells) {
                const Result* ours = Find(results, size, name, "ours", n);
                const Result* peer = Find(results, size, name, "peer", n);
                const Result* fill = Find(results, size, "none", "fill", n);
                if (!ours && !peer)
                    continue;
                const Coverage* c = FindCoverage(coverage, size, name, n);
                std::printf("%-9s %-7s %6u | %-13s %-13s %-7s %-5s | %-13s | %-13s | %-9s %-9s | %-9s %-7s\n",
                            size.Name().c_str(), name.c_str(), n,
                            ours ? Cell(ours->draw).c_str() : "-",
                            ours ? Cell(ours->demo).c_str() : "-",
                            ours ? Fixed(Median(ours->overlay), 2).c_str() : "-",
                            ours ? (Fixed(100 * OverlayShare(ours), 0) + "%").c_str() : "-",
                            peer ? Cell(peer->draw).c_str() : "-",
                            fill ? Cell(fill->draw).c_str() : "-",
                            Fixed(Ratio(ours, peer), 2).c_str(), Fixed(Ratio(ours, fill), 2).c_str(),
                            c ? (Fixed(100 * Footprint(*c), 0) + "%").c_str() : "-",
                            c ? (Fixed(c->countDiffPct, 1) + "%").c_str() : "-");
            }
        }
    }

    std::printf("\nframe time against shell count, least squares over the medians of whole frames:\n");
    for (const FitRow& row : Fits(o, results))
        std::printf("  %-9s %-7s %-4s slope %.4f ms/shell, intercept %.3f ms, R^2 %.4f\n",
                    row.size.Name().c_str(), row.model.c_str(), row.workload.c_str(),
                    row.fit.slope, row.fit.intercept, row.fit.r2);

    double worstCount = 0, worstMismatch = 0, worstColour = 0;
    const Coverage* worst = nullptr;
    for (const Coverage& c : coverage) {
        worstColour = std::max(worstColour, c.meanColourDiff);
        worstCount = std::max(worstCount, std::fabs(c.countDiffPct));
        if (c.mismatchPct >= worstMismatch) {
            worstMismatch = c.mismatchPct;
            worst = &c;
        }
    }
    if (!coverage.empty()) {
        std::printf("\ncoverage, ours against peer (pixels not background before the overlay): "
                    "largest count difference %.2f%%, largest share of differing pixels %.2f%%",
                    worstCount, worstMismatch);
        if (worst)
            std::printf(" (%s %s %u shells)", worst->size.Name().c_str(), worst->model.c_str(),
                        worst->shells);
        std::printf("; largest mean colour difference where both cover %.2f of 255", worstColour);
        std::printf(" -> %s\n", worstCount <= CoverageTolerancePct && worstMismatch <= CoverageTolerancePct
                                    ? "same coverage"
                                    : "DIFFERENT coverage, see the JSON for the cases");
    }

    std::printf("\nset-up: SceneInit %.1f ms (first, cold); its steps repeated %zu times (median ms): "
                "tessellation %.2f, noise lattice %.2f, terrain %.2f, program compiles %.2f, "
                "texture load %.2f (sum %.2f)\n",
                startup.sceneInit, split.tessellation.size(), Median(split.tessellation),
                Median(split.noise), Median(split.terrain), Median(split.programs),
                Median(split.texture),
                Median(split.tessellation) + Median(split.noise) + Median(split.terrain) +
                    Median(split.programs) + Median(split.texture));
    std::printf("start-up: main() to the first swapped frame %.1f ms (inside furbench: hidden "
                "window, render context, SceneInit, first SceneRender)", startup.mainToFirstFrame);
    if (startup.execToFirstFrame >= 0)
        std::printf("; process start to it %.0f ms (10 ms resolution)", startup.execToFirstFrame);
    std::printf("; peer set-up %.1f ms\n", startup.peerInit);
}

void WriteSamples(JsonWriter& j, const char* key, const std::vector<double>& samples)
{
    if (samples.empty())
        return;
    j.Key(key);
    j.BeginObject();
    j.Key("median");
    j.Number(Median(samples));
    j.Key("p95");
    j.Number(Percentile(samples, 95));
    j.Key("min");
    j.Number(*std::min_element(samples.begin(), samples.end()));
    j.Key("samples");
    j.BeginArray();
    for (double s : samples)
        j.Number(s);
    j.EndArray();
    j.EndObject();
}

std::string Json(const Options& o, const Machine& machine, const Startup& startup,
                 const SetupSplit& split, const std::vector<Result>& results,
                 const std::vector<Coverage>& coverage, const std::vector<std::string>& errors)
{
    JsonWriter j;
    j.BeginObject();
    j.Key("machine");
    j.BeginObject();
    j.Key("renderer");
    j.String(machine.renderer);
    j.Key("gl_version");
    j.String(machine.version);
    j.Key("glsl_version");
    j.String(machine.glsl);
    j.Key("cores");
    j.Integer(machine.cores);
    j.Key("display");
    j.String(machine.display);
    j.EndObject();

    j.Key("options");
    j.BeginObject();
    j.Key("frames");
    j.Integer(o.frames);
    j.Key("demo_frames");
    j.Integer(o.demoFrames);
    j.Key("warmup");
    j.Integer(o.warmup);
    j.Key("pass_budget_ms");
    j.Number(o.passBudgetMs);
    j.Key("sizes");
    j.BeginArray();
    for (const Size& s : o.sizes)
        j.String(s.Name());
    j.EndArray();
    j.Key("shells");
    j.BeginArray();
    for (unsigned n : o.shells)
        j.Integer(n);
    j.EndArray();
    j.Key("models");
    j.BeginArray();
    for (int m : o.models)
        j.String(ModelNames[m]);
    j.EndArray();
    j.EndObject();

    j.Key("startup");
    j.BeginObject();
    j.Key("main_to_first_frame_ms");
    j.Number(startup.mainToFirstFrame);
    j.Key("exec_to_first_frame_ms");
    if (startup.execToFirstFrame >= 0)
        j.Number(startup.execToFirstFrame);
    else
        j.Null();
    j.Key("scene_init_ms");
    j.Number(startup.sceneInit);
    j.Key("first_frame_ms");
    j.Number(startup.firstFrame);
    j.Key("peer_init_ms");
    j.Number(startup.peerInit);
    j.EndObject();

    j.Key("setup_split");
    j.BeginObject();
    j.Key("scene_init_ms");
    j.Number(startup.sceneInit);
    WriteSamples(j, "tessellation_ms", split.tessellation);
    WriteSamples(j, "noise_lattice_ms", split.noise);
    WriteSamples(j, "terrain_ms", split.terrain);
    WriteSamples(j, "program_compiles_ms", split.programs);
    WriteSamples(j, "texture_load_ms", split.texture);
    j.EndObject();

    j.Key("results");
    j.BeginArray();
    for (const Result& r : results) {
        j.BeginObject();
        j.Key("size");
        j.String(r.size.Name());
        j.Key("model");
        j.String(r.model);
        j.Key("workload");
        j.String(r.workload);
        j.Key("shells");
        j.Integer(r.shells);
        WriteSamples(j, "draw_ms", r.draw);
        WriteSamples(j, "overlay_ms", r.overlay);
        WriteSamples(j, "frame_ms", r.frame);
        WriteSamples(j, "demo_frame_ms", r.demo);
        j.EndObject();
    }
    j.EndArray();

    j.Key("ratios");
    j.BeginArray();
    for (const Size& size : o.sizes)
        for (int model : o.models)
            for (unsigned n : o.shells) {
                const Result* ours = Find(results, size, ModelNames[model], "ours", n);
                if (!ours)
                    continue;
                const Result* peer = Find(results, size, ModelNames[model], "peer", n);
                const Result* fill = Find(results, size, "none", "fill", n);
                j.BeginObject();
                j.Key("size");
                j.String(size.Name());
                j.Key("model");
                j.String(ModelNames[model]);
                j.Key("shells");
                j.Integer(n);
                j.Key("ours_over_peer");
                j.Number(Ratio(ours, peer));
                j.Key("ours_over_fill");
                j.Number(Ratio(ours, fill));
                j.Key("ours_over_peer_of_medians");
                j.Number(RatioOfMedians(ours, peer));
                j.Key("ours_over_fill_of_medians");
                j.Number(RatioOfMedians(ours, fill));
                j.Key("overlay_share");
                j.Number(OverlayShare(ours));
                j.Key("footprint_share");
                if (const Coverage* c = FindCoverage(coverage, size, ModelNames[model], n))
                    j.Number(Footprint(*c));
                else
                    j.Null();
                j.EndObject();
            }
    j.EndArray();

    j.Key("fits");
    j.BeginArray();
    for (const FitRow& row : Fits(o, results)) {
        j.BeginObject();
        j.Key("size");
        j.String(row.size.Name());
        j.Key("model");
        j.String(row.model);
        j.Key("workload");
        j.String(row.workload);
        j.Key("slope_ms_per_shell");
        j.Number(row.fit.slope);
        j.Key("intercept_ms");
        j.Number(row.fit.intercept);
        j.Key("r2");
        j.Number(row.fit.r2);
        j.EndObject();
    }
    j.EndArray();

    j.Key("coverage");
    j.BeginArray();
    for (const Coverage& c : coverage) {
        j.BeginObject();
        j.Key("size");
        j.String(c.size.Name());
        j.Key("model");
        j.String(c.model);
        j.Key("shells");
        j.Integer(c.shells);
        j.Key("ours_pixels");
        j.Integer(c.oursPixels);
        j.Key("peer_pixels");
        j.Integer(c.peerPixels);
        j.Key("mismatched_pixels");
        j.Integer(c.mismatched);
        j.Key("count_diff_pct");
        j.Number(c.countDiffPct);
        j.Key("mismatch_pct");
        j.Number(c.mismatchPct);
        j.Key("mean_colour_diff");
        j.Number(c.meanColourDiff);
        j.Key("same");
        j.Bool(std::fabs(c.countDiffPct) <= CoverageTolerancePct && c.mismatchPct <= CoverageTolerancePct);
        j.EndObject();
    }
    j.EndArray();

    j.Key("errors");
    j.BeginArray();
    for (const std::string& e : errors)
        j.String(e);
    j.EndArray();
    j.EndObject();
    return j.Text();
}

std::string Svg(const Options& o, const Machine& machine, const std::vector<Result>& results)
{
    std::vector<PlotPanel> panels;
    for (const Size& size : o.sizes) {
        for (int model : o.models) {
            PlotPanel panel;
            panel.title = std::string(ModelNames[model]) + ", " + size.Name();
            panel.xLabel = "shells";
            panel.yLabel = "ms per frame (median)";
            const struct {
                const char* workload;
                const char* label;
                const char* color;
            } lines[] = {{"ours", "ours: display list per shell", "#d62728"},
                         {"peer", "peer: one instanced GLSL draw", "#1f77b4"},
                         {"fill", "fill limit: full-window quads", "#2ca02c"}};
            for (const auto& line : lines) {
                PlotSeries s{line.label, line.color, false, {}, {}};
                for (unsigned n : o.shells) {
                    const std::string m = std::string(line.workload) == "fill" ? "none" : ModelNames[model];
                    if (const Result* r = Find(results, size, m, line.workload, n)) {
                        s.x.push_back(n);
                        s.y.push_back(Median(r->frame));
                    }
                }
                if (!s.x.empty())
                    panel.series.push_back(s);
            }
            if (const Result* f = Find(results, size, "none", "floor", 0)) {
                PlotSeries s{"floor: clear, overlay, swap", "#7f7f7f", true, {}, {}};
                s.x = {0.0, double(*std::max_element(o.shells.begin(), o.shells.end()))};
                s.y = {Median(f->frame), Median(f->frame)};
                panel.series.push_back(s);
            }
            panels.push_back(panel);
        }
    }
    return RenderSvg("Frame time against shell count (" + machine.renderer + ")", panels,
                     int(o.models.size()));
}

int WorkloadCount(const Options& o)
{
    const int perShell = int(o.models.size()) * ((o.ours ? 1 : 0) + (o.peer ? 1 : 0)) + (o.fill ? 1 : 0);
    return int(o.sizes.size()) * (int(o.shells.size()) * perShell + (o.floor ? 1 : 0));
}

}  // namespace

int main(int argc, char** argv)
{
    const Clock::time_point mainStart = Clock::now();
    Options o;
    if (!ParseOptions(argc, argv, o))
        return 2;
    // The output paths are taken relative to where furbench was started, not the run folder.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) {
        for (std::string* path : {&o.jsonPath, &o.svgPath, &o.dumpDir})
            if (!path->empty() && (*path)[0] != '/')
                *path = std::string(cwd) + "/" + *path;
    }
    if (chdir(o.runDir.c_str()) != 0) {
        std::fprintf(stderr, "furbench: cannot enter the run folder %s\n", o.runDir.c_str());
        return 2;
    }

    Machine machine;
    Startup startup;
    SetupSplit split;
    std::vector<Result> results;
    std::vector<Coverage> coverage;
    std::vector<std::string> errors;
    const int total = WorkloadCount(o);
    int done = 0;

    for (std::size_t si = 0; si < o.sizes.size() && !interrupted; ++si) {
        const Size& size = o.sizes[si];
        Startup sizeStartup;
        std::string error;
        if (!OpenSize(size, sizeStartup, error)) {
            std::fprintf(stderr, "furbench: %s: %s\n", size.Name().c_str(), error.c_str());
            errors.push_back(size.Name() + ": " + error);
            CloseSize();
            continue;
        }
        if (si == 0) {
            startup = sizeStartup;
            startup.mainToFirstFrame = Ms(mainStart, Clock::now());
            startup.execToFirstFrame = ExecToNowMs();
            machine.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            machine.version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            const GLubyte* glsl = glGetString(GL_SHADING_LANGUAGE_VERSION);
            machine.glsl = glsl ? reinterpret_cast<const char*>(glsl) : "";
            machine.cores = std::thread::hardware_concurrency();
            const char* display = std::getenv("DISPLAY");
            machine.display = display ? display : "";
            Progress(done, total, "set-up split");
            MeasureSetupSplit(o.setupReps, split);
        }
        if (o.peer) {
            const Clock::time_point t0 = Clock::now();
            if (!PeerInit(error)) {
                std::fprintf(stderr, "furbench: the peer renderer cannot run: %s\n", error.c_str());
                errors.push_back("peer: " + error);
                o.peer = false;
            }
            glFinish();
            if (si == 0)
                startup.peerInit = Ms(t0, Clock::now());
        }
        RunSize(o, size, done, total, results, coverage);
        CloseSize();
    }
    Progress(total, total, interrupted ? "interrupted" : "done");

    PrintTable(o, machine, startup, split, results, coverage);
    if (!o.jsonPath.empty() &&
        !WriteTextFile(o.jsonPath, Json(o, machine, startup, split, results, coverage, errors))) {
        std::fprintf(stderr, "furbench: cannot write %s\n", o.jsonPath.c_str());
        return 1;
    }
    if (!o.svgPath.empty() && !WriteTextFile(o.svgPath, Svg(o, machine, results))) {
        std::fprintf(stderr, "furbench: cannot write %s\n", o.svgPath.c_str());
        return 1;
    }
    if (interrupted)
        return 130;
    return results.empty() ? 1 : 0;
}
