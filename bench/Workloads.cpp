// The workloads and their timing. A frame is timed in two halves through the overlay's
// frame-end hook (up to a glFinish just before FinishFrame, then FinishFrame to a closing
// glFinish), and once more whole as the demo runs it; every time is read from the wall clock
// and from the process's CPU clock, which adds up the work of all of llvmpipe's threads.
#include "bench/Workloads.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>

#include "app/CommandLine.h"
#include "bench/FillBounds.h"
#include "bench/ModernPeer.h"
#include "glext/Extensions.h"
#include "math/Camera.h"
#include "math/Matrix4.h"
#include "overlay/Overlay.h"
#include "platform/Platform.h"
#include "scene/FurLook.h"
#include "scene/FurScene.h"
#include "scene/SceneHelp.h"
#include "scene/SceneStart.h"
#include "window/FrameClock.h"
#include "window/MultisampleFrame.h"
#include "window/RenderContext.h"
#include "window/Window.h"

bool BenchInterrupted = false;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// CPU time of the whole process, every thread, in ms.
double CpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// What the overlay's frame-end hook runs while a frame is measured; empty otherwise.
std::function<void()> atFrameEnd;

void RunFrameEndHook()
{
    if (atFrameEnd)
        atFrameEnd();
}

// Installs `action` as what runs just before FinishFrame, for the lifetime of this object.
class FrameEndAction {
public:
    explicit FrameEndAction(std::function<void()> action)
    {
        atFrameEnd = std::move(action);
        BeforeFinishFrame = RunFrameEndHook;
    }
    ~FrameEndAction()
    {
        BeforeFinishFrame = nullptr;
        atFrameEnd = nullptr;
    }
    FrameEndAction(const FrameEndAction&) = delete;
    FrameEndAction& operator=(const FrameEndAction&) = delete;
};

// The window's messages are taken but not dispatched: the bench drives every frame itself.
void DrainMessages()
{
    MSG msg;
    while (PeekMessage(&msg)) {
        if (msg.message == WM_QUIT || msg.message == WM_CLOSE || msg.message == WM_DESTROY)
            BenchInterrupted = true;
    }
}

void ClearBuffers() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

// The same glyph calls FinishFrame makes for the floor's lines, computed once: colour, raster
// position and glyph list for every character, and the frame-rate line through glCallLists.
struct GlyphCalls {
    std::vector<OverlayStep> steps;
    std::string frameRate;
};

GlyphCalls FloorGlyphCalls()
{
    QueueSceneHelp(FurModels[TerrainModel]);
    std::vector<TextLine> lines = LogLines;
    lines.insert(lines.end(), HudLines.begin(), HudLines.end());
    HudLines.clear();
    GlyphCalls calls;
    calls.steps = LayoutText(lines, ClientWidth, FontMetrics.tmHeight, FontMetrics.tmAveCharWidth);
    calls.frameRate =
        FrameRateText(FrameTimeHistory, std::clamp(FrameTimeCount, 0, FrameHistorySize));
    return calls;
}

// The floor of the overlay: its GL calls alone (FinishFrame's own projection, state and
// glyph calls), without the per-frame copy and layout of the lines, then the swap.
void DrawGlyphCalls(const GlyphCalls& calls)
{
    BeginOverlayDrawing();
    for (const OverlayStep& step : calls.steps)
        DrawOverlayStep(step);
    DrawFrameRateLine(calls.frameRate);
    EndOverlayDrawing();
    glFlush();
    SwapBuffers(WindowDC);
}

// One workload of a group: its samples and the frame it draws.
struct Job {
    Result result;
    std::function<void()> frame;
};

// One frame timed in two halves: up to a glFinish just before FinishFrame, and FinishFrame
// (overlay, flush, swap) up to a closing glFinish. Frames without a FinishFrame call the hook
// themselves where their overlay would begin.
void MeasureSplit(const std::function<void()>& frame, Result& r)
{
    Clock::time_point mid;
    double midCpu = 0;
    bool reached = false;
    const Clock::time_point t0 = Clock::now();
    const double c0 = CpuMs();
    {
        FrameEndAction action([&] {
            glFinish();
            mid = Clock::now();
            midCpu = CpuMs();
            reached = true;
        });
        frame();
        glFinish();
    }
    const Clock::time_point t1 = Clock::now();
    const double c1 = CpuMs();
    if (!reached) {
        mid = t1;
        midCpu = c1;
    }
    r.draw.push_back(Ms(t0, mid));
    r.overlay.push_back(Ms(mid, t1));
    r.frame.push_back(Ms(t0, t1));
    r.drawCpu.push_back(midCpu - c0);
    r.overlayCpu.push_back(c1 - midCpu);
    r.frameCpu.push_back(c1 - c0);
    RecordFrameTime(float(Ms(t0, t1) / 1000.0));
}

// One frame as the demo's loop runs it, finished with glFinish before the clocks are read.
void MeasureDemo(const std::function<void()>& frame, Result* r)
{
    const Clock::time_point t0 = Clock::now();
    const double c0 = CpuMs();
    frame();
    glFinish();
    const double ms = Ms(t0, Clock::now());
    const double cpu = CpuMs() - c0;
    RecordFrameTime(float(ms / 1000.0));
    if (r) {
        r->demo.push_back(ms);
        r->demoCpu.push_back(cpu);
    }
}

// Runs the jobs' frames in turn, one frame of each per round, so that the machine's changing
// load falls on all of them alike: warm-up rounds, then the split rounds, then the demo
// rounds. A pass stops early once it holds MinFramesUnderBudget rounds and has used its
// budget (per job).
void RunGroup(const Options& o, std::vector<Job>& jobs)
{
    for (int i = 0; i < o.warmup; ++i)
        for (Job& job : jobs)
            MeasureDemo(job.frame, nullptr);
    const double budget = o.passBudgetMs * double(jobs.size());
    auto overBudget = [&o, budget](Clock::time_point start, int rounds) {
        return o.passBudgetMs > 0 && rounds >= MinFramesUnderBudget &&
               Ms(start, Clock::now()) > budget;
    };
    Clock::time_point start = Clock::now();
    for (int i = 0; i < o.frames && !overBudget(start, i) && !BenchInterrupted; ++i) {
        for (Job& job : jobs)
            MeasureSplit(job.frame, job.result);
        DrainMessages();
    }
    start = Clock::now();
    for (int i = 0; i < o.demoFrames && !overBudget(start, i) && !BenchInterrupted; ++i) {
        for (Job& job : jobs)
            MeasureDemo(job.frame, &job.result);
        DrainMessages();
    }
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
    Picture picture{width, height,
                    std::vector<unsigned char>(std::size_t(width) * std::size_t(height) * 4),
                    background};
    {
        FrameEndAction action([&] {
            glReadBuffer(GL_BACK);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
        });
        frame();
        glFinish();
    }
    return picture;
}

// Binary PPM, top row first.
void WritePpm(const std::string& path, const Picture& picture)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    for (int y = picture.height - 1; y >= 0; --y)
        for (int x = 0; x < picture.width; ++x)
            out.write(reinterpret_cast<const char*>(
                          &picture.rgba[(std::size_t(y) * picture.width + x) * 4]),
                      3);
}

Coverage Compare(const Picture& a, const Picture& b)
{
    Coverage c{};
    double colourDiff = 0;
    long both = 0;
    for (std::size_t i = 0; i < a.Pixels(); ++i) {
        const bool ca = a.Covered(i), cb = b.Covered(i);
        c.oursPixels += ca;
        c.peerPixels += cb;
        c.mismatched += ca != cb;
        int largest = 0;
        for (int k = 0; k < 3; ++k)
            largest = std::max(largest, std::abs(a.rgba[i * 4 + k] - b.rgba[i * 4 + k]));
        c.differing += largest > 0;
        c.differingBeyond += largest > 2;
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
    c.differingPct = 100.0 * double(c.differing) / double(a.Pixels());
    return c;
}

struct PeerKind {
    const char* name;
    PeerOrder order;
};

constexpr PeerKind Peers[] = {{workload::Peer, PeerOrder::InstancedInnerFirst},
                              {workload::Outer, PeerOrder::OuterFirst},
                              {workload::OuterSingle, PeerOrder::OuterFirstSingle}};

// The scene's own frame with each of the options that change its picture, timed against the
// frame without them.
struct LookKind {
    const char* name;
    FurLook look;
};

const LookKind Looks[] = {{workload::Fins, {true, 0.0f, 0.0f}},
                          {workload::Gravity, {false, 1.0f, 0.0f}},
                          {workload::Wind, {false, 0.0f, 2.0f}}};

// What --look best asks for, read from the demo's own command line so that the benchmark
// times the values the demo draws with.
CommandLineOptions BestLook()
{
    const char* const argv[] = {"furdemo", "--look", "best", nullptr};
    return ParseCommandLine(3, argv).options;
}

Result NewResult(const Size& size, const std::string& model, const char* name, unsigned shells)
{
    Result r;
    r.size = size;
    r.model = model;
    r.workload = name;
    r.shells = shells;
    return r;
}

}  // namespace

int WorkloadCount(const Options& o)
{
    int perModel = 0;
    for (const char* name :
         {workload::Ours, workload::Peer, workload::Outer, workload::OuterSingle,
          workload::TriangleFloor, workload::RectFill, workload::Fins, workload::Gravity,
          workload::Wind, workload::Msaa, workload::Soft, workload::Best})
        perModel += o.Wants(name) ? 1 : 0;
    const int perShell = int(o.models.size()) * perModel + (o.Wants(workload::WindowFill) ? 1 : 0);
    const bool headline =
        std::find(o.shells.begin(), o.shells.end(), o.headlineShells) != o.shells.end();
    const int floors = o.Wants(workload::Floor) ? (headline ? 2 : 1) : 0;
    const int withQ = o.Wants(workload::OursQ) && headline ? int(o.models.size()) : 0;
    return int(o.sizes.size()) * (int(o.shells.size()) * perShell + floors + withQ);
}

void RunSize(const Options& o, const Size& size, int& done, int total, ProgressFn progress,
             RunData& data)
{
    const int w = size.width, h = size.height;

    unsigned char background[4] = {0, 0, 0, 0};
    ClearBuffers();
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, background);

    auto oursFrame = [](int model) {
        return [model] {
            SceneShowModel(model);
            SceneRender();
        };
    };
    const bool finsBuilt = (o.Wants(workload::Fins) || o.Wants(workload::Best)) && BuildFins();
    auto lookFrame = [](const FurLook& look, int model) {
        return [look, model] {
            SceneSetLook(look);
            SceneShowModel(model);
            SceneRender();
            SceneSetLook(FurLook{});  // the default frames that follow are not bent
        };
    };
    auto peerFrame = [](PeerOrder order, int model) {
        return [order, model] {
            const FurModel& m = FurModels[model];
            QueueSceneHelp(m);
            ClearBuffers();
            // The scene's model-view: the view, then the model's translation by (0, -4, 0).
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            ApplyView();
            glTranslatef(0, -4, 0);
            PeerDraw(order, model, m.layerCount, m.furHeight, m.furSize);
            glPopMatrix();
            FinishFrame();
        };
    };

    // Ours with --msaa 4: the multisampled frame stays made for the whole size; the shells
    // take its path only in that workload's frames.
    auto msaaFrame = [](int model) {
        return [model] {
            FurLook look;
            look.msaa = 4;
            SceneSetLook(look);
            SceneShowModel(model);
            SceneRender();
            SceneSetLook(FurLook{});
        };
    };
    // Ours with --aa soft: single-sampled, each shell blended by its coverage texture (made in
    // the warm-up frames and kept).
    auto softFrame = [](int model) {
        return [model] {
            FurLook look;
            look.softEdges = true;
            SceneSetLook(look);
            SceneShowModel(model);
            SceneRender();
            SceneSetLook(FurLook{});
        };
    };
    // --look best: its look on the same 4-sample frame (it asks for 4 samples; the job is left
    // out should it ask for another count).
    const CommandLineOptions best = BestLook();
    // With a shell count of its own the look draws that many at every shell count of the run.
    auto bestFrame = [look = best.scene.look, shells = best.scene.lookLayerCount](int model) {
        return [look, model, shells] {
            const unsigned count = FurModels[model].layerCount;
            SceneSetLook(look);
            SceneShowModel(model);
            SceneSetLayerCount(model, shells);  // nothing for 0
            SceneRender();
            SceneSetLayerCount(model, count);
            SceneSetLook(FurLook{});
        };
    };
    const bool msaaReady =
        (o.Wants(workload::Msaa) || o.Wants(workload::Best)) && MultisampleFrameInit(4);
    // The look's own strands, which only its frames draw with.
    const bool strandsLoaded =
        o.Wants(workload::Best) && best.scene.look.fittedStrands && LoadFittedStrands();
    const bool bestReady =
        o.Wants(workload::Best) &&
        (best.scene.look.msaa == 0 || (msaaReady && best.scene.look.msaa == 4)) &&
        (finsBuilt || !best.scene.look.fins) && (strandsLoaded || !best.scene.look.fittedStrands);

    const bool floorReady = o.Wants(workload::TriangleFloor) && InitTriangleFloor();
    const GlyphCalls glyphs = FloorGlyphCalls();
    if (o.Wants(workload::Floor) && !BenchInterrupted) {
        progress(done, total, size.Name() + " floor");
        std::vector<Job> jobs;
        jobs.push_back({NewResult(size, "none", workload::Floor, 0), [] {
                            QueueSceneHelp(FurModels[TerrainModel]);
                            ClearBuffers();
                            FinishFrame();
                        }});
        // The same frame without the overlay: what the swap alone costs.
        jobs.push_back({NewResult(size, "none", workload::Swap, 0), [] {
                            ClearBuffers();
                            RunFrameEndHook();
                            SwapBuffers(WindowDC);
                        }});
        // The overlay's GL calls alone, with the swap: the floor of FinishFrame.
        jobs.push_back({NewResult(size, "none", workload::Glyphs, 0), [&glyphs] {
                            ClearBuffers();
                            RunFrameEndHook();
                            DrawGlyphCalls(glyphs);
                        }});
        RunGroup(o, jobs);
        for (const Job& job : jobs)
            data.results.push_back(job.result);
        ++done;
    }

    const unsigned savedLayers[2] = {FurModels[TorusModel].layerCount,
                                     FurModels[TerrainModel].layerCount};
    for (unsigned n : o.shells) {
        if (BenchInterrupted)
            break;
        SceneSetLayerCount(0, n);
        SceneSetLayerCount(1, n);
        std::vector<Job> jobs;
        for (int model : o.models) {
            const std::string name = ModelNames[model];
            if (o.Wants(workload::Ours))
                jobs.push_back({NewResult(size, name, workload::Ours, n), oursFrame(model)});
            for (const LookKind& look : Looks)
                if (o.Wants(look.name) && (look.look.fins ? finsBuilt : true))
                    jobs.push_back(
                        {NewResult(size, name, look.name, n), lookFrame(look.look, model)});
            if (msaaReady && o.Wants(workload::Msaa))
                jobs.push_back({NewResult(size, name, workload::Msaa, n), msaaFrame(model)});
            if (o.Wants(workload::Soft))
                jobs.push_back({NewResult(size, name, workload::Soft, n), softFrame(model)});
            if (bestReady)
                jobs.push_back({NewResult(size, name, workload::Best, n), bestFrame(model)});
            // Q held: the scene's own frame with the highest anisotropy, beside the same
            // frame without it, at the headline shell count.
            if (o.Wants(workload::OursQ) && n == o.headlineShells)
                jobs.push_back({NewResult(size, name, workload::OursQ, n), [model] {
                                    SceneShowModel(model);
                                    PlatformHoldKey('Q', true);
                                    SceneRender();
                                    PlatformHoldKey('Q', false);
                                    ReleaseAnisotropy();  // the peers draw with it next
                                }});
            for (const PeerKind& peer : Peers)
                if (o.Wants(peer.name))
                    jobs.push_back(
                        {NewResult(size, name, peer.name, n), peerFrame(peer.order, model)});
            const bool triangles = o.Wants(workload::TriangleFloor) && floorReady;
            if (triangles || o.Wants(workload::RectFill)) {
                // Counted once per configuration, with the scene's own state.
                FragmentCount count{size, name, n, CountShellFragments(model), 0, 0, 0};
                ClearBuffers();
                for (unsigned long f : count.perShell)
                    count.total += f;
                if (triangles)
                    count.floorTotal = CountTriangleFloorFragments(model);
                ClearBuffers();
                count.rectTotal = CountRectFillFragments(count.perShell, w, h);
                ClearBuffers();
                data.fragments.push_back(count);
            }
            if (triangles)
                jobs.push_back({NewResult(size, name, workload::TriangleFloor, n), [model] {
                                    QueueSceneHelp(FurModels[model]);
                                    ClearBuffers();
                                    DrawTriangleFloor(model);
                                    FinishFrame();
                                }});
            if (o.Wants(workload::RectFill)) {
                const std::vector<unsigned long> perShell = data.fragments.back().perShell;
                jobs.push_back(
                    {NewResult(size, name, workload::RectFill, n), [model, perShell, w, h] {
                         QueueSceneHelp(FurModels[model]);
                         ClearBuffers();
                         DrawRectFill(perShell, w, h);
                         FinishFrame();
                     }});
            }
        }
        // The overlay's floor in the same rounds as the scene's frames at the headline count,
        // so that FinishFrame in ours' frames and its GL calls alone are compared side by side.
        if (o.Wants(workload::Floor) && n == o.headlineShells)
            jobs.push_back({NewResult(size, "none", workload::Glyphs, n), [&glyphs] {
                                ClearBuffers();
                                RunFrameEndHook();
                                DrawGlyphCalls(glyphs);
                            }});
        if (o.Wants(workload::WindowFill))
            jobs.push_back({NewResult(size, "none", workload::WindowFill, n), [n, w, h] {
                                QueueSceneHelp(FurModels[TerrainModel]);
                                ClearBuffers();
                                DrawWindowFill(n, w, h);
                                FinishFrame();
                            }});
        progress(done, total, size.Name() + " " + std::to_string(n) + " shells");
        RunGroup(o, jobs);
        for (const Job& job : jobs)
            data.results.push_back(job.result);
        done += int(jobs.size());

        if (!o.Wants(workload::Ours))
            continue;
        for (int model : o.models) {
            const std::string name = ModelNames[model];
            const Picture ours = Capture(oursFrame(model), w, h, background);
            const std::string stem =
                o.dumpDir + "/" + size.Name() + "-" + name + "-" + std::to_string(n);
            if (!o.dumpDir.empty())
                WritePpm(stem + "-ours.ppm", ours);
            for (const PeerKind& peer : Peers) {
                if (!o.Wants(peer.name))
                    continue;
                const Picture theirs = Capture(peerFrame(peer.order, model), w, h, background);
                Coverage c = Compare(ours, theirs);
                c.size = size;
                c.model = name;
                c.peer = peer.name;
                c.shells = n;
                if (!o.dumpDir.empty())
                    WritePpm(stem + "-" + peer.name + ".ppm", theirs);
                data.coverage.push_back(c);
            }
        }
    }
    SceneSetLayerCount(0, savedLayers[0]);
    SceneSetLayerCount(1, savedLayers[1]);
    SceneShowModel(1);
    ReleaseTriangleFloor();
    MultisampleFrameRelease();
}
