// The instanced GLSL renderer the benchmark sets against the scene's display-list shells. The
// meshes are rebuilt from the same geometry functions the scene compiles into its lists, the
// strips turned into indexed triangles of the same winding.
#include "bench/ModernPeer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "geometry/Surface.h"
#include "geometry/Terrain.h"
#include "platform/Platform.h"

namespace {

// The entry points this file needs beyond OpenGL 1.1, fetched by name once.
struct PeerGl {
    PFNGLGENBUFFERSPROC GenBuffers;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBUFFERDATAPROC BufferData;
    PFNGLDELETEBUFFERSPROC DeleteBuffers;
    PFNGLGENVERTEXARRAYSPROC GenVertexArrays;
    PFNGLBINDVERTEXARRAYPROC BindVertexArray;
    PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
    PFNGLCREATESHADERPROC CreateShader;
    PFNGLSHADERSOURCEPROC ShaderSource;
    PFNGLCOMPILESHADERPROC CompileShader;
    PFNGLGETSHADERIVPROC GetShaderiv;
    PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
    PFNGLDELETESHADERPROC DeleteShader;
    PFNGLCREATEPROGRAMPROC CreateProgram;
    PFNGLATTACHSHADERPROC AttachShader;
    PFNGLLINKPROGRAMPROC LinkProgram;
    PFNGLGETPROGRAMIVPROC GetProgramiv;
    PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
    PFNGLDELETEPROGRAMPROC DeleteProgram;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
    PFNGLUNIFORM1IPROC Uniform1i;
    PFNGLUNIFORM1FPROC Uniform1f;
    PFNGLUNIFORM2FPROC Uniform2f;
    PFNGLUNIFORM3FPROC Uniform3f;
    PFNGLUNIFORM4FPROC Uniform4f;
    PFNGLUNIFORMMATRIX4FVPROC UniformMatrix4fv;
    PFNGLDRAWELEMENTSINSTANCEDPROC DrawElementsInstanced;
};

PeerGl gl = {};

struct PeerModel {
    GLuint program;
    GLuint vertexArray;
    GLuint vertexBuffer;
    GLuint indexBuffer;
    GLsizei indexCount;
    GLint mvp, layerCount, furHeight, texScale, planeS, planeT, sunDir, furTexture;
};

PeerModel models[2] = {};

// Interleaved vertex: position, normal, texture coordinate (unused by the terrain, whose
// coordinates come from the object planes as in its ARB program).
struct PeerVertex {
    float position[3];
    float normal[3];
    float texcoord[2];
};

constexpr float Pi = 3.1415927f;

const char* const VertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord;
uniform mat4 mvp;
uniform int layerCount;
uniform float furHeight;
uniform vec2 texScale;
uniform vec4 planeS;
uniform vec4 planeT;
uniform vec3 sunDir;
out vec3 shade;
out vec2 furCoord;
flat out float threshold;
void main()
{
    // Shell i of N: fraction i / (N - 1), 0 for a single shell.
    float f = layerCount > 1 ? float(gl_InstanceID) / float(layerCount - 1) : 0.0;
    gl_Position = mvp * vec4(position + normal * (f * furHeight), 1.0);
    float lit = max(dot(normal, sunDir), 0.0) * 0.65 + 0.35;
    shade = vec3(0.3 + 0.7 * f) * lit;
#ifdef FROM_PLANES
    furCoord = vec2(dot(vec4(position, 1.0), planeS), dot(vec4(position, 1.0), planeT));
#else
    furCoord = texcoord * texScale;
#endif
    threshold = f;
}
)";

const char* const FragmentShader = R"(
uniform sampler2D furTexture;
in vec3 shade;
in vec2 furCoord;
flat in float threshold;
out vec4 fragColor;
void main()
{
    vec4 texel = texture(furTexture, furCoord);
    if (texel.a < threshold)
        discard;
    fragColor = vec4(texel.rgb * shade, texel.a);
}
)";

template <typename Fn>
bool Fetch(Fn& pointer, const char* name, std::string& missing)
{
    pointer = reinterpret_cast<Fn>(GetGlProcAddress(name));
    if (!pointer)
        missing += std::string(missing.empty() ? "" : ", ") + name;
    return pointer != nullptr;
}

bool FetchAll(std::string& error)
{
    std::string missing;
    Fetch(gl.GenBuffers, "glGenBuffers", missing);
    Fetch(gl.BindBuffer, "glBindBuffer", missing);
    Fetch(gl.BufferData, "glBufferData", missing);
    Fetch(gl.DeleteBuffers, "glDeleteBuffers", missing);
    Fetch(gl.GenVertexArrays, "glGenVertexArrays", missing);
    Fetch(gl.BindVertexArray, "glBindVertexArray", missing);
    Fetch(gl.DeleteVertexArrays, "glDeleteVertexArrays", missing);
    Fetch(gl.VertexAttribPointer, "glVertexAttribPointer", missing);
    Fetch(gl.EnableVertexAttribArray, "glEnableVertexAttribArray", missing);
    Fetch(gl.CreateShader, "glCreateShader", missing);
    Fetch(gl.ShaderSource, "glShaderSource", missing);
    Fetch(gl.CompileShader, "glCompileShader", missing);
    Fetch(gl.GetShaderiv, "glGetShaderiv", missing);
    Fetch(gl.GetShaderInfoLog, "glGetShaderInfoLog", missing);
    Fetch(gl.DeleteShader, "glDeleteShader", missing);
    Fetch(gl.CreateProgram, "glCreateProgram", missing);
    Fetch(gl.AttachShader, "glAttachShader", missing);
    Fetch(gl.LinkProgram, "glLinkProgram", missing);
    Fetch(gl.GetProgramiv, "glGetProgramiv", missing);
    Fetch(gl.GetProgramInfoLog, "glGetProgramInfoLog", missing);
    Fetch(gl.DeleteProgram, "glDeleteProgram", missing);
    Fetch(gl.UseProgram, "glUseProgram", missing);
    Fetch(gl.GetUniformLocation, "glGetUniformLocation", missing);
    Fetch(gl.Uniform1i, "glUniform1i", missing);
    Fetch(gl.Uniform1f, "glUniform1f", missing);
    Fetch(gl.Uniform2f, "glUniform2f", missing);
    Fetch(gl.Uniform3f, "glUniform3f", missing);
    Fetch(gl.Uniform4f, "glUniform4f", missing);
    Fetch(gl.UniformMatrix4fv, "glUniformMatrix4fv", missing);
    Fetch(gl.DrawElementsInstanced, "glDrawElementsInstanced", missing);
    if (!missing.empty())
        error = "missing entry points: " + missing;
    return missing.empty();
}

// The leading "major.minor" of the version string, as one number (4.5 -> 45).
int VersionNumber(const char* text)
{
    int major = 0, minor = 0;
    if (!text || std::sscanf(text, "%d.%d", &major, &minor) != 2)
        return 0;
    return major * 10 + minor;
}

GLuint CompileStage(GLenum stage, const char* prelude, const char* body, std::string& error)
{
    const GLuint shader = gl.CreateShader(stage);
    const char* parts[3] = {"#version 330\n", prelude, body};
    gl.ShaderSource(shader, 3, parts, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader compilation failed: ") + log;
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint BuildProgram(bool fromPlanes, std::string& error)
{
    const char* prelude = fromPlanes ? "#define FROM_PLANES 1\n" : "\n";
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, prelude, VertexShader, error);
    const GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, prelude, FragmentShader, error) : 0;
    if (!vs || !fs) {
        if (vs)
            gl.DeleteShader(vs);
        return 0;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("program link failed: ") + log;
        gl.DeleteProgram(program);
        return 0;
    }
    return program;
}

// Row i, column j of a grid with `columns` vertices per row; strips over row pairs, vertex
// (i, j) before (i + 1, j), become triangles with the winding the strip gives them.
std::vector<GLuint> StripGridIndices(int columns, int rows)
{
    std::vector<GLuint> indices;
    for (int i = 0; i + 1 < rows; ++i) {
        std::vector<GLuint> strip;
        for (int j = 0; j < columns; ++j) {
            strip.push_back(GLuint(i * columns + j));
            strip.push_back(GLuint((i + 1) * columns + j));
        }
        for (std::size_t k = 0; k + 2 < strip.size(); ++k) {
            const bool even = k % 2 == 0;
            indices.push_back(even ? strip[k] : strip[k + 1]);
            indices.push_back(even ? strip[k + 1] : strip[k]);
            indices.push_back(strip[k + 2]);
        }
    }
    return indices;
}

// The torus exactly as the scene tessellates it: the same samples, and the texture
// coordinates as the same float running sums of 1/30.
std::vector<PeerVertex> TorusVertices()
{
    const int n = 30;
    std::vector<MeshVertex> grid;
    std::vector<PeerVertex> out;
    if (!SampleSurface(0, 2.0f * Pi, n, 0, 2.0f * Pi, n, TorusPoint, true, grid))
        return out;
    const float ds = float(1.0 / double(n));
    float t = 0.0f;
    for (int i = 0; i <= n; ++i) {
        float s = 0.0f;
        for (int j = 0; j <= n; ++j) {
            const MeshVertex& m = grid[std::size_t(i) * (n + 1) + std::size_t(j)];
            PeerVertex v;
            std::memcpy(v.position, &m.position.x, sizeof v.position);
            std::memcpy(v.normal, &m.normal.x, sizeof v.normal);
            v.texcoord[0] = s;
            v.texcoord[1] = t;
            out.push_back(v);
            s = s + ds;
        }
        t = t + ds;
    }
    return out;
}

// The terrain's grid with the settings BuildTerrain left behind (grid counts, both scales).
std::vector<PeerVertex> TerrainVertices(int& columns, int& rows)
{
    std::vector<PeerVertex> out;
    TerrainMesh* mesh = CreateTerrainMesh(TerrainSizeX, TerrainSizeZ, TerrainGridX, TerrainGridZ,
                                          TerrainHeight);
    if (!mesh)
        return out;
    columns = mesh->countX;
    rows = mesh->countZ;
    for (int k = 0; k < columns * rows; ++k) {
        PeerVertex v = {};
        std::memcpy(v.position, &mesh->vertices[k].position.x, sizeof v.position);
        std::memcpy(v.normal, &mesh->vertices[k].normal.x, sizeof v.normal);
        out.push_back(v);
    }
    DestroyTerrainMesh(mesh);
    return out;
}

void Upload(PeerModel& model, const std::vector<PeerVertex>& vertices,
            const std::vector<GLuint>& indices)
{
    gl.GenVertexArrays(1, &model.vertexArray);
    gl.BindVertexArray(model.vertexArray);
    gl.GenBuffers(1, &model.vertexBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, model.vertexBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(PeerVertex)),
                  vertices.data(), GL_STATIC_DRAW);
    gl.GenBuffers(1, &model.indexBuffer);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, model.indexBuffer);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)),
                  indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(PeerVertex);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(PeerVertex, position)));
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(PeerVertex, normal)));
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(offsetof(PeerVertex, texcoord)));
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.EnableVertexAttribArray(2);
    gl.BindVertexArray(0);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    model.indexCount = GLsizei(indices.size());
}

void FindUniforms(PeerModel& model)
{
    const GLuint p = model.program;
    model.mvp = gl.GetUniformLocation(p, "mvp");
    model.layerCount = gl.GetUniformLocation(p, "layerCount");
    model.furHeight = gl.GetUniformLocation(p, "furHeight");
    model.texScale = gl.GetUniformLocation(p, "texScale");
    model.planeS = gl.GetUniformLocation(p, "planeS");
    model.planeT = gl.GetUniformLocation(p, "planeT");
    model.sunDir = gl.GetUniformLocation(p, "sunDir");
    model.furTexture = gl.GetUniformLocation(p, "furTexture");
}

}  // namespace

bool PeerInit(std::string& error)
{
    const int version = VersionNumber(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    if (version < 33) {
        error = "OpenGL 3.3 or later is needed, the context has " +
                std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        return false;
    }
    if (!FetchAll(error))
        return false;

    models[0].program = BuildProgram(false, error);
    models[1].program = models[0].program ? BuildProgram(true, error) : 0;
    if (!models[0].program || !models[1].program)
        return false;
    FindUniforms(models[0]);
    FindUniforms(models[1]);

    const std::vector<PeerVertex> torus = TorusVertices();
    int columns = 0, rows = 0;
    const std::vector<PeerVertex> terrain = TerrainVertices(columns, rows);
    if (torus.empty() || terrain.empty()) {
        error = "the meshes could not be built";
        return false;
    }
    Upload(models[0], torus, StripGridIndices(31, 31));
    Upload(models[1], terrain, StripGridIndices(columns, rows));
    return true;
}

void PeerDraw(int model, unsigned layerCount, float furHeight, float furSize, const float* mvp)
{
    const PeerModel& m = models[model];
    glDisable(GL_ALPHA_TEST);
    gl.UseProgram(m.program);
    gl.UniformMatrix4fv(m.mvp, 1, GL_FALSE, mvp);
    gl.Uniform1i(m.layerCount, GLint(layerCount));
    gl.Uniform1f(m.furHeight, furHeight);
    gl.Uniform1i(m.furTexture, 0);
    if (model == 0) {
        gl.Uniform2f(m.texScale, furSize, 4.0f * furSize);
        gl.Uniform3f(m.sunDir, 0.4082483f, 0.8164966f, 0.4082483f);
    } else {
        gl.Uniform4f(m.planeS, furSize, 0, 0, 0);
        gl.Uniform4f(m.planeT, 0, 0, furSize, 0);
        gl.Uniform3f(m.sunDir, 0.5345225f, 0.8017837f, 0.2672612f);
    }
    gl.BindVertexArray(m.vertexArray);
    gl.DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                             GLsizei(layerCount));
    gl.BindVertexArray(0);
    gl.UseProgram(0);
    glEnable(GL_ALPHA_TEST);
}

int PeerTriangleCount(int model) { return models[model].indexCount / 3; }

void PeerShutdown()
{
    for (PeerModel& m : models) {
        if (m.vertexArray)
            gl.DeleteVertexArrays(1, &m.vertexArray);
        if (m.vertexBuffer)
            gl.DeleteBuffers(1, &m.vertexBuffer);
        if (m.indexBuffer)
            gl.DeleteBuffers(1, &m.indexBuffer);
        if (m.program)
            gl.DeleteProgram(m.program);
        m = PeerModel{};
    }
}
