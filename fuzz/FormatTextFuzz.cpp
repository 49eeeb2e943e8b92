// Fuzz target: FormatText with arbitrary bytes as the string arguments of the formats the
// program really uses, and as the plain "%s" that typed text travels in. The result must be
// the printf text, cut only at the formatting ceiling.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "overlay/Overlay.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The bytes up to the first zero are the argument, as a C string would see them.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string argument = bytes.substr(0, bytes.find('\0'));
    const char* text = argument.c_str();

    const std::string plain = FormatString("%s", text);
    Require(plain == argument);

    int pos = 0;
    for (std::size_t i = 0; i < size && i < 4; ++i)
        pos = int(unsigned(pos) << 8 | data[i]);
    const std::string compiled =
        FormatString("compilation result: %s, pos: %d, (%s)", text, pos, text);
    char middle[32];
    std::snprintf(middle, sizeof middle, ", pos: %d, (", pos);
    Require(compiled == "compilation result: " + argument + middle + argument + ")");

    const std::string held = FormatString("%s %s", text, text);
    Require(held.size() == 2 * argument.size() + 1);
    return 0;
}
