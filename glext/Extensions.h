// Extension and version detection for the current OpenGL context, and the typed entry
// points of everything newer than OpenGL 1.1. ExtensionLoaderInit fills both once, right
// after the rendering context is made current; everyone else only reads them.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/Platform.h"

// Window-system types and entry points. The OpenGL extension header has none of them, so they
// are declared here. The window system of this platform offers no extension string, so these
// pointers are never filled; they exist so that the registry is complete.
namespace glext {

using WindowBool = int;
using WindowHandle = void*;
struct WindowPbuffer;
using HPBUFFERARB = WindowPbuffer*;

using PFNWGLGETEXTENSIONSSTRINGARBPROC = const char* (*)(HDC dc);
using PFNWGLGETEXTENSIONSSTRINGEXTPROC = const char* (*)();

using PFNWGLALLOCATEMEMORYNVPROC = void* (*)(GLsizei size, GLfloat readFrequency,
                                             GLfloat writeFrequency, GLfloat priority);
using PFNWGLFREEMEMORYNVPROC = void (*)(void* pointer);

using PFNWGLCREATEBUFFERREGIONARBPROC = WindowHandle (*)(HDC dc, int layerPlane, unsigned type);
using PFNWGLDELETEBUFFERREGIONARBPROC = void (*)(WindowHandle region);
using PFNWGLSAVEBUFFERREGIONARBPROC = WindowBool (*)(WindowHandle region, int x, int y, int width,
                                                     int height);
using PFNWGLRESTOREBUFFERREGIONARBPROC = WindowBool (*)(WindowHandle region, int x, int y,
                                                        int width, int height, int xSource,
                                                        int ySource);

using PFNWGLMAKECONTEXTCURRENTARBPROC = WindowBool (*)(HDC drawDc, HDC readDc, HGLRC context);
using PFNWGLGETCURRENTREADDCARBPROC = HDC (*)();

using PFNWGLCREATEPBUFFERARBPROC = HPBUFFERARB (*)(HDC dc, int pixelFormat, int width, int height,
                                                   const int* attributes);
using PFNWGLGETPBUFFERDCARBPROC = HDC (*)(HPBUFFERARB pbuffer);
using PFNWGLRELEASEPBUFFERDCARBPROC = int (*)(HPBUFFERARB pbuffer, HDC dc);
using PFNWGLDESTROYPBUFFERARBPROC = WindowBool (*)(HPBUFFERARB pbuffer);
using PFNWGLQUERYPBUFFERARBPROC = WindowBool (*)(HPBUFFERARB pbuffer, int attribute, int* value);

using PFNWGLGETPIXELFORMATATTRIBIVARBPROC = WindowBool (*)(HDC dc, int pixelFormat, int layerPlane,
                                                           unsigned count, const int* attributes,
                                                           int* values);
using PFNWGLGETPIXELFORMATATTRIBFVARBPROC = WindowBool (*)(HDC dc, int pixelFormat, int layerPlane,
                                                           unsigned count, const int* attributes,
                                                           float* values);
using PFNWGLCHOOSEPIXELFORMATARBPROC = WindowBool (*)(HDC dc, const int* intAttributes,
                                                      const float* floatAttributes,
                                                      unsigned maxFormats, int* formats,
                                                      unsigned* formatCount);

using PFNWGLBINDTEXIMAGEARBPROC = WindowBool (*)(HPBUFFERARB pbuffer, int buffer);
using PFNWGLRELEASETEXIMAGEARBPROC = WindowBool (*)(HPBUFFERARB pbuffer, int buffer);
using PFNWGLSETPBUFFERATTRIBARBPROC = WindowBool (*)(HPBUFFERARB pbuffer, const int* attributes);

using PFNWGLSWAPINTERVALEXTPROC = WindowBool (*)(int interval);
using PFNWGLGETSWAPINTERVALEXTPROC = int (*)();

}  // namespace glext

// One int per known extension and version step, 0 or 1, all 0 until ExtensionLoaderInit.
// The members are spelled as the extensions are (ExtensionFlags.GL_ARB_vertex_program).
// The OpenGL headers #define each of those names to 1; the registry #undefs every name
// it uses, so after this header they are flag names only. Including the OpenGL headers before
// or after this header is fine: their include guards keep the macros from coming back.
struct ExtensionFlagSet {
#define GL_VERSION_FLAG(flag) int flag;
#define GL_EXTENSION(name) int name;
#define WINDOW_EXTENSION(name) int name;
#include "glext/ExtensionList.inc"
    // Set from the presence of the two extension-string entry points, not from a string.
    int WGL_ARB_extensions_string;
    int WGL_EXT_extensions_string;
};

// Written only by ExtensionLoaderInit, which the context set-up runs (tests switch single flags
// off); read by the scene's set-up and by the benchmark.
extern ExtensionFlagSet ExtensionFlags;

// The entry-point pointers, named after the functions they hold, null until their group's
// flag is found set. They live in this namespace because libGL exports functions of the
// same names: a global variable called glBindProgramARB would take the place of libGL's
// symbol for every library loaded into the program. Callers write
// glext::glBindProgramARB(...). Written only by ExtensionLoaderInit (and by tests).
namespace glext {
#define GL_ENTRY(flag, name, type) extern type name;
#define WINDOW_ENTRY(flag, name, type) extern type name;
#include "glext/ExtensionList.inc"
extern PFNWGLGETEXTENSIONSSTRINGARBPROC wglGetExtensionsStringARB;
extern PFNWGLGETEXTENSIONSSTRINGEXTPROC wglGetExtensionsStringEXT;
}  // namespace glext

// The flags of the entry points fetched beyond the registry (our own list), one int
// each, all 0 until ExtensionLoaderInit: OwnFlags.GL_VERSION_3_0 for framebuffer objects,
// OwnFlags.GL_ARB_sample_shading, OwnFlags.GL_VERSION_3_3 for the benchmark's GLSL peers.
// Written only by ExtensionLoaderInit (tests switch single flags off); read by their users.
struct OwnFlagSet {
#define OWN_VERSION(flag, major, minor) int flag;
#define OWN_EXTENSION(name) int name;
#include "glext/OwnEntryList.inc"
};
extern OwnFlagSet OwnFlags;

// Their pointers, in the same namespace and for the same reason as the registry's, null until
// their group's flag is found set.
namespace glext {
#define OWN_ENTRY(flag, name, type) extern type name;
#include "glext/OwnEntryList.inc"
}  // namespace glext
// 1 when the group of that flag (a member of OwnFlags) is set and every one of its pointers was
// handed out, else 0.
int OwnGroupLoaded(const int& flag);

// Recomputes every flag, the registry's and our own, and fetches the entry points of every
// group whose flag is 1; a group whose flag is 0 keeps its pointers as they were. Needs a
// current context.
// Callers trust the flags: a set flag does not promise that every pointer of its group
// was handed out (and Mesa hands out a stub for any name, so a pointer proves nothing).
void ExtensionLoaderInit();

// 1 when name is a whole token of the current context's extension string (fetched anew
// on every call), else 0. Needs a current context; 0 when the driver gives no string.
int IsGlExtensionSupported(const char* name);
// The same test against the window system's extension string; always 0 on this platform,
// which has none.
int IsWglExtensionSupported(const char* name);

// 1 when name is one of the space-separated tokens of extensionString: a hit counts only
// at the start of the string or after a space, and before a space or the end. A null or
// empty name, a name containing a space, or a null string give 0.
int ExtensionTokenPresent(const char* extensionString, const char* name);

// The three version steps a GL_VERSION string reaches. The string is read from its
// leading "major.minor": major 2 or more reaches all three; major 1 reaches 1.2 with a
// minor digit '2', 1.2 and 1.3 with '3', all three with '4' to '9', none below '2'.
// A null string, or one that does not begin with a digit, reaches none.
struct GlVersionSteps {
    int version1_2;
    int version1_3;
    int version1_4;
};
GlVersionSteps VersionStepsFromString(const char* version);
// 1 when the leading "major.minor" of a GL_VERSION string is at least major.minor, else 0
// (also for a null string or one that does not begin with "digits.digit").
int VersionReaches(const char* version, int major, int minor);
