// Fills the extension flags and entry-point pointers for the current context, and answers
// whether a name is a whole token of an extension string. The extensions and their entry
// points are expanded from the registry. Named here by hand are only the pieces the loader
// treats apart: the three version flags, set from the version string, and the window system's
// two extension-string flags with their entry points, which decide whether any window-system
// extension is looked at.
#include "glext/Extensions.h"

#include <cstring>

ExtensionFlagSet ExtensionFlags;

namespace glext {
#define GL_ENTRY(flag, name, type) type name = nullptr;
#define WINDOW_ENTRY(flag, name, type) type name = nullptr;
#include "glext/ExtensionList.inc"
PFNWGLGETEXTENSIONSSTRINGARBPROC wglGetExtensionsStringARB = nullptr;
PFNWGLGETEXTENSIONSSTRINGEXTPROC wglGetExtensionsStringEXT = nullptr;
#define OWN_ENTRY(flag, name, type) type name = nullptr;
#include "glext/OwnEntryList.inc"
}  // namespace glext

OwnFlagSet OwnFlags;

namespace {

// A name that is empty or holds a space can never be a token; it is turned away before
// any string is fetched.
bool IsTestableName(const char* name)
{
    return name != nullptr && name[0] != '\0' && std::strchr(name, ' ') == nullptr;
}

// The window system's extension string, or null when neither entry point is there. The
// platform layer tracks no current device context of its own, so the ARB form is handed
// a null one; on this platform neither pointer is ever filled by the loader.
const char* WindowSystemExtensionString()
{
    if (glext::wglGetExtensionsStringARB)
        return glext::wglGetExtensionsStringARB(nullptr);
    if (glext::wglGetExtensionsStringEXT)
        return glext::wglGetExtensionsStringEXT();
    return nullptr;
}

void ClearGlFlags()
{
#define GL_VERSION_FLAG(flag) ExtensionFlags.flag = 0;
#define GL_EXTENSION(name) ExtensionFlags.name = 0;
#include "glext/ExtensionList.inc"
}

// One entry point of a group whose flag is set, stored as the lookup answers, null included.
// A group whose flag is 0 leaves its pointers untouched.
template <typename Pointer>
void FetchEntry(int flag, Pointer& entry, const char* name)
{
    if (flag)
        entry = reinterpret_cast<Pointer>(GetGlProcAddress(name));
}

}  // namespace

int ExtensionTokenPresent(const char* extensionString, const char* name)
{
    if (!IsTestableName(name) || extensionString == nullptr)
        return 0;
    const std::size_t length = std::strlen(name);
    for (const char* hit = std::strstr(extensionString, name); hit != nullptr;
         hit = std::strstr(hit + 1, name)) {
        const bool startsToken = hit == extensionString || hit[-1] == ' ';
        const char after = hit[length];
        if (startsToken && (after == ' ' || after == '\0'))
            return 1;
    }
    return 0;
}

GlVersionSteps VersionStepsFromString(const char* version)
{
    GlVersionSteps steps = {0, 0, 0};
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (version == nullptr || !isDigit(version[0]))
        return steps;

    // The steps come from the leading major.minor, not from a search for the first "1." in
    // the string: such a search gives a 4.5 driver none of the three (its string holds no
    // "1.", or holds one only in the vendor's own version after the space), where every
    // step up to 4.5 is reached. Only whether major is 0, 1 or more matters, so it saturates
    // instead of overflowing.
    const char* p = version;
    int major = 0;
    for (; isDigit(*p); ++p)
        major = major >= 10 ? 10 : major * 10 + (*p - '0');

    if (major >= 2)
        return {1, 1, 1};
    if (major == 1 && p[0] == '.' && isDigit(p[1])) {
        const char minor = p[1];
        steps.version1_2 = minor >= '2';
        steps.version1_3 = minor >= '3';
        steps.version1_4 = minor >= '4';
    }
    return steps;
}

int VersionReaches(const char* version, int major, int minor)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (version == nullptr || !isDigit(version[0]))
        return 0;
    // Saturated: only the comparison with small numbers matters.
    const char* p = version;
    int leading = 0;
    for (; isDigit(*p); ++p)
        leading = leading >= 1000 ? 1000 : leading * 10 + (*p - '0');
    if (p[0] != '.' || !isDigit(p[1]))
        return 0;
    int following = 0;
    for (++p; isDigit(*p); ++p)
        following = following >= 1000 ? 1000 : following * 10 + (*p - '0');
    return leading > major || (leading == major && following >= minor);
}

int OwnGroupLoaded(const int& flag)
{
    if (!flag)
        return 0;
#define OWN_ENTRY(group, name, type)                                                               \
    if (&flag == &OwnFlags.group && glext::name == nullptr)                                        \
        return 0;
#include "glext/OwnEntryList.inc"
    return 1;
}

int IsGlExtensionSupported(const char* name)
{
    if (!IsTestableName(name))
        return 0;
    return ExtensionTokenPresent(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

int IsWglExtensionSupported(const char* name)
{
    if (!IsTestableName(name))
        return 0;
    return ExtensionTokenPresent(WindowSystemExtensionString(), name);
}

void ExtensionLoaderInit()
{
    // Versions and OpenGL extensions. Without a version string nothing is reported.
    ClearGlFlags();
    if (const GLubyte* version = glGetString(GL_VERSION)) {
        const GlVersionSteps steps = VersionStepsFromString(reinterpret_cast<const char*>(version));
        ExtensionFlags.GL_VERSION_1_2 = steps.version1_2;
        ExtensionFlags.GL_VERSION_1_3 = steps.version1_3;
        ExtensionFlags.GL_VERSION_1_4 = steps.version1_4;
#define GL_EXTENSION(name) ExtensionFlags.name = IsGlExtensionSupported(#name);
#include "glext/ExtensionList.inc"
    }

    // OpenGL entry points of every group whose flag is set.
#define GL_ENTRY(flag, name, type) FetchEntry(ExtensionFlags.flag, glext::name, #name);
#define GL_ENTRY_AGAIN(flag, name) FetchEntry(ExtensionFlags.flag, glext::name, #name);
#include "glext/ExtensionList.inc"

    // Our own entries beyond the registry, decided the same two ways.
    OwnFlags = {};
    if (const GLubyte* version = glGetString(GL_VERSION)) {
        const char* text = reinterpret_cast<const char*>(version);
#define OWN_VERSION(flag, major, minor) OwnFlags.flag = VersionReaches(text, major, minor);
#define OWN_EXTENSION(name) OwnFlags.name = IsGlExtensionSupported(#name);
#include "glext/OwnEntryList.inc"
    }
#define OWN_ENTRY(flag, name, type) FetchEntry(OwnFlags.flag, glext::name, #name);
#include "glext/OwnEntryList.inc"

    // The window system's extension-string entry points. This platform has none: the
    // generic lookup would hand out a callable-looking stub for the names, so they are not
    // asked for, and both pointers and both flags stay clear.
    glext::wglGetExtensionsStringARB = nullptr;
    glext::wglGetExtensionsStringEXT = nullptr;
    ExtensionFlags.WGL_ARB_extensions_string = glext::wglGetExtensionsStringARB != nullptr;
    ExtensionFlags.WGL_EXT_extensions_string = glext::wglGetExtensionsStringEXT != nullptr;

    // Window-system extensions and their entry points (all 0 and skipped here, as there is
    // no window-system extension string).
#define WINDOW_EXTENSION(name) ExtensionFlags.name = IsWglExtensionSupported(#name);
#include "glext/ExtensionList.inc"
#define WINDOW_ENTRY(flag, name, type) FetchEntry(ExtensionFlags.flag, glext::name, #name);
#include "glext/ExtensionList.inc"
}
