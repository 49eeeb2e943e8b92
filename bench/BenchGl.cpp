// Fetching the benchmark's entry points by name through the platform layer.
#include "bench/BenchGl.h"

#include <cstdio>

#include "platform/Platform.h"

// Holds the table of OpenGL function pointers and fills it in one pass. FetchBenchGl first reads
// the context's version and stops if it is too low, then sends each slot through Fetch, which
// stores the pointer and notes the name if none came back. The table starts all null, so calls
// through it must wait until FetchBenchGl has returned true.
BenchGlEntryPoints benchGl = {};

namespace {

// Fn is deduced from the table member, so the cast takes that member's signature; nothing checks
// that the name string belongs to the same member, so the two must be kept in step.
template <typename Fn>
void Fetch(Fn& pointer, const char* name, std::string& missing)
{
    pointer = reinterpret_cast<Fn>(GetGlProcAddress(name));
    // A null pointer does not end the pass: names gather as "glA, glB", so one run reports all
    // that are absent.
    if (!pointer)
        missing += std::string(missing.empty() ? "" : ", ") + name;
}

// The leading "major.minor" of the version string, as one number (4.5 -> 45).
int VersionNumber(const char* text)
{
    int major = 0, minor = 0;
    // Text after the two numbers is ignored, so "3.3.0 Core" gives 33; null or a string that does
    // not start with them gives 0, which fails the version test.
    if (!text || std::sscanf(text, "%d.%d", &major, &minor) != 2)
        return 0;
    return major * 10 + minor;
}

}  // namespace

bool FetchBenchGl(std::string& error)
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (VersionNumber(version) < 33) {
        error = "OpenGL 3.3 or later is needed, the context has " +
                std::string(version ? version : "none");
        // Leaves before any fetch, so the table keeps its earlier contents.
        return false;
    }
    std::string missing;
    BenchGlEntryPoints& g = benchGl;
    Fetch(g.GenBuffers, "glGenBuffers", missing);
    Fetch(g.BindBuffer, "glBindBuffer", missing);
    Fetch(g.BufferData, "glBufferData", missing);
    Fetch(g.DeleteBuffers, "glDeleteBuffers", missing);
    Fetch(g.GenVertexArrays, "glGenVertexArrays", missing);
    Fetch(g.BindVertexArray, "glBindVertexArray", missing);
    Fetch(g.DeleteVertexArrays, "glDeleteVertexArrays", missing);
    Fetch(g.VertexAttribPointer, "glVertexAttribPointer", missing);
    Fetch(g.EnableVertexAttribArray, "glEnableVertexAttribArray", missing);
    Fetch(g.CreateShader, "glCreateShader", missing);
    Fetch(g.ShaderSource, "glShaderSource", missing);
    Fetch(g.CompileShader, "glCompileShader", missing);
    Fetch(g.GetShaderiv, "glGetShaderiv", missing);
    Fetch(g.GetShaderInfoLog, "glGetShaderInfoLog", missing);
    Fetch(g.DeleteShader, "glDeleteShader", missing);
    Fetch(g.CreateProgram, "glCreateProgram", missing);
    Fetch(g.AttachShader, "glAttachShader", missing);
    Fetch(g.LinkProgram, "glLinkProgram", missing);
    Fetch(g.GetProgramiv, "glGetProgramiv", missing);
    Fetch(g.GetProgramInfoLog, "glGetProgramInfoLog", missing);
    Fetch(g.DeleteProgram, "glDeleteProgram", missing);
    Fetch(g.UseProgram, "glUseProgram", missing);
    Fetch(g.GetUniformLocation, "glGetUniformLocation", missing);
    Fetch(g.Uniform1i, "glUniform1i", missing);
    Fetch(g.Uniform1f, "glUniform1f", missing);
    Fetch(g.Uniform2f, "glUniform2f", missing);
    Fetch(g.Uniform4f, "glUniform4f", missing);
    Fetch(g.UniformMatrix4fv, "glUniformMatrix4fv", missing);
    Fetch(g.DrawElementsInstanced, "glDrawElementsInstanced", missing);
    Fetch(g.GenQueries, "glGenQueries", missing);
    Fetch(g.DeleteQueries, "glDeleteQueries", missing);
    Fetch(g.BeginQuery, "glBeginQuery", missing);
    Fetch(g.EndQuery, "glEndQuery", missing);
    Fetch(g.GetQueryObjectuiv, "glGetQueryObjectuiv", missing);
    if (!missing.empty())
        error = "missing entry points: " + missing;
    // After a failure here the pointers that were found stay in the table beside the null ones; on
    // success `error` is left untouched.
    return missing.empty();
}
