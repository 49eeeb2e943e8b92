// Fins: a quad standing on every edge of both meshes, from the surface to the fur height,
// drawn over the shells with a strand texture seen from the side. A fin shows only while its
// edge is near side-on to the view, which is where the shells' separate slices would show.
// The geometry is built once into a display list per model; the fade and the bend are worked
// out per vertex by our own fin program, so a frame builds nothing: it calls one list.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/DataFolder.h"
#include "geometry/MeshEdges.h"
#include "geometry/Surface.h"
#include "geometry/Terrain.h"
#include "glext/Extensions.h"
#include "scene/FinProgramText.h"
#include "scene/FurLook.h"
#include "scene/VertexProgram.h"
#include "window/RenderContext.h"

namespace {

constexpr float Pi = 3.1415927f;

// Sun directions of the two shell programs, so that the fins are lit as the shells are.
constexpr float SunDirection[ModelCount][3] = {{0.4082483f, 0.8164966f, 0.4082483f},
                                               {0.5345225f, 0.8017837f, 0.2672612f}};
// Fin texture repeats per unit of edge length at fur size 1: strands about as wide as the
// shells' on each model.
constexpr float FinTextureDensity[ModelCount] = {0.5f, 2.0f};

}  // namespace

const char* const FinProgramText = FinProgramSource;

namespace {

struct FinState {
    unsigned lists[ModelCount] = {0, 0};
    unsigned program = 0;
    unsigned texture = 0;
    unsigned furTexture = 0;  // the torus's under fitted strands, in the fur palette
};
FinState fins;

// A small hash of the edge's index in [0, 1): where on the texture the edge's strands start,
// so that neighbouring fins do not repeat one another.
float EdgeOffset(std::size_t i)
{
    std::uint32_t h = std::uint32_t(i) * 2654435761u;
    h ^= h >> 15;
    return float(h >> 8) * (1.0f / 16777216.0f);
}

// One quad per edge: root a, root b, tip b, tip a. Texture s is the distance along the edge,
// t 0 at the root and 1 at the tip, r the edge's offset; texture unit 1 carries the edge's
// normal (its faces' normals summed, unit), unit 2 its middle.
unsigned CompileFins(const std::vector<MeshVertex>& vertices,
                     const std::vector<unsigned>& triangles)
{
    const std::vector<MeshEdge> edges = MeshEdgeList(vertices, triangles);
    const unsigned list = glGenLists(1);
    if (list == 0)
        return 0;
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const MeshEdge& e = edges[i];
        const MeshVertex& a = vertices[e.a];
        const MeshVertex& b = vertices[e.b];
        Vec3 normal = e.faceNormal[0];
        normal += e.faceNormal[1];
        if (normal.LengthSquared() <= 0.0f)
            continue;  // a fold: no side to be seen from
        normal.Normalize();
        const Vec3 middle((a.position.x + b.position.x) * 0.5f,
                          (a.position.y + b.position.y) * 0.5f,
                          (a.position.z + b.position.z) * 0.5f);
        const float length = (b.position - a.position).Length();
        const float offset = EdgeOffset(i);
        const struct {
            const MeshVertex* v;
            float s, t;
        } corners[4] = {{&a, 0.0f, 0.0f}, {&b, length, 0.0f}, {&b, length, 1.0f}, {&a, 0.0f, 1.0f}};
        for (const auto& c : corners) {
            glext::glMultiTexCoord3fARB(GL_TEXTURE1_ARB, normal.x, normal.y, normal.z);
            glext::glMultiTexCoord3fARB(GL_TEXTURE2_ARB, middle.x, middle.y, middle.z);
            glTexCoord3f(c.s, c.t, offset);
            glNormal3fv(&c.v->normal.x);
            glVertex3fv(&c.v->position.x);
        }
    }
    glEnd();
    glEndList();
    return list;
}

bool CompileFinProgram()
{
    std::string refusal;
    fins.program = CompileBuiltInProgram(GL_VERTEX_PROGRAM_ARB, FinProgramText, refusal);
    if (fins.program != 0)
        return true;
    std::fprintf(stderr, "furdemo: --fins: the driver refuses the fin program (%s); no fins\n",
                 refusal.c_str());
    return false;
}

}  // namespace

bool FinsBuilt() { return fins.lists[0] != 0; }

bool BuildFins()
{
    if (fins.lists[TorusModel] != 0)
        return true;
    if (!ExtensionFlags.GL_ARB_multitexture) {
        std::fprintf(stderr, "furdemo: --fins: the driver has no GL_ARB_multitexture; no fins\n");
        return false;
    }
    if (!CompileFinProgram()) {
        ReleaseFins();
        return false;
    }
    fins.texture = LoadTexture(DataFilePath("fins.tga"), true);
    if (fins.texture == 0) {
        ReleaseFins();
        return false;
    }
    // Clamped from root to tip: the tips must not pick up the roots of the next repeat.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, FurTexture);

    // The same samples and triangles as the models' display lists.
    std::vector<MeshVertex> torus;
    SampleSurface(0, 2.0f * Pi, 30, 0, 2.0f * Pi, 30, TorusPoint, true, torus);
    fins.lists[TorusModel] = CompileFins(torus, GridTriangles(31, 31, true, true));

    TerrainMesh* mesh =
        CreateTerrainMesh(TerrainSizeX, TerrainSizeZ, TerrainGridX, TerrainGridZ, TerrainHeight);
    if (mesh != nullptr) {
        const std::vector<MeshVertex> terrain(
            mesh->vertices, mesh->vertices + std::size_t(mesh->countX) * std::size_t(mesh->countZ));
        fins.lists[TerrainModel] =
            CompileFins(terrain, GridTriangles(mesh->countX, mesh->countZ, false, false));
        DestroyTerrainMesh(mesh);
    }
    if (fins.lists[TorusModel] == 0 || fins.lists[TerrainModel] == 0) {
        std::fprintf(stderr, "furdemo: --fins: no display list for the fins; no fins\n");
        ReleaseFins();
        return false;
    }
    return true;
}

bool LoadFurFinTexture()
{
    if (fins.texture == 0)
        return false;
    if (fins.furTexture == 0)
        fins.furTexture = LoadTexture(DataFilePath("fins-fur.tga"), true);
    if (fins.furTexture == 0) {
        std::fprintf(stderr,
                     "furdemo: --strands fitted: no fins-fur.tga; the torus's fins keep "
                     "fins.tga\n");
        glBindTexture(GL_TEXTURE_2D, FurTexture);
        return false;
    }
    // Clamped from root to tip, as the other fin texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, FurTexture);
    return true;
}

void DrawFins(const FurModel& m, int model)
{
    if (fins.lists[model] == 0)
        return;
    glext::glBindProgramARB(GL_VERTEX_PROGRAM_ARB, fins.program);
    const float h = m.furHeight;
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 0, h, h, h, h);
    SetBendParameters(m);
    const float* sun = SunDirection[model];
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 3, sun[0], sun[1], sun[2],
                                        FinTextureDensity[model] * m.furSize);
    // The strand light's weights, 0 without it.
    const float on = SceneLook.strandLight ? 1.0f : 0.0f;
    glext::glProgramLocalParameter4fARB(GL_VERTEX_PROGRAM_ARB, 4, on * StrandHighlight,
                                        on * StrandRim, 0.0f, 0.0f);
    glBindTexture(GL_TEXTURE_2D, model == 0 && SceneLook.fittedStrands && fins.furTexture != 0
                                     ? fins.furTexture
                                     : fins.texture);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glAlphaFunc(GL_GREATER, 0.0f);
    glDepthMask(GL_FALSE);
    glCallList(fins.lists[model]);
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, FurTexture);
}

void ResetFinState() { fins = FinState{}; }

void ReleaseFins()
{
    for (unsigned& list : fins.lists)
        if (list != 0)
            glDeleteLists(list, 1);
    if (fins.program != 0)
        glext::glDeleteProgramsARB(1, &fins.program);
    if (fins.texture != 0)
        glDeleteTextures(1, &fins.texture);
    if (fins.furTexture != 0)
        glDeleteTextures(1, &fins.furTexture);
    ResetFinState();
}
