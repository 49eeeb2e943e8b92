// The GLSL renderers the benchmark sets against the scene's display-list shells. The meshes
// are rebuilt from the same geometry functions the scene compiles into its lists, the strips
// turned into indexed triangles of the same winding. The shading is in PeerShading.h.
#include "bench/ModernPeer.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "bench/BenchGl.h"
#include "bench/PeerShading.h"
#include "geometry/Surface.h"
#include "geometry/Terrain.h"
#include "glext/Extensions.h"
#include "scene/SceneState.h"

namespace {

// The GL objects and uniform locations of one mesh's renderer. A zero object name means it was not
// created, which PeerShutdown relies on when it releases a model that PeerInit only partly built.
struct PeerModel {
    GLuint program;
    GLuint vertexArray;
    GLuint vertexBuffer;
    GLuint indexBuffer;
    GLsizei indexCount;
    // A uniform that the linked program does not use gets location -1, and glUniform calls ignore
    // that location. FindUniforms can therefore query the same names for both programs, though
    // texScale matters only to the torus and the planes only to the terrain.
    GLint layerCount, shellBase, shellStep, furHeight, texScale, planeS, planeT, furTexture;
};

PeerModel models[ModelCount] = {};

// Interleaved vertex: position, normal, texture coordinate (unused by the terrain, whose
// coordinates come from the object planes as in its ARB program).
struct PeerVertex {
    // Eight floats, 32 bytes a vertex. Upload passes this layout to GL through offsetof, so a
    // reordered member stays correct there, but the memcpy calls that fill it expect three floats
    // each.
    float position[3];
    float normal[3];
    float texcoord[2];
};

constexpr float Pi = 3.1415927f;

// Instance k draws shell shellBase + shellStep * k: (0, 1) innermost first, (N - 1, -1)
// outermost first, (i, 0) with one instance for shell i alone.
const char* const VertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord;
uniform int layerCount;
uniform int shellBase;
uniform int shellStep;
uniform float furHeight;
out vec3 shade;
out vec2 furCoord;
flat out float threshold;
void main()
{
    int shell = shellBase + shellStep * gl_InstanceID;
    // Shell i of N: fraction i / (N - 1), 0 for a single shell.
    float f = layerCount > 1 ? float(shell) / float(layerCount - 1) : 0.0;
    gl_Position = ShellPosition(position, normal, f * furHeight);
    shade = ShellShade(0.3 + 0.7 * f, normal);
    furCoord = FurCoord(position, texcoord);
    threshold = f;
}
)";

// Returns a shader object the caller must delete, or 0 with the driver's log in error and nothing
// left behind.
GLuint CompileStage(GLenum stage, const char* prelude, const char* shading, const char* body,
                    std::string& error)
{
    const GLuint shader = glext::glCreateShader(stage);
    // The compatibility profile gives the matrices the scene's programs read, as the driver
    // multiplies them.
    const char* parts[4] = {"#version 330 compatibility\n", prelude, shading, body};
    // The order of the parts matters: the version line must come first, the TERRAIN define before
    // the shading text that tests it, and the shading functions before the main that calls them.
    // Null lengths mean that each part ends at its terminating zero.
    glext::glShaderSource(shader, 4, parts, nullptr);
    glext::glCompileShader(shader);
    GLint ok = GL_FALSE;
    glext::glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled, so the text is a valid string even if the driver writes nothing; a longer
        // log is cut at 2047 characters.
        char log[2048] = {};
        glext::glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader compilation failed: ") + log;
        glext::glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint BuildProgram(bool terrain, std::string& error)
{
    const char* prelude = terrain ? "#define TERRAIN 1\n" : "\n";
    const GLuint vs =
        CompileStage(GL_VERTEX_SHADER, prelude, PeerShellShading, VertexShader, error);
    // The fragment stage is compiled only once the vertex stage has succeeded, so error keeps the
    // first failure's message.
    const GLuint fs =
        vs ? CompileStage(GL_FRAGMENT_SHADER, prelude, "", PeerFragmentShading, error) : 0;
    if (!vs || !fs) {
        if (vs)
            glext::glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glext::glCreateProgram();
    glext::glAttachShader(program, vs);
    glext::glAttachShader(program, fs);
    glext::glLinkProgram(program);
    // The shaders are still attached, so GL only marks them and frees them together with the
    // program. Deleting them here covers the failed link as well.
    glext::glDeleteShader(vs);
    glext::glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glext::glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glext::glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("program link failed: ") + log;
        glext::glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Row i, column j of a grid with `columns` vertices per row; strips over row pairs, vertex
// (i, j) before (i + 1, j), become triangles with the winding the strip gives them.
std::vector<GLuint> StripGridIndices(int columns, int rows)
{
    // With 2 columns and 2 rows the strip is 0, 2, 1, 3 and the triangles are (0, 2, 1) and (1, 2,
    // 3). A row pair gives 2 * columns - 2 triangles, and a grid of fewer than two rows gives
    // none.
    std::vector<GLuint> indices;
    for (int i = 0; i + 1 < rows; ++i) {
        std::vector<GLuint> strip;
        for (int j = 0; j < columns; ++j) {
            strip.push_back(GLuint(i * columns + j));
            strip.push_back(GLuint((i + 1) * columns + j));
        }
        for (std::size_t k = 0; k + 2 < strip.size(); ++k) {
            // A strip flips its orientation at each triangle. Swapping the first two corners of
            // the odd ones restores it, so that face culling and facing treat the triangles as
            // they do in the scene's strips.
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
    // 30 intervals give 31 samples each way, 961 vertices in all. PeerInit passes 31 by 31 to
    // StripGridIndices, so both places must change together.
    const int n = 30;
    std::vector<MeshVertex> grid;
    std::vector<PeerVertex> out;
    if (!SampleSurface(0, 2.0f * Pi, n, 0, 2.0f * Pi, n, TorusPoint, true, grid))
        return out;
    // Rounded to float before it is summed. Computing j / 30 directly could differ in the last
    // bits from the running sum and shift a texel lookup.
    const float ds = float(1.0 / double(n));
    float t = 0.0f;
    for (int i = 0; i <= n; ++i) {
        float s = 0.0f;
        for (int j = 0; j <= n; ++j) {
            // Rows hold n + 1 samples: i = 2, j = 3 reads entry 2 * 31 + 3 = 65.
            const MeshVertex& m = grid[std::size_t(i) * (n + 1) + std::size_t(j)];
            PeerVertex v;
            // Copies x and the two floats behind it, so the vectors in MeshVertex must keep their
            // three components adjacent.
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
    // An empty result tells PeerInit that the mesh could not be created; columns and rows are then
    // left untouched.
    std::vector<PeerVertex> out;
    TerrainMesh* mesh =
        CreateTerrainMesh(TerrainSizeX, TerrainSizeZ, TerrainGridX, TerrainGridZ, TerrainHeight);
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
    // The vertices have been copied out by now, so nothing returned refers to the mesh.
    DestroyTerrainMesh(mesh);
    return out;
}

void Upload(PeerModel& model, const std::vector<PeerVertex>& vertices,
            const std::vector<GLuint>& indices)
{
    glext::glGenVertexArrays(1, &model.vertexArray);
    // Bound before the buffers are set up, because the vertex array records the index buffer
    // binding and, at each glVertexAttribPointer call, the array buffer bound at that moment.
    glext::glBindVertexArray(model.vertexArray);
    glext::glGenBuffers(1, &model.vertexBuffer);
    glext::glBindBuffer(GL_ARRAY_BUFFER, model.vertexBuffer);
    glext::glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(PeerVertex)),
                        vertices.data(), GL_STATIC_DRAW);
    glext::glGenBuffers(1, &model.indexBuffer);
    glext::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, model.indexBuffer);
    glext::glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)),
                        indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(PeerVertex);
    glext::glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<const void*>(offsetof(PeerVertex, position)));
    glext::glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<const void*>(offsetof(PeerVertex, normal)));
    glext::glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<const void*>(offsetof(PeerVertex, texcoord)));
    glext::glEnableVertexAttribArray(0);
    glext::glEnableVertexAttribArray(1);
    glext::glEnableVertexAttribArray(2);
    // The vertex array is released first so that it keeps its index buffer. The array buffer
    // binding is not part of it and has to be cleared separately, or later client-side vertex
    // pointers would be read as buffer offsets.
    glext::glBindVertexArray(0);
    glext::glBindBuffer(GL_ARRAY_BUFFER, 0);
    model.indexCount = GLsizei(indices.size());
}

void FindUniforms(PeerModel& model)
{
    const GLuint p = model.program;
    model.layerCount = glext::glGetUniformLocation(p, "layerCount");
    model.shellBase = glext::glGetUniformLocation(p, "shellBase");
    model.shellStep = glext::glGetUniformLocation(p, "shellStep");
    model.furHeight = glext::glGetUniformLocation(p, "furHeight");
    model.texScale = glext::glGetUniformLocation(p, "texScale");
    model.planeS = glext::glGetUniformLocation(p, "planeS");
    model.planeT = glext::glGetUniformLocation(p, "planeT");
    model.furTexture = glext::glGetUniformLocation(p, "furTexture");
}

}  // namespace

bool PeerInit(std::string& error)
{
    models[TorusModel].program = BuildProgram(false, error);
    // Skipped when the torus program failed, so that error still names the first cause. After any
    // failure here the objects already made stay in models until PeerShutdown.
    models[TerrainModel].program = models[TorusModel].program ? BuildProgram(true, error) : 0;
    if (!models[TorusModel].program || !models[TerrainModel].program)
        return false;
    FindUniforms(models[TorusModel]);
    FindUniforms(models[TerrainModel]);

    const std::vector<PeerVertex> torus = TorusVertices();
    int columns = 0, rows = 0;
    const std::vector<PeerVertex> terrain = TerrainVertices(columns, rows);
    if (torus.empty() || terrain.empty()) {
        error = "the meshes could not be built";
        return false;
    }
    Upload(models[TorusModel], torus, StripGridIndices(31, 31));
    Upload(models[TerrainModel], terrain, StripGridIndices(columns, rows));
    return true;
}

void PeerDraw(PeerOrder order, int model, unsigned layerCount, float furHeight, float furSize)
{
    const PeerModel& m = models[model];
    // Only blending is saved. The alpha test is switched on and the depth function set to GL_LESS
    // at the end whatever they were, so callers are expected to run with those two settings.
    const GLboolean blend = glIsEnabled(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    // Outermost first, a tie in depth goes to the inner shell, as in the scene's own frame.
    glDepthFunc(order == PeerOrder::InstancedInnerFirst ? GL_LESS : GL_LEQUAL);
    glext::glUseProgram(m.program);
    glext::glUniform1i(m.layerCount, GLint(layerCount));
    glext::glUniform1f(m.furHeight, furHeight);
    glext::glUniform1i(m.furTexture, 0);
    if (model == TorusModel) {
        // The torus repeats the fur four times as densely along t as along s; with furSize 2 the
        // scale is (2, 8).
        glext::glUniform2f(m.texScale, furSize, 4.0f * furSize);
    } else {
        // Object planes with only an x and a z term: s = furSize * x and t = furSize * z, so
        // height does not move the texture.
        glext::glUniform4f(m.planeS, furSize, 0, 0, 0);
        glext::glUniform4f(m.planeT, 0, 0, furSize, 0);
    }
    glext::glBindVertexArray(m.vertexArray);
    // For 30 layers this is 29. With 0 layers it is -1, the instance count is 0 and the loop below
    // does not run, so nothing is drawn.
    const GLint last = GLint(layerCount) - 1;
    switch (order) {
    case PeerOrder::InstancedInnerFirst:
        glext::glUniform1i(m.shellBase, 0);
        glext::glUniform1i(m.shellStep, 1);
        glext::glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                       GLsizei(layerCount));
        break;
    case PeerOrder::OuterFirstSingle:
        // Instance k draws shell last - k, so 30 layers go 29, 28, down to 0 within a single draw
        // call.
        glext::glUniform1i(m.shellBase, last);
        glext::glUniform1i(m.shellStep, -1);
        glext::glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                       GLsizei(layerCount));
        break;
    case PeerOrder::OuterFirst:
        // With step 0 the shell is shellBase alone, and the loop sets that before each draw.
        glext::glUniform1i(m.shellStep, 0);
        for (GLint shell = last; shell >= 0; --shell) {
            glext::glUniform1i(m.shellBase, shell);
            glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
        }
        break;
    }
    glext::glBindVertexArray(0);
    glext::glUseProgram(0);
    glDepthFunc(GL_LESS);
    glEnable(GL_ALPHA_TEST);
    if (blend)
        glEnable(GL_BLEND);
}

// 1800 for the torus: 30 row pairs of 60 triangles. It is 0 until PeerInit has uploaded the model.
int PeerTriangleCount(int model) { return models[model].indexCount / 3; }

void PeerShutdown()
{
    // The GL entry points are function pointers. While this one is null they have not been loaded,
    // so there can be no objects to delete.
    if (!glext::glDeleteVertexArrays)
        return;
    for (PeerModel& m : models) {
        if (m.vertexArray)
            glext::glDeleteVertexArrays(1, &m.vertexArray);
        if (m.vertexBuffer)
            glext::glDeleteBuffers(1, &m.vertexBuffer);
        if (m.indexBuffer)
            glext::glDeleteBuffers(1, &m.indexBuffer);
        if (m.program)
            glext::glDeleteProgram(m.program);
        // Clearing the names makes a second call do nothing and lets PeerInit start afresh.
        m = PeerModel{};
    }
}
