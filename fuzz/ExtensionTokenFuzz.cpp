// Fuzz target: the whole-token test of extension strings. The bytes are split at the first
// line feed into a name and an extension string; the answer must match a plain split of the
// string at its spaces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "glext/Extensions.h"

namespace {

int ByTokens(const std::string& extensions, const std::string& name)
{
    if (name.empty() || name.find(' ') != std::string::npos)
        return 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = extensions.find(' ', start);
        if (extensions.compare(start, end == std::string::npos ? std::string::npos : end - start,
                               name) == 0)
            return 1;
        if (end == std::string::npos)
            return 0;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bytes = bytes.substr(0, bytes.find('\0'));
    const std::size_t split = bytes.find('\n');
    const std::string name = bytes.substr(0, split);
    const std::string extensions = split == std::string::npos ? "" : bytes.substr(split + 1);

    const int found = ExtensionTokenPresent(extensions.c_str(), name.c_str());
    if (found != ByTokens(extensions, name))
        std::abort();
    if (ExtensionTokenPresent(nullptr, name.c_str()) != 0)
        std::abort();
    // Each of the first tokens of the string is found in it (all of them would make a long
    // string cost quadratic time per input).
    std::size_t start = 0;
    for (int checked = 0; start < extensions.size() && checked < 64; ++checked) {
        std::size_t end = extensions.find(' ', start);
        if (end == std::string::npos)
            end = extensions.size();
        const std::string token = extensions.substr(start, end - start);
        if (!token.empty() && ExtensionTokenPresent(extensions.c_str(), token.c_str()) != 1)
            std::abort();
        start = end + 1;
    }
    return 0;
}
