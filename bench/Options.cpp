// Parsing of furbench's command line.
#include "bench/Options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#ifndef FUR_RUN_DIR
// Used when the build does not name the data folder: the current directory. The --run-dir option
// overrides either.
#define FUR_RUN_DIR "."
#endif

namespace {

// Empty items are dropped, so "a,,b" gives a and b, while an empty text or a lone comma gives an
// empty list. ParseOptions refuses an empty list once the arguments are read.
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

// The defaults quoted here are typed by hand beside the initialisers in Options, so a changed
// number has to be changed in both places.
void Usage()
{
    std::fprintf(
        stderr,
        "usage: furbench [options]\n"
        "  --sizes WxH[,WxH...]     window sizes (default 640x360,1280x720)\n"
        "  --shells N[,N...]        shell counts (default 1,2,4,8,16,30,64,128,256)\n"
        "  --headline-shells N      shell count of the Markdown tables (default 30)\n"
        "  --models LIST            terrain,torus (default both)\n"
        "  --workloads LIST         ours,peer,outer,outer1,window_fill,triangles,rect_fill,floor,\n"
        "                           fins,gravity,wind,msaa4,soft,best,ours_q (default all;\n"
        "                           ours_q at the headline shell count only)\n"
        "  --frames K               timed frames of the split pass (default 20)\n"
        "  --demo-frames D          timed frames of the demo pass (default 5)\n"
        "  --budget-ms MS           a pass stops after MS per workload once it has 8 frames\n"
        "                           (default 3000; 0 for no limit)\n"
        "  --warmup W               warm-up frames per workload (default 3)\n"
        "  --setup-reps R           repetitions of the set-up split (default 5)\n"
        "  --run-dir DIR            folder with p1.vsh, p2.vsh, grass2.tga\n"
        "  --commit TEXT            the commit measured, named in every output (default: the\n"
        "                           one furbench was built from)\n"
        "  --tag NAME               name of this run's Markdown blocks (default main)\n"
        "  --json FILE              write every sample and figure as JSON\n"
        "  --markdown FILE          write the Markdown tables bench/README.md embeds\n"
        "  --plot-data FILE         write frame times per shell count for the gnuplot script\n"
        "  --dump DIR               write the pictures compared for coverage as PPM files\n");
}

// The names --workloads accepts. workload::Soft is in this list but not in the default list of
// Options, so it runs only when it is asked for by name.
const char* const KnownWorkloads[] = {
    workload::Ours,       workload::Peer,          workload::Outer,    workload::OuterSingle,
    workload::WindowFill, workload::TriangleFloor, workload::RectFill, workload::Floor,
    workload::Fins,       workload::Gravity,       workload::Wind,     workload::Msaa,
    workload::Soft,       workload::Best,          workload::OursQ};

}  // namespace

bool Options::Wants(const std::string& name) const
{
    return std::find(workloads.begin(), workloads.end(), name) != workloads.end();
}

// Options are applied as they are read, so a repeated one overrides the earlier value, and after a
// false return o may hold some of the new settings.
bool ParseOptions(int argc, char** argv, Options& o)
{
    o.runDir = FUR_RUN_DIR;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        // Both "--frames 5" and "--frames=5" are accepted. The split is at the first equals sign,
        // so a value may contain more of them: "--json=a=b" names the file a=b.
        const std::size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        } else if (arg != "--help" && arg != "-h") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "furbench: %s needs a value\n", arg.c_str());
                return false;
            }
            // The next argument is taken as the value whatever it looks like, even when it starts
            // with dashes; ++i keeps the loop from reading it again as an option.
            value = argv[++i];
        }
        if (arg == "--help" || arg == "-h") {
            Usage();
            std::exit(0);
        } else if (arg == "--sizes") {
            // The defaults are cleared first, so a given list replaces them instead of adding to
            // them. The same holds for models and workloads below.
            o.sizes.clear();
            for (const std::string& s : SplitList(value)) {
                Size size = {0, 0};
                if (std::sscanf(s.c_str(), "%dx%d", &size.width, &size.height) != 2 ||
                    size.width < 16 || size.height < 16 || size.width > 8192 ||
                    size.height > 8192) {
                    std::fprintf(stderr, "furbench: bad size '%s'\n", s.c_str());
                    return false;
                }
                o.sizes.push_back(size);
            }
        } else if (arg == "--shells" || arg == "--headline-shells") {
            std::vector<unsigned> counts;
            for (const std::string& s : SplitList(value)) {
                // strtol gives 0 for text without a number and the largest long on overflow; the
                // range of 1 to 100000 refuses both, and what passes fits into unsigned.
                const long n = std::strtol(s.c_str(), nullptr, 10);
                if (n < 1 || n > 100000) {
                    std::fprintf(stderr, "furbench: bad shell count '%s'\n", s.c_str());
                    return false;
                }
                counts.push_back(unsigned(n));
            }
            // The two options share the parsing and the range check; only --shells may name
            // several counts. The headline count need not be among them here.
            if (arg == "--shells")
                o.shells = counts;
            else if (counts.size() == 1)
                o.headlineShells = counts[0];
            else {
                std::fprintf(stderr, "furbench: --headline-shells takes one count\n");
                return false;
            }
        } else if (arg == "--models") {
            o.models.clear();
            for (const std::string& s : SplitList(value)) {
                // The order given is kept, and the report's tables list the models in it.
                if (s == "terrain")
                    o.models.push_back(TerrainModel);
                else if (s == "torus")
                    o.models.push_back(TorusModel);
                else {
                    std::fprintf(stderr, "furbench: unknown model '%s'\n", s.c_str());
                    return false;
                }
            }
        } else if (arg == "--workloads") {
            o.workloads.clear();
            for (const std::string& s : SplitList(value)) {
                // An unknown name stops the run here, so that a typing error does not end as a
                // workload silently absent from the tables.
                if (std::find(std::begin(KnownWorkloads), std::end(KnownWorkloads), s) ==
                    std::end(KnownWorkloads)) {
                    std::fprintf(stderr, "furbench: unknown workload '%s'\n", s.c_str());
                    return false;
                }
                o.workloads.push_back(s);
            }
        } else if (arg == "--frames") {
            // atoi turns text that is not a number into 0, which the limit of at least 1 after the
            // loop refuses for this option.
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
        } else if (arg == "--commit") {
            o.commit = value;
        } else if (arg == "--tag") {
            // The tag becomes part of the marker lines that SpliceBlocks compares as a whole, so
            // it is kept to lower-case letters, digits and hyphens, without the colon that
            // separates the parts of a marker.
            if (value.empty() || value.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") !=
                                     std::string::npos) {
                std::fprintf(stderr, "furbench: bad tag '%s'\n", value.c_str());
                return false;
            }
            o.tag = value;
        } else if (arg == "--json") {
            o.jsonPath = value;
        } else if (arg == "--markdown") {
            o.markdownPath = value;
        } else if (arg == "--plot-data") {
            o.plotDataPath = value;
        } else if (arg == "--dump") {
            o.dumpDir = value;
        } else {
            std::fprintf(stderr, "furbench: unknown option '%s'\n", arg.c_str());
            Usage();
            return false;
        }
    }
    // Checked after the loop, so one test covers every spelling and order of the options.
    if (o.frames < 1 || o.demoFrames < 1 || o.warmup < 0 || o.setupReps < 1 || o.passBudgetMs < 0) {
        std::fprintf(stderr,
                     "furbench: --frames, --demo-frames and --setup-reps need at least 1, "
                     "--warmup and --budget-ms at least 0\n");
        return false;
    }
    // Later code relies on this: FitsBlock, for one, reads the first and last shell count without
    // testing for an empty list.
    if (o.sizes.empty() || o.shells.empty() || o.models.empty() || o.workloads.empty()) {
        std::fprintf(stderr, "furbench: empty list of sizes, shells, models or workloads\n");
        return false;
    }
    return true;
}
