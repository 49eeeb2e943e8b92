// The benchmark script's other tables, in the same report code as furbench's: the furmicro
// table from its JSON, the real demo's frames with the median over the rounds, and the
// splicing of Markdown blocks into the READMEs.
//   furreport micro COMMIT FURMICRO.json OUT.md
//   furreport demo COMMIT DEMO-FRAMES.txt OUT.md
//   furreport splice TARGET.md BLOCKS.md...
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/Report.h"

namespace {

bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out.flush());
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "furreport: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    std::string text;
    if ((mode == "micro" || mode == "demo") && argc == 5) {
        if (!ReadFile(argv[3], text))
            return Fail(std::string("cannot read ") + argv[3]);
        std::string block;
        if (mode == "demo") {
            block = DemoFramesBlock(text, argv[2]);
        } else {
            const nlohmann::json micro = nlohmann::json::parse(text, nullptr, false);
            if (micro.is_discarded())
                return Fail(std::string(argv[3]) + " is not JSON");
            block = MicroBlock(micro, argv[2]);
        }
        return WriteFile(argv[4], block) ? 0 : Fail(std::string("cannot write ") + argv[4]);
    }
    if (mode == "splice" && argc >= 4) {
        if (!ReadFile(argv[2], text))
            return Fail(std::string("cannot read ") + argv[2]);
        std::string blocks;
        for (int i = 3; i < argc; ++i) {
            std::string one;
            if (!ReadFile(argv[i], one))
                return Fail(std::string("cannot read ") + argv[i]);
            blocks += one;
        }
        return WriteFile(argv[2], SpliceBlocks(text, blocks))
                   ? 0
                   : Fail(std::string("cannot write ") + argv[2]);
    }
    std::fprintf(stderr,
                 "usage: furreport micro COMMIT FURMICRO.json OUT.md\n"
                 "       furreport demo COMMIT DEMO-FRAMES.txt OUT.md\n"
                 "       furreport splice TARGET.md BLOCKS.md...\n");
    return 2;
}
