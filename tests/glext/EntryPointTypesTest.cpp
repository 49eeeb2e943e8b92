// Proves at compile time, with no run-time test, that every pointer of the registry has the
// type of the function it is named after, as the system's OpenGL headers declare it, and
// that the extension and version names are flag names even where those headers came first.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <type_traits>

#include "glext/Extensions.h"

// The OpenGL headers declare no window-system functions. These two are loaded with the
// OpenGL entry points, so they get prototypes here, written from the window system's own
// declarations, to be compared with the pointer types of the registry.
extern "C" void* wglAllocateMemoryNV(GLsizei size, GLfloat readFrequency, GLfloat writeFrequency,
                                     GLfloat priority);
extern "C" void wglFreeMemoryNV(void* pointer);

#define GL_ENTRY(flag, name, type)                                                                 \
    static_assert(std::is_same_v<decltype(glext::name), decltype(&::name)>,                        \
                  #name " is not typed as the function it names");
#include "glext/ExtensionList.inc"

// The core OpenGL header defines GL_ARB_imaging and GL_VERSION_1_2 and the extension header
// GL_ARB_vertex_program, all to 1; after the registry they are plain member names.
static_assert(sizeof(ExtensionFlagSet::GL_ARB_imaging) == sizeof(int));
static_assert(sizeof(ExtensionFlagSet::GL_VERSION_1_2) == sizeof(int));
static_assert(sizeof(ExtensionFlagSet::GL_ARB_vertex_program) == sizeof(int));
