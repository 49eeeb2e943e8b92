// The golden cases' list, read with nlohmann/json.
#include "app/GoldenCases.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

// The name becomes a file name, so '/', '.' and spaces are refused: "torus-2" passes, "a/b" and
// "a.png" do not.
bool GoodName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-'))
            return false;
    return true;
}

}  // namespace

bool ReadGoldenCases(const std::string& path, std::vector<GoldenCase>* cases, std::string* error)
{
    // Emptied first, so a failed read never leaves the caller an earlier list.
    cases->clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off by the false, bad JSON comes back as a discarded value, tested
    // next.
    const nlohmann::json list = nlohmann::json::parse(text.str(), nullptr, false);
    if (list.is_discarded() || !list.is_array() || list.empty()) {
        *error = path + ": not a JSON list of golden cases";
        return false;
    }
    for (const nlohmann::json& entry : list) {
        GoldenCase golden;
        // The order matters: operator[] on a const object needs the key to exist, so contains()
        // comes before it. A frame count written 2.0 is not an integer here.
        const bool shaped = entry.is_object() && entry.contains("name") &&
                            entry["name"].is_string() && entry.contains("model") &&
                            entry["model"].is_string() && entry.contains("frames") &&
                            entry["frames"].is_number_integer() &&
                            (!entry.contains("options") || entry["options"].is_array());
        if (shaped) {
            golden.name = entry["name"].get<std::string>();
            golden.model = entry["model"].get<std::string>();
            golden.frames = entry["frames"].get<int>();
            // Missing options read as an empty array. An option that is not a string sets frames
            // to 0, which the check below refuses.
            for (const nlohmann::json& option : entry.value("options", nlohmann::json::array()))
                if (option.is_string())
                    golden.options.push_back(option.get<std::string>());
                else
                    golden.frames = 0;
        }
        // Cases are counted from 1: with two already stored, the message names case 3.
        if (!shaped || !GoodName(golden.name) || golden.model.empty() || golden.frames < 1) {
            *error = path + ": case " + std::to_string(cases->size() + 1) +
                     " is not {\"name\", \"model\", \"frames\", \"options\"}";
            cases->clear();
            return false;
        }
        cases->push_back(golden);
    }
    return true;
}

std::vector<std::string> GoldenCaseArguments(const GoldenCase& golden, int width, int height,
                                             const std::string& screenshot)
{
    // No program name comes first, while ParseCommandLine reads from argv[1], so the caller has to
    // put one in front.
    std::vector<std::string> args = {
        "--size",       std::to_string(width) + "x" + std::to_string(height),
        "--model",      golden.model,
        "--frames",     std::to_string(golden.frames),
        "--screenshot", screenshot};
    // The parser takes each option once, so a case that lists "--size" or "--frames" itself is
    // refused as given twice.
    args.insert(args.end(), golden.options.begin(), golden.options.end());
    return args;
}
