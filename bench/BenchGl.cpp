// The benchmark's entry points as the loader left them.
#include "bench/BenchGl.h"

#include "glext/Extensions.h"

// Tests the version flag, then the 3.3 group as a whole, and walks the entry list only when that
// fails, to name what is missing.
bool BenchGlReady(std::string& error)
{
    if (!OwnFlags.GL_VERSION_3_3) {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        error = "OpenGL 3.3 or later is needed, the context has " +
                std::string(version ? version : "none");
        return false;
    }
    if (OwnGroupLoaded(OwnFlags.GL_VERSION_3_3))
        return true;
    std::string missing;
// Comparing the flags' addresses, not their values, picks out the 3.3 group even when other flags
// are set too.
#define OWN_ENTRY(flag, name, type)                                                                \
    if (&OwnFlags.flag == &OwnFlags.GL_VERSION_3_3 && glext::name == nullptr)                      \
        missing += std::string(missing.empty() ? "" : ", ") + #name;
#include "glext/OwnEntryList.inc"
    error = "missing entry points: " + missing;
    return false;
}
