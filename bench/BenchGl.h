// Whether the OpenGL 3.3 entry points that the benchmark's own renderers and counters use are
// there. The loader fetches them with the program's other entries beyond the registry (the
// group of OwnFlags.GL_VERSION_3_3); callers write glext::glCreateShader(...).
#pragma once

#include <string>

// Needs a current context of OpenGL 3.3 or later, loaded by ExtensionLoaderInit; false with
// the reason in `error` otherwise (Mesa hands out stubs for any name, so the version is
// checked as well as the pointers).
bool BenchGlReady(std::string& error);
