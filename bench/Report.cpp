// Ratios, fits and tables from the samples of a run. Every ratio is the median of the
// per-round ratios of draw times: the frames of one round ran back to back, so a change of
// the machine's load between rounds cancels out of each ratio. The headline uses the ratio
// of CPU times (all threads of the process), which a shared machine disturbs least.
#include "bench/Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "bench/BenchStats.h"

namespace {

// Two renderers draw the same picture within the golden pictures' tolerance: at most 0.1 % of
// the pixels differ at all, and at most 20 in 230,400 (640 x 360) by more than 2 levels.
constexpr double DifferingTolerancePct = 0.1;
// 20 of 230,400 pixels as a percentage, about 0.0087, so that the limit grows with the window: at
// 1280 x 720 it allows 80 pixels.
constexpr double BeyondTolerancePct = 100.0 * 20.0 / 230400.0;

// What is drawn at each shell count. The order is that of the rows in the workloads table, of the
// fits and of the columns in PlotData, so moving an entry moves those too.
const char* const ShellWorkloads[] = {
    workload::Ours,          workload::Peer,     workload::Outer,     workload::OuterSingle,
    workload::TriangleFloor, workload::RectFill, workload::WindowFill};
// The peers whose pictures CoverageBlock compares with ours, one row for each that has coverage
// data.
const char* const PeerWorkloads[] = {workload::Peer, workload::Outer, workload::OuterSingle};
// The scene's own frame with an option on, timed against the frame without it.
const char* const LookWorkloads[] = {workload::Fins, workload::Gravity, workload::Wind,
                                     workload::Msaa, workload::Soft,    workload::Best};

// How the tables name each workload.
std::string Label(const std::string& name)
{
    if (name == workload::Ours)
        return "ours: display list per shell, ARB program";
    if (name == workload::Peer)
        return "peer: GLSL, one instanced draw, innermost first";
    if (name == workload::Outer)
        return "strong peer: GLSL, outermost first, a draw per shell";
    if (name == workload::OuterSingle)
        return "strong peer: GLSL, outermost first, one instanced draw";
    if (name == workload::TriangleFloor)
        return "same-triangle floor: ours' lists, a lift-only program, no texture, alpha or depth "
               "test";
    if (name == workload::RectFill)
        return "rectangle fill: ours' fragment count as flat screen rectangles";
    if (name == workload::WindowFill)
        return "full-window fill: N textured, alpha-tested layers";
    if (name == workload::Fins)
        return "ours with --fins";
    if (name == workload::Gravity)
        return "ours with --gravity 1";
    if (name == workload::Wind)
        return "ours with --wind 2";
    if (name == workload::Msaa)
        return "ours with --msaa 4: a 4-sample frame, each sample shaded";
    if (name == workload::Soft)
        return "ours with --aa soft: each shell blended by its coverage, one shade a pixel";
    if (name == workload::Best)
        return "ours with --look best: --msaa 4, --fins, --gravity 0.4, --wind 0.3 and the strand "
               "light";
    // Workloads without a wording of their own, such as OursQ and Floor, keep their short name.
    return name;
}

// The window fill covers the screen whatever the mesh, so it is looked up under the model "none"
// instead of once per model.
bool IsModelFree(const std::string& workloadName) { return workloadName == workload::WindowFill; }

std::string SizeText(const Size& s)
{
    return std::to_string(s.width) + " × " + std::to_string(s.height);
}

// Returns the first match or null when that configuration was not measured. The pointer goes into
// results, so it holds only while that vector is left unchanged.
const Result* Find(const std::vector<Result>& results, const Size& size, const std::string& model,
                   const std::string& name, unsigned shells)
{
    // Callers can pass the model of the row they are writing; for the window fill both models then
    // lead to the same result.
    const std::string m = IsModelFree(name) ? "none" : model;
    for (const Result& r : results)
        if (r.size.width == size.width && r.size.height == size.height && r.model == m &&
            r.workload == name && r.shells == shells)
            return &r;
    return nullptr;
}

// The workloads that draw no shells are kept under model "none" and shell count 0.
const Result* FindFloor(const std::vector<Result>& results, const Size& size, const char* name)
{
    return Find(results, size, "none", name, 0);
}

// Selects the samples a ratio is made of: elapsed time or the process's CPU time.
enum class Clocks { Wall, Cpu };

const std::vector<double>& Draw(const Result& r, Clocks clocks)
{
    return clocks == Clocks::Wall ? r.draw : r.drawCpu;
}

// The plain alternative to Ratio, written beside it in the JSON. A missing result or a zero median
// in the divisor gives NaN, which Number turns into null.
double RatioOfMedians(const Result* a, const Result* b, Clocks clocks)
{
    if (!a || !b)
        return NAN;
    const double db = Median(Draw(*b, clocks));
    return db > 0 ? Median(Draw(*a, clocks)) / db : NAN;
}

// The median of the per-round ratios of two workloads' samples taken in the same rounds, or
// the ratio of the medians when they were not.
double PairedRatio(const std::vector<double>& da, const std::vector<double>& db)
{
    // Equal lengths are taken to mean that entry i of both lists comes from the same round. Lists
    // of different length, as when one pass stopped earlier, and empty ones cannot be paired.
    if (da.size() != db.size() || da.empty()) {
        const double mb = Median(db);
        return mb > 0 ? Median(da) / mb : NAN;
    }
    // For ours 10, 30, 12 and a peer 5, 15, 8 the ratios are 2, 2 and 1.5, so the result is 2; the
    // ratio of the medians would be 12 / 8 = 1.5. The slow second round raised both sides and
    // drops out.
    std::vector<double> ratios;
    // A round whose divisor is 0 is left out; if no round remains, the result is NaN.
    for (std::size_t i = 0; i < da.size(); ++i)
        if (db[i] > 0)
            ratios.push_back(da[i] / db[i]);
    return ratios.empty() ? NAN : Median(ratios);
}

// Accepts null for either side and gives NaN, so the tables can hand over whatever Find returned
// without testing it first.
double Ratio(const Result* a, const Result* b, Clocks clocks)
{
    if (!a || !b)
        return NAN;
    return PairedRatio(Draw(*a, clocks), Draw(*b, clocks));
}

// The strongest peer: outermost first with a draw per shell, or its single instanced draw
// where that is measurably cheaper (more than 5 % less CPU time at this configuration).
const Result* Strongest(const RunData& d, const Size& size, const std::string& model, unsigned n)
{
    const Result* perShell = Find(d.results, size, model, workload::Outer, n);
    const Result* single = Find(d.results, size, model, workload::OuterSingle, n);
    // With only one of the two measured, that one counts as the strongest; with neither, the
    // result is null.
    if (!perShell || !single)
        return perShell ? perShell : single;
    // 5.3 ms per shell against 5.0 ms single is 1.06 and picks the single draw; 5.2 against 5.0 is
    // 1.04 and stays with a draw per shell. A NaN ratio compares false and stays there too. CPU
    // time decides, even where the caller then prints the wall ratio.
    return Ratio(perShell, single, Clocks::Cpu) > 1.05 ? single : perShell;
}

// The counterpart of Find for fragment counts: the first match, or null when none were counted for
// this configuration.
const FragmentCount* FindFragments(const RunData& d, const Size& size, const std::string& model,
                                   unsigned n)
{
    for (const FragmentCount& f : d.fragments)
        if (f.size.width == size.width && f.size.height == size.height && f.model == model &&
            f.shells == n)
            return &f;
    return nullptr;
}

// Ours' rasterised fragments against the full-window fill's N window areas.
double FragmentShare(const FragmentCount& f)
{
    // Example: 3,456,000 fragments from 30 shells at 640 x 360 are divided by 30 * 230,400 =
    // 6,912,000, which gives 0.5. A value above 1 is possible where a shell covers a pixel more
    // than once.
    const double window = double(f.size.width) * double(f.size.height);
    return f.shells > 0 ? double(f.total) / (double(f.shells) * window) : NAN;
}

// One fitted line of time against shell count for each clock: the slope is the cost of a shell,
// the intercept the cost of a frame without any.
struct FitRow {
    Size size;
    std::string model, workload;
    LinearFit wall, cpu;
};

// Least squares over the medians of whole frames as the demo runs them, 1 to N shells.
std::vector<FitRow> Fits(const Options& o, const RunData& d)
{
    std::vector<FitRow> rows;
    for (const Size& size : o.sizes)
        for (int model : o.models)
            for (const char* name : ShellWorkloads) {
                // The three lists grow together, so entry i of each belongs to the same shell
                // count. Counts that were not measured are skipped and simply leave fewer points.
                std::vector<double> x, wall, cpu;
                for (unsigned n : o.shells)
                    if (const Result* r = Find(d.results, size, ModelNames[model], name, n)) {
                        x.push_back(double(n));
                        wall.push_back(Median(r->demo));
                        cpu.push_back(Median(r->demoCpu));
                    }
                // A line needs two points, so a run with a single shell count yields no rows at
                // all.
                if (x.size() >= 2)
                    rows.push_back(
                        {size, ModelNames[model], name, FitLine(x, wall), FitLine(x, cpu)});
            }
    return rows;
}

std::string Header(const Options& o, const RunData& d)
{
    // The sentence shared by the blocks that show the headline shell count. It names the commit
    // and the machine inside the block, so the figures keep their origin when they are spliced
    // into another file.
    std::string text = "Measured on commit `" +
                       (d.machine.commit.empty() ? std::string("unknown") : d.machine.commit) +
                       "`: " + d.machine.renderer + ", " + std::to_string(d.machine.cores) +
                       " cores, llvmpipe threads: " + d.machine.threads + ". ";
    return text + std::to_string(o.headlineShells) + " shells" +
           (o.headlineShells == 30 ? ", the demo's default." : ".");
}

// With tag main and name fits the marker carries furbench:main:fits. IsBlockStart and IsBlockEnd
// recognise these lines by their fixed beginnings, so the wording here and there must change
// together.
std::string BlockBegin(const Options& o, const char* name)
{
    return "<!-- furbench:" + o.tag + ":" + name + " -->\n";
}

std::string BlockEnd(const Options& o, const char* name)
{
    return "<!-- end furbench:" + o.tag + ":" + name + " -->\n";
}

std::string HeadlineBlock(const Options& o, const RunData& d)
{
    std::ostringstream out;
    // The tables for the READMEs use this one shell count. If it was not among the measured ones,
    // Find returns null for ours and the table has its head but no rows.
    const unsigned n = o.headlineShells;
    out << BlockBegin(o, "headline") << Header(o, d)
        << " Milliseconds of one frame's drawing (the scene up to "
        << "the overlay), median; ratios CPU time first, wall clock in brackets.\n\n"
        << "| size | model | ours, CPU ms | ours, wall ms | ours / same-triangle floor | "
           "ours / strongest peer | strongest peer | ours / instanced peer |\n"
        << "|---|---|---|---|---|---|---|---|\n";
    for (const Size& size : o.sizes)
        for (int model : o.models) {
            const std::string name = ModelNames[model];
            const Result* ours = Find(d.results, size, name, workload::Ours, n);
            // Ours is the dividend of each ratio in the row, so without it there is nothing to
            // print. The other results may be missing: their ratios become NaN and the row still
            // appears.
            if (!ours)
                continue;
            const Result* bound = Find(d.results, size, name, workload::TriangleFloor, n);
            // Looked up once, so that both ratios and the name in the next column speak of the
            // same peer, even if the wall clock would favour the other.
            const Result* strong = Strongest(d, size, name, n);
            const Result* peer = Find(d.results, size, name, workload::Peer, n);
            out << "| " << SizeText(size) << " | " << name << " | "
                << FixedFigure(Median(ours->drawCpu), 1) << " | "
                << FixedFigure(Median(ours->draw), 1) << " | **"
                << FixedFigure(Ratio(ours, bound, Clocks::Cpu), 2) << "** ("
                << FixedFigure(Ratio(ours, bound, Clocks::Wall), 2) << ") | **"
                << FixedFigure(Ratio(ours, strong, Clocks::Cpu), 2) << "** ("
                << FixedFigure(Ratio(ours, strong, Clocks::Wall), 2) << ") | "
                << (strong ? (strong->workload == workload::Outer ? "a draw per shell"
                                                                  : "one instanced draw")
                           : "-")
                << " | " << FixedFigure(Ratio(ours, peer, Clocks::Cpu), 2) << " ("
                << FixedFigure(Ratio(ours, peer, Clocks::Wall), 2) << ") |\n";
        }
    out << BlockEnd(o, "headline");
    return out.str();
}

std::string WorkloadsBlock(const Options& o, const RunData& d)
{
    std::ostringstream out;
    const unsigned n = o.headlineShells;
    out << BlockBegin(o, "workloads") << Header(o, d)
        << " Draw: the frame up to a glFinish just before FinishFrame; frame: a whole frame as the "
           "demo "
           "runs it (overlay and swap included). Milliseconds, median/p95.\n\n"
        << "| size | model | workload | draw, CPU | draw, wall | frame, wall | ours / it, CPU | "
           "ours / it, wall |\n"
        << "|---|---|---|---|---|---|---|---|\n";
    for (const Size& size : o.sizes)
        for (int model : o.models) {
            const std::string name = ModelNames[model];
            // May be null when ours was left out of the workloads; the other rows are still
            // written, with NaN for their ratios.
            const Result* ours = Find(d.results, size, name, workload::Ours, n);
            for (const char* w : ShellWorkloads) {
                const Result* r = Find(d.results, size, name, w, n);
                if (!r)
                    continue;
                // Both pointers come from the same vector through the same search, so comparing
                // addresses is enough to find ours' own row, which shows a plain 1.
                const bool self = r == ours;
                out << "| " << SizeText(size) << " | " << name << " | " << Label(w) << " | "
                    << FixedFigure(Median(r->drawCpu), 2) << "/"
                    << FixedFigure(Percentile(r->drawCpu, 95), 2) << " | "
                    << FixedFigure(Median(r->draw), 2) << "/"
                    << FixedFigure(Percentile(r->draw, 95), 2) << " | "
                    << FixedFigure(Median(r->demo), 2) << " | "
                    << (self ? "1" : FixedFigure(Ratio(ours, r, Clocks::Cpu), 2)) << " | "
                    << (self ? "1" : FixedFigure(Ratio(ours, r, Clocks::Wall), 2)) << " |\n";
            }
        }
    out << "\n| size | model | ours' fragments per shell and pixel | share of the window ours "
           "covers |\n"
        << "|---|---|---|---|\n";
    for (const Size& size : o.sizes)
        for (int model : o.models)
            if (const FragmentCount* f = FindFragments(d, size, ModelNames[model], n)) {
                // Coverage is recorded against each peer, but only ours' pixel count is wanted
                // here, so the peer is not compared and the last match is used. Without one the
                // column shows a dash.
                const Coverage* c = nullptr;
                for (const Coverage& cov : d.coverage)
                    if (cov.size.width == size.width && cov.size.height == size.height &&
                        cov.model == ModelNames[model] && cov.shells == n)
                        c = &cov;
                // The first figure is relative to all shells together, the second to the window
                // once: 57,600 covered pixels at 640 x 360 print as 25 %.
                out << "| " << SizeText(size) << " | " << ModelNames[model] << " | "
                    << FixedFigure(FragmentShare(*f), 3) << " | "
                    << (c ? FixedFigure(100.0 * double(c->oursPixels) /
                                            (double(size.width) * size.height),
                                        0) +
                                " %"
                          : "-")
                    << " |\n";
            }
    out << BlockEnd(o, "workloads");
    return out.str();
}

std::string OverlayBlock(const Options& o, const RunData& d)
{
    std::ostringstream out;
    out << BlockBegin(o, "overlay") << Header(o, d)
        << " Milliseconds, median, wall clock (CPU in brackets). The last two columns come from "
           "the rounds of ours' frames, in which the overlay's GL calls alone took their turn "
           "too; the ratio is the median of the per-round ratios.\n\n"
        << "| size | empty frame (clear, overlay, swap) | its FinishFrame | its GL calls alone "
           "(the floor) | the swap alone | FinishFrame in ours' terrain frames | the floor in "
           "the same rounds | that / the floor |\n"
        << "|---|---|---|---|---|---|---|---|\n";
    for (const Size& size : o.sizes) {
        // These three come from frames without shells. All are needed for the left half of the
        // row, so a size lacking any of them is skipped.
        const Result* f = FindFloor(d.results, size, workload::Floor);
        const Result* g = FindFloor(d.results, size, workload::Glyphs);
        const Result* s = FindFloor(d.results, size, workload::Swap);
        if (!f || !g || !s)
            continue;
        const Result* ours = Find(d.results, size, "terrain", workload::Ours, o.headlineShells);
        // A second set of glyph samples, stored under the headline shell count instead of 0. These
        // were taken in the rounds of ours' frames, which is what makes them fit for pairing with
        // ours' overlay times.
        const Result* beside = Find(d.results, size, "none", workload::Glyphs, o.headlineShells);
        // Formats a pair as wall time with the CPU time in brackets, the reverse of the order in
        // the headline table.
        auto both = [](const std::vector<double>& wall, const std::vector<double>& cpu) {
            return FixedFigure(Median(wall), 2) + " (" + FixedFigure(Median(cpu), 2) + ")";
        };
        out << "| " << SizeText(size) << " | " << both(f->demo, f->demoCpu) << " | "
            << both(f->overlay, f->overlayCpu) << " | " << both(g->overlay, g->overlayCpu) << " | "
            << both(s->overlay, s->overlayCpu) << " | ";
        // The empty frame's columns stand on their own, so when the terrain or the paired glyphs
        // were not measured only the last three columns become dashes.
        if (ours && beside)
            out << both(ours->overlay, ours->overlayCpu) << " | "
                << both(beside->overlay, beside->overlayCpu) << " | "
                << FixedFigure(PairedRatio(ours->overlay, beside->overlay), 2) << " ("
                << FixedFigure(PairedRatio(ours->overlayCpu, beside->overlayCpu), 2) << ") |\n";
        else
            out << "- | - | - |\n";
    }
    out << BlockEnd(o, "overlay");
    return out.str();
}

std::string FitsBlock(const Options& o, const RunData& d)
{
    std::ostringstream out;
    // The range in the text is the first and last count as given on the command line; the list is
    // not sorted, and it must not be empty.
    out << BlockBegin(o, "fits")
        << "Whole frames against the shell count, least squares over the medians ("
        << o.shells.front() << " to " << o.shells.back()
        << " shells): ms per shell, ms at 0 shells, R².\n\n"
        << "| size | model | workload | CPU: slope, intercept, R² | wall: slope, intercept, R² |\n"
        << "|---|---|---|---|---|\n";
    // The fits are computed here and again for the JSON from the same medians, so both outputs
    // carry the same values.
    for (const FitRow& row : Fits(o, d))
        out << "| " << SizeText(row.size) << " | " << row.model << " | " << row.workload << " | "
            << FixedFigure(row.cpu.slope, 3) << ", " << FixedFigure(row.cpu.intercept, 2) << ", "
            << FixedFigure(row.cpu.r2, 4) << " | " << FixedFigure(row.wall.slope, 3) << ", "
            << FixedFigure(row.wall.intercept, 2) << ", " << FixedFigure(row.wall.r2, 4) << " |\n";
    out << BlockEnd(o, "fits");
    return out.str();
}

double BeyondPct(const Coverage& c)
{
    // The same arithmetic as BeyondTolerancePct, so exactly 20 such pixels at 640 x 360 give an
    // equal value and still pass.
    return 100.0 * double(c.differingBeyond) / (double(c.size.width) * double(c.size.height));
}

bool Same(const Coverage& c)
{
    // Both limits are inclusive and both must hold: many faint differences fail the first one, a
    // few strong ones the second.
    return c.differingPct <= DifferingTolerancePct && BeyondPct(c) <= BeyondTolerancePct;
}

std::string CoverageBlock(const Options& o, const RunData& d)
{
    std::ostringstream out;
    out << BlockBegin(o, "coverage")
        << "Each peer's picture against ours just before the overlay, pixel by pixel, at every "
           "size, model and shell count; the worst configuration of each. The same picture "
           "is the golden pictures' tolerance: at most "
        << FixedFigure(DifferingTolerancePct, 1) << " % of the pixels differ at all and at most "
        << FixedFigure(BeyondTolerancePct, 4) << " % by more than 2 levels.\n\n"
        << "| peer | pixels differing | by more than 2 levels | covered by one only | "
           "worst at | verdict |\n"
        << "|---|---|---|---|---|---|\n";
    for (const char* peer : PeerWorkloads) {
        // The configuration with the largest share of differing pixels, whose size, model and
        // shell count are named in the row. On a tie the earlier entry stays.
        const Coverage* worst = nullptr;
        double beyond = 0, mismatch = 0;
        bool same = true;
        for (const Coverage& c : d.coverage) {
            if (c.peer != peer)
                continue;
            if (!worst || c.differingPct > worst->differingPct)
                worst = &c;
            // These maxima are taken on their own, so they may stem from other configurations than
            // the one named as worst.
            beyond = std::max(beyond, BeyondPct(c));
            mismatch = std::max(mismatch, c.mismatchPct);
            // One configuration outside the tolerance is enough to change the verdict for the peer
            // as a whole.
            same = same && Same(c);
        }
        // A peer that was never compared gets no row; same is still true at this point and would
        // otherwise claim a match.
        if (!worst)
            continue;
        out << "| " << Label(peer) << " | " << FixedFigure(worst->differingPct, 3) << " % | "
            << FixedFigure(beyond, 4) << " % | " << FixedFigure(mismatch, 3) << " % | "
            << SizeText(worst->size) << ", " << worst->model << ", " << worst->shells
            << " shells | "
            << (same ? "same picture"
                     : "**different picture**: its lighting or lift rounds otherwise than "
                       "the ARB programs'")
            << " |\n";
    }
    out << BlockEnd(o, "coverage");
    return out.str();
}

// The options' cost: each one's frame against the default frame, at the headline shell count.
std::string OptionsBlock(const Options& o, const RunData& d)
{
    std::ostringstream out;
    // The column titles below are written out in the order of LookWorkloads, which fills them, so
    // an option added there needs its title here.
    const unsigned n = o.headlineShells;
    out << BlockBegin(o, "options") << Header(o, d)
        << " Each option's drawing against the default frame's, ratios CPU time first, wall "
           "clock in brackets.\n\n"
        << "| size | model | default, CPU ms | --fins | --gravity 1 | --wind 2 | --msaa 4 | "
           "--aa soft | --look best |\n"
        << "|---|---|---|---|---|---|---|---|---|\n";
    for (const Size& size : o.sizes)
        for (int model : o.models) {
            const std::string name = ModelNames[model];
            const Result* ours = Find(d.results, size, name, workload::Ours, n);
            if (!ours)
                continue;
            out << "| " << SizeText(size) << " | " << name << " | "
                << FixedFigure(Median(ours->drawCpu), 1);
            for (const char* w : LookWorkloads) {
                const Result* r = Find(d.results, size, name, w, n);
                // Turned round against the other tables: the option is divided by ours, so 12 ms
                // with it and 10 ms without it print as 1.20. An option that was not run has a
                // null result and gives NaN, which keeps the columns in place.
                out << " | " << FixedFigure(Ratio(r, ours, Clocks::Cpu), 2) << " ("
                    << FixedFigure(Ratio(r, ours, Clocks::Wall), 2) << ")";
            }
            out << " |\n";
        }
    out << BlockEnd(o, "options");
    return out.str();
}

std::string StartupBlock(const Options& o, const RunData& d)
{
    const SetupSplit& s = d.split;
    // A sum of medians, not the median of the sums: each step may take its middle value from a
    // different repeat. It is set beside the cold first call of SceneInit.
    const double sum = Median(s.tessellation) + Median(s.noise) + Median(s.terrain) +
                       Median(s.programs) + Median(s.texture);
    std::ostringstream out;
    // The number of repeats is read from the tessellation samples and stands for all the steps.
    out << BlockBegin(o, "startup") << "| step (as `SceneInit` calls it) | ms, median of "
        << s.tessellation.size() << " repeats |\n|---|---|\n"
        << "| torus tessellation into a display list | " << FixedFigure(Median(s.tessellation), 2)
        << " |\n"
        << "| noise lattice (`SeedRandom(2000)`, `FillNoiseLattice`) | "
        << FixedFigure(Median(s.noise), 2) << " |\n"
        << "| terrain (`SetTerrainGrid(30, 30)`, `BuildTerrain`) | "
        << FixedFigure(Median(s.terrain), 2) << " |\n"
        << "| both vertex program compiles | " << FixedFigure(Median(s.programs), 2) << " |\n"
        << "| texture load (`LoadTexture(\"grass2.tga\")`) | " << FixedFigure(Median(s.texture), 2)
        << " |\n"
        << "| sum of the steps (warm) | " << FixedFigure(sum, 2) << " |\n"
        << "| the whole `SceneInit`, first call (cold) | " << FixedFigure(d.startup.sceneInit, 1)
        << " |\n"
        << "| the first `SceneRender` | " << FixedFigure(d.startup.firstFrame, 1) << " |\n"
        << "| `main()` of furbench to the first swapped frame | "
        << FixedFigure(d.startup.mainToFirstFrame, 0) << " |\n"
        << "| process start to the first swapped frame (10 ms resolution) | "
        << (d.startup.execToFirstFrame >= 0 ? FixedFigure(d.startup.execToFirstFrame, 0) : "-")
        << " |\n"
        << BlockEnd(o, "startup");
    return out.str();
}

// Every shell count: ours' draw and the ratios against every other workload.
std::string FullTable(const Options& o, const RunData& d)
{
    // The long table of MarkdownReport. It carries no block markers, so SpliceBlocks passes over
    // it and it stays out of the READMEs.
    std::ostringstream out;
    out << "| size | model | shells | ours draw, CPU | ours draw, wall | ours frame, wall | "
           "overlay + swap "
           "| / peer | / outer | / outer1 | / same-triangle floor | / rectangle fill | / window "
           "fill | fragments per shell and "
           "pixel |\n"
        << "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const Size& size : o.sizes)
        for (int model : o.models) {
            const std::string name = ModelNames[model];
            for (unsigned n : o.shells) {
                // A shell count at which ours was not measured has no row, since each ratio in it
                // would lack its dividend.
                const Result* ours = Find(d.results, size, name, workload::Ours, n);
                if (!ours)
                    continue;
                out << "| " << SizeText(size) << " | " << name << " | " << n << " | "
                    << FixedFigure(Median(ours->drawCpu), 2) << " | "
                    << FixedFigure(Median(ours->draw), 2) << " | "
                    << FixedFigure(Median(ours->demo), 2) << " | "
                    << FixedFigure(Median(ours->overlay), 2);
                // Listed in the order of the column titles above. Results that are missing give
                // NaN ratios instead of a skipped cell, so that the columns stay aligned.
                for (const char* w :
                     {workload::Peer, workload::Outer, workload::OuterSingle,
                      workload::TriangleFloor, workload::RectFill, workload::WindowFill}) {
                    const Result* r = Find(d.results, size, name, w, n);
                    out << " | " << FixedFigure(Ratio(ours, r, Clocks::Cpu), 2) << " ("
                        << FixedFigure(Ratio(ours, r, Clocks::Wall), 2) << ")";
                }
                const FragmentCount* f = FindFragments(d, size, name, n);
                out << " | " << (f ? FixedFigure(FragmentShare(*f), 3) : "-") << " |\n";
            }
        }
    return out.str();
}

nlohmann::json Samples(const std::vector<double>& samples)
{
    // An empty list becomes JSON null. This also keeps the min_element below from being
    // dereferenced on an empty range.
    if (samples.empty())
        return nullptr;
    // The raw samples go along with the summary, so other statistics can be worked out from the
    // file without another run.
    return {{"median", Median(samples)},
            {"p95", Percentile(samples, 95)},
            {"min", *std::min_element(samples.begin(), samples.end())},
            {"samples", samples}};
}

nlohmann::json FitJson(const LinearFit& fit)
{
    return {{"slope_ms_per_shell", fit.slope}, {"intercept_ms", fit.intercept}, {"r2", fit.r2}};
}

nlohmann::json Number(double v)
{
    // JSON has no NaN or infinity, so ratios that could not be formed are stored as null, which a
    // reader can tell from a real 0.
    return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr);
}

}  // namespace

std::string AnisotropyBlock(const Options& o, const RunData& d)
{
    std::ostringstream out;
    const unsigned n = o.headlineShells;
    out << BlockBegin(o, "anisotropy") << Header(o, d)
        << " The scene's frame with Q held (the highest anisotropy) against the same frame "
           "without it, in the same rounds. Draw, milliseconds, median, CPU time (wall clock in "
           "brackets).\n\n"
        << "| size | model | Q off | Q on | Q on / Q off |\n|---|---|---|---|---|\n";
    for (const Size& size : o.sizes)
        for (int model : o.models) {
            const std::string name = ModelNames[model];
            const Result* off = Find(d.results, size, name, workload::Ours, n);
            const Result* on = Find(d.results, size, name, workload::OursQ, n);
            // The ratio is the point of this table, so a row needs both frames. Leaving either
            // workload out of the run leaves the table empty.
            if (!off || !on)
                continue;
            out << "| " << SizeText(size) << " | " << name << " | "
                << FixedFigure(Median(off->drawCpu), 1) << " (" << FixedFigure(Median(off->draw), 1)
                << ") | " << FixedFigure(Median(on->drawCpu), 1) << " ("
                << FixedFigure(Median(on->draw), 1) << ") | **"
                << FixedFigure(Ratio(on, off, Clocks::Cpu), 2) << "** ("
                << FixedFigure(Ratio(on, off, Clocks::Wall), 2) << ") |\n";
        }
    out << BlockEnd(o, "anisotropy");
    return out.str();
}

std::string MarkdownBlocks(const Options& o, const RunData& d)
{
    // Each block brings its own markers and is separated by a blank line, so they can be written
    // to one file and later spliced one by one. A new block has to be added here to reach the
    // Markdown output.
    return HeadlineBlock(o, d) + "\n" + WorkloadsBlock(o, d) + "\n" + OverlayBlock(o, d) + "\n" +
           FitsBlock(o, d) + "\n" + CoverageBlock(o, d) + "\n" + OptionsBlock(o, d) + "\n" +
           StartupBlock(o, d) + "\n" + AnisotropyBlock(o, d);
}

std::string MarkdownReport(const Options& o, const RunData& d)
{
    std::ostringstream out;
    // The report for reading as a whole: the conditions of the run, the marked blocks, then the
    // table of every shell count and, last, the errors the run collected.
    out << "# furbench\n\n"
        << d.machine.renderer << ", OpenGL " << d.machine.version << ", " << d.machine.cores
        << " cores, llvmpipe threads: " << d.machine.threads << ", commit "
        << (d.machine.commit.empty() ? "unknown" : d.machine.commit) << ".\n"
        << "Each workload: " << o.warmup << " warm-up frames, " << o.frames
        << " split frames (fewer past " << FixedFigure(o.passBudgetMs, 0) << " ms each), "
        << o.demoFrames << " frames as the demo runs them; the "
        << "workloads of one shell count take turns frame by frame. Ratios: medians of the "
           "per-round ratios "
           "of draw times, CPU (wall).\n\n"
        << MarkdownBlocks(o, d) << "\n## Every shell count\n\n"
        << FullTable(o, d);
    for (const std::string& e : d.errors)
        out << "\nerror: " << e << "\n";
    return out.str();
}

nlohmann::json JsonReport(const Options& o, const RunData& d)
{
    nlohmann::json j;
    j["machine"] = {{"renderer", d.machine.renderer}, {"gl_version", d.machine.version},
                    {"glsl_version", d.machine.glsl}, {"cores", d.machine.cores},
                    {"display", d.machine.display},   {"llvmpipe_threads", d.machine.threads},
                    {"commit", d.machine.commit}};
    // Sizes and models are written under the same names as in the results, so a reader can join
    // the lists without knowing the numbering.
    std::vector<std::string> sizes, models;
    for (const Size& s : o.sizes)
        sizes.push_back(s.Name());
    for (int m : o.models)
        models.push_back(ModelNames[m]);
    j["options"] = {{"frames", o.frames},
                    {"demo_frames", o.demoFrames},
                    {"warmup", o.warmup},
                    {"pass_budget_ms", o.passBudgetMs},
                    {"sizes", sizes},
                    {"shells", o.shells},
                    {"models", models},
                    {"workloads", o.workloads},
                    {"headline_shells", o.headlineShells}};
    j["startup"] = {{"main_to_first_frame_ms", d.startup.mainToFirstFrame},
                    {"exec_to_first_frame_ms", d.startup.execToFirstFrame >= 0
                                                   ? nlohmann::json(d.startup.execToFirstFrame)
                                                   : nlohmann::json(nullptr)},
                    {"scene_init_ms", d.startup.sceneInit},
                    {"first_frame_ms", d.startup.firstFrame},
                    {"peer_init_ms", d.startup.peerInit}};
    j["setup_split"] = {{"scene_init_ms", d.startup.sceneInit},
                        {"tessellation_ms", Samples(d.split.tessellation)},
                        {"noise_lattice_ms", Samples(d.split.noise)},
                        {"terrain_ms", Samples(d.split.terrain)},
                        {"program_compiles_ms", Samples(d.split.programs)},
                        {"texture_load_ms", Samples(d.split.texture)}};
    j["results"] = nlohmann::json::array();
    // Everything measured is written, including the frames without shells, which stand under model
    // "none" and so have no row among the ratios.
    for (const Result& r : d.results)
        j["results"].push_back({{"size", r.size.Name()},
                                {"model", r.model},
                                {"workload", r.workload},
                                {"shells", r.shells},
                                {"draw_ms", Samples(r.draw)},
                                {"overlay_ms", Samples(r.overlay)},
                                {"frame_ms", Samples(r.frame)},
                                {"demo_frame_ms", Samples(r.demo)},
                                {"draw_cpu_ms", Samples(r.drawCpu)},
                                {"overlay_cpu_ms", Samples(r.overlayCpu)},
                                {"frame_cpu_ms", Samples(r.frameCpu)},
                                {"demo_frame_cpu_ms", Samples(r.demoCpu)}});
    j["ratios"] = nlohmann::json::array();
    for (const Size& size : o.sizes)
        for (int model : o.models)
            for (unsigned n : o.shells) {
                const Result* ours = Find(d.results, size, ModelNames[model], workload::Ours, n);
                // Rows exist only for configurations where ours was measured; within a row the
                // missing partners are null.
                if (!ours)
                    continue;
                nlohmann::json row = {
                    {"size", size.Name()}, {"model", ModelNames[model]}, {"shells", n}};
                for (const char* w : ShellWorkloads) {
                    // Ours against itself would be 1 throughout.
                    if (std::string(w) == workload::Ours)
                        continue;
                    const Result* r = Find(d.results, size, ModelNames[model], w, n);
                    row["ours_over_" + std::string(w) + "_cpu"] =
                        Number(Ratio(ours, r, Clocks::Cpu));
                    row["ours_over_" + std::string(w) + "_wall"] =
                        Number(Ratio(ours, r, Clocks::Wall));
                    // The ratio of medians is kept beside the paired one, so that a reader can see
                    // how much the pairing by rounds changes the figure.
                    row["ours_over_" + std::string(w) + "_cpu_of_medians"] =
                        Number(RatioOfMedians(ours, r, Clocks::Cpu));
                    row["ours_over_" + std::string(w) + "_wall_of_medians"] =
                        Number(RatioOfMedians(ours, r, Clocks::Wall));
                }
                // The key names state the direction: here the option is the dividend and ours the
                // divisor, unlike the keys that start with ours.
                for (const char* w : LookWorkloads) {
                    const Result* r = Find(d.results, size, ModelNames[model], w, n);
                    row[std::string(w) + "_over_ours_cpu"] = Number(Ratio(r, ours, Clocks::Cpu));
                    row[std::string(w) + "_over_ours_wall"] = Number(Ratio(r, ours, Clocks::Wall));
                }
                // Stored by name because the choice can change from one shell count to the next.
                const Result* strong = Strongest(d, size, ModelNames[model], n);
                row["strongest_peer"] =
                    strong ? nlohmann::json(strong->workload) : nlohmann::json(nullptr);
                row["ours_over_strongest_cpu"] = Number(Ratio(ours, strong, Clocks::Cpu));
                row["ours_over_strongest_wall"] = Number(Ratio(ours, strong, Clocks::Wall));
                // Both medians come from the same timed frames: an overlay of 2 ms in a frame of
                // 10 ms gives 0.2. Without a positive frame time the share is null.
                const double frame = Median(ours->frame);
                row["overlay_share"] = Number(frame > 0 ? Median(ours->overlay) / frame : NAN);
                j["ratios"].push_back(row);
            }
    j["fits"] = nlohmann::json::array();
    for (const FitRow& row : Fits(o, d))
        j["fits"].push_back({{"size", row.size.Name()},
                             {"model", row.model},
                             {"workload", row.workload},
                             {"wall", FitJson(row.wall)},
                             {"cpu", FitJson(row.cpu)}});
    j["fragments"] = nlohmann::json::array();
    for (const FragmentCount& f : d.fragments)
        j["fragments"].push_back({{"size", f.size.Name()},
                                  {"model", f.model},
                                  {"shells", f.shells},
                                  {"per_shell", f.perShell},
                                  {"total", f.total},
                                  {"floor_total", f.floorTotal},
                                  {"rect_fill_total", f.rectTotal},
                                  {"per_shell_and_pixel", Number(FragmentShare(f))}});
    j["coverage"] = nlohmann::json::array();
    for (const Coverage& c : d.coverage)
        j["coverage"].push_back({{"size", c.size.Name()},
                                 {"model", c.model},
                                 {"peer", c.peer},
                                 {"shells", c.shells},
                                 {"ours_pixels", c.oursPixels},
                                 {"peer_pixels", c.peerPixels},
                                 {"mismatched_pixels", c.mismatched},
                                 {"count_diff_pct", c.countDiffPct},
                                 {"mismatch_pct", c.mismatchPct},
                                 {"mean_colour_diff", c.meanColourDiff},
                                 {"differing_pixels", c.differing},
                                 {"differing_beyond_2_levels", c.differingBeyond},
                                 {"differing_pct", c.differingPct},
                                 {"same", Same(c)}});
    j["errors"] = d.errors;
    return j;
}

std::string PlotData(const Options& o, const RunData& d)
{
    std::ostringstream out;
    out << "# furbench frame times (ms per frame as the demo runs it, median, wall clock), commit "
        << (d.machine.commit.empty() ? "unknown" : d.machine.commit)
        << ", llvmpipe threads: " << d.machine.threads << "\n";
    // Two blank lines separate data sets for gnuplot, which then addresses them by index. None may
    // stand before the first panel, or the numbering would no longer follow the order of sizes and
    // models.
    bool first = true;
    for (const Size& size : o.sizes)
        for (int model : o.models) {
            if (!first)
                out << "\n\n";
            first = false;
            // The row after the comment names the columns; the loops below must write their values
            // in this same order.
            out << "# panel " << ModelNames[model] << " " << size.Name() << "\nshells";
            for (const char* w : ShellWorkloads)
                out << " " << w;
            out << " floor\n";
            // The empty frame does not depend on the shell count, so its time is looked up once
            // and repeated in each row, which plots as a level line.
            const Result* floor = FindFloor(d.results, size, workload::Floor);
            for (unsigned n : o.shells) {
                out << n;
                for (const char* w : ShellWorkloads) {
                    const Result* r = Find(d.results, size, ModelNames[model], w, n);
                    // A missing value still fills its column, as NaN, which gnuplot leaves out of
                    // the curve; skipping it would move the following workloads one column to the
                    // left.
                    out << " " << (r && !r->demo.empty() ? FixedFigure(Median(r->demo), 4) : "NaN");
                }
                out << " "
                    << (floor && !floor->demo.empty() ? FixedFigure(Median(floor->demo), 4) : "NaN")
                    << "\n";
            }
        }
    return out.str();
}

namespace {

// The line ends are removed, and a final line is returned whether or not a newline follows it. A
// newline at the very end does not add an empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Three significant figures or more, as Google Benchmark prints its times.
std::string Significant(double v)
{
    // 123.4 prints as 123, 12.34 as 12.3 and 1.234 as 1.23; from there down it stays at two
    // decimals.
    return FixedFigure(v, std::fabs(v) >= 100 ? 0 : std::fabs(v) >= 10 ? 1 : 2);
}

bool IsBlockStart(const std::string& line)
{
    // An end marker has the word end before the name, so it does not match this beginning. A line
    // shorter than the marker compares unequal, without an error.
    const std::string open = "<!-- furbench:";
    return line.compare(0, open.size(), open) == 0 && line.size() > 4 &&
           line.compare(line.size() - 4, 4, " -->") == 0;
}

// 18 is the length of the literal and has to follow it if the text changes. The tag and name are
// not looked at, so any furbench end marker closes a block.
bool IsBlockEnd(const std::string& line) { return line.compare(0, 18, "<!-- end furbench:") == 0; }

}  // namespace

std::string MicroBlock(const nlohmann::json& micro, const std::string& commit)
{
    std::ostringstream out;
    // The marker is fixed text without a run's tag, so there is a single such block, whichever tag
    // furbench was run with.
    out << "<!-- furbench:micro:table -->\nMeasured on commit `" << commit << "`.\n\n"
        << "| benchmark | wall | CPU |\n|---|---|---|\n";
    // Tested first because indexing a constant JSON object with a key it lacks is not allowed.
    // Without the array the block is still written, with an empty table.
    if (micro.contains("benchmarks"))
        for (const nlohmann::json& b : micro["benchmarks"]) {
            // Entries without a unit are taken as nanoseconds.
            const std::string unit = b.value("time_unit", "ns");
            out << "| `" << b.value("name", "") << "` | " << Significant(b.value("real_time", NAN))
                << " " << unit << " | " << Significant(b.value("cpu_time", NAN)) << " " << unit
                << " |\n";
        }
    out << "<!-- end furbench:micro:table -->\n";
    return out.str();
}

std::string DemoFramesBlock(const std::string& lines, const std::string& commit)
{
    struct Samples {
        std::vector<double> wall, cpu, faults;
    };
    // A run's samples are collected under the two settings joined by a space, for example "2
    // raised", with one entry per round.
    std::map<std::string, Samples> runs;  // "THREADS TRIM"
    for (const std::string& line : Lines(lines)) {
        std::istringstream in(line);
        std::map<std::string, std::string> fields;
        // A line is a sequence of names and values separated by spaces, in any order. A name left
        // without a value at the end is dropped, and a repeated name keeps its last value.
        for (std::string key, value; in >> key >> value;)
            fields[key] = value;
        // Lines that do not describe a round, such as empty ones, lack these fields and are passed
        // over.
        if (!fields.count("round") || !fields.count("threads") || !fields.count("trim_threshold"))
            continue;
        Samples& s = runs[fields["threads"] + " " + fields["trim_threshold"]];
        s.wall.push_back(std::atof(fields["wall_ms"].c_str()));
        s.cpu.push_back(std::atof(fields["cpu_ms"].c_str()));
        s.faults.push_back(std::atof(fields["minor_faults"].c_str()));
    }
    std::ostringstream out;
    out << "<!-- furbench:demo:trim -->\n"
        << "The real demo (terrain, 30 shells, maximised on a 1280 × 1024 screen), timed from "
           "swap to swap from outside the program, on commit `"
        << commit
        << "`; medians over three rounds of the per-frame medians, ms, and minor page faults "
           "per frame.\n\n"
        << "| llvmpipe threads | malloc trim threshold | frame, wall | frame, CPU | page faults "
           "| raised / default, wall | raised / default, CPU |\n"
        << "|---|---|---|---|---|---|---|\n";
    // Only these two thread settings have rows; samples with another one are read but not printed.
    for (const char* threads : {"default", "2"}) {
        // Indexing creates an empty entry when a setting was not run. The second lookup may insert
        // as well, but references into a std::map stay valid across insertions, so d can be used
        // after it.
        const Samples& d = runs[std::string(threads) + " default"];
        const Samples& r = runs[std::string(threads) + " raised"];
        // Two rows per thread setting, with the ratios in the second only: 45 ms raised against 50
        // ms by default prints as 0.90, so a value below 1 means that the raised threshold is
        // faster.
        out << "| " << threads << " | glibc default | " << FixedFigure(Median(d.wall), 1) << " | "
            << FixedFigure(Median(d.cpu), 1) << " | " << FixedFigure(Median(d.faults), 0)
            << " | | |\n"
            << "| " << threads << " | the demo: 256 MiB | " << FixedFigure(Median(r.wall), 1)
            << " | " << FixedFigure(Median(r.cpu), 1) << " | " << FixedFigure(Median(r.faults), 0)
            << " | " << FixedFigure(Median(r.wall) / Median(d.wall), 2) << " | "
            << FixedFigure(Median(r.cpu) / Median(d.cpu), 2) << " |\n";
    }
    out << "<!-- end furbench:demo:trim -->\n";
    return out.str();
}

// Blocks are matched by their whole opening line. A target block without a replacement stays as it
// is, and a new block whose opening line is not in the target is ignored, so a README must already
// hold the markers of each table it wants.
std::string SpliceBlocks(const std::string& target, const std::string& blocks)
{
    std::map<std::string, std::vector<std::string>> replacement;  // by opening line
    std::string open;
    for (const std::string& line : Lines(blocks)) {
        if (open.empty() && IsBlockStart(line))
            open = line;
        // Text between the blocks, such as a report's headings, belongs to none and is dropped.
        if (open.empty())
            continue;
        // The opening and closing lines are stored too. The spliced text therefore keeps its
        // markers, and the next run can replace it again.
        replacement[open].push_back(line);
        if (IsBlockEnd(line))
            open.clear();
    }
    std::ostringstream out;
    bool skipping = false;
    for (const std::string& line : Lines(target)) {
        if (skipping) {
            // The old block is dropped up to and including its closing line, since the replacement
            // has brought its own. The target must have that line: without it, everything up to
            // the next end marker or the end of the text goes as well.
            skipping = !IsBlockEnd(line);
            continue;
        }
        const auto found = replacement.find(line);
        if (found == replacement.end()) {
            // Each line is written with a newline, so the result ends in one even if the target
            // did not.
            out << line << "\n";
            continue;
        }
        for (const std::string& l : found->second)
            out << l << "\n";
        skipping = true;
    }
    return out.str();
}
