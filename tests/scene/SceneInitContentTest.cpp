// What SceneInit builds, compared with the same builders called by hand: the generator seeded
// with 2000 before the noise lattice is filled, the torus as a 30 x 30 tessellation with its
// seam smoothed (wrap), and the terrain as a 30 x 30 grid. The meshes are compared vertex by
// vertex, positions and normals, through OpenGL's feedback mode.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include "geometry/Noise.h"
#include "geometry/Surface.h"
#include "geometry/Terrain.h"
#include "scene/FurScene.h"
#include "tests/support/Feedback.h"
#include "tests/support/GlObjects.h"
#include "tests/support/GlTestContext.h"
#include "window/RenderContext.h"

namespace {

constexpr float Pi = 3.1415927f;
constexpr int ViewSize = 512;
constexpr float ViewHalf = 20.0f;  // the box [-20, 20]^3 holds both meshes whole

// Hands the normal on as the colour (mapped from [-1, 1] to [0, 1]) so that feedback mode,
// which reports positions, colours and texture coordinates, shows the normals too.
const char* const NormalAsColorProgram =
    "!!ARBvp1.0\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "PARAM half = { 0.5, 0.5, 0.5, 0.5 };\n"
    "DP4 result.position.x, mvp[0], vertex.position;\n"
    "DP4 result.position.y, mvp[1], vertex.position;\n"
    "DP4 result.position.z, mvp[2], vertex.position;\n"
    "DP4 result.position.w, mvp[3], vertex.position;\n"
    "MAD result.color, vertex.normal, half, half;\n"
    "MOV result.texcoord[0], vertex.texcoord[0];\n"
    "END\n";

// Every triangle of the list, bridging triangles of joined strips left out.
FeedbackCapture Triangles(GLuint list)
{
    glTexCoord4f(0, 0, 0, 1);  // the terrain list has no texture coordinates of its own
    FeedbackCapture capture = CaptureFeedback([list] { glCallList(list); }, 1 << 21);
    DropRepeatedVertexTriangles(capture);
    return capture;
}

bool SameTriangles(const FeedbackCapture& a, const FeedbackCapture& b)
{
    if (a.polygons.size() != b.polygons.size())
        return false;
    for (std::size_t p = 0; p < a.polygons.size(); ++p) {
        if (a.polygons[p].size() != b.polygons[p].size())
            return false;
        for (std::size_t v = 0; v < a.polygons[p].size(); ++v)
            if (std::memcmp(&a.polygons[p][v], &b.polygons[p][v], sizeof(FeedbackVertex)) != 0)
                return false;
    }
    return true;
}

DisplayList TorusList(int nu, int nv, bool wrap)
{
    return DisplayList(
        [=] { TessellateSurface(0, 2.0f * Pi, nu, 0, 2.0f * Pi, nv, TorusPoint, wrap); });
}

DisplayList TerrainList(unsigned seed, int countX, int countZ)
{
    SeedRandom(seed);
    FillNoiseLattice();
    SetTerrainGrid(countX, countZ);
    return DisplayList::Adopt(BuildTerrain());
}

}  // namespace

class SceneInitContent : public RunFolderTest {
protected:
    void SetUp() override
    {
        RunFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        // A generator, lattice and grid that SceneInit must set itself.
        SeedRandom(7);
        std::memset(NoiseLattice, 0, sizeof NoiseLattice);
        SetTerrainGrid(5, 5);
        ASSERT_TRUE(SceneInit());
    }

    void TearDown() override
    {
        program.Release();
        lists.clear();
        SceneShutdown();
        RunFolderTest::TearDown();
    }

    // The view and program under which both lists of a comparison are replayed.
    void ReplayState()
    {
        SetOrthoView(ViewSize, ViewHalf);
        ASSERT_TRUE(program.Load(NormalAsColorProgram)) << program.Error();
        glEnable(GL_VERTEX_PROGRAM_ARB);
    }

    GLuint Keep(DisplayList list)
    {
        lists.push_back(std::move(list));
        return lists.back().Name();
    }

    ArbProgram program;
    std::vector<DisplayList> lists;
};

TEST_F(SceneInitContent, LatticeIsFilledFromSeed2000)
{
    std::vector<float> built(&NoiseLattice[0][0], &NoiseLattice[0][0] + 256 * 256);
    SeedRandom(2000);
    FillNoiseLattice();
    int differing = 0;
    for (int i = 0; i < 256 * 256; ++i)
        differing += (&NoiseLattice[0][0])[i] != built[std::size_t(i)] ? 1 : 0;
    EXPECT_EQ(differing, 0) << "lattice values that seed 2000 does not give";
}

TEST_F(SceneInitContent, TorusIsThe30By30TessellationWithItsSeamSmoothed)
{
    ReplayState();
    const FeedbackCapture scene = Triangles(FurModels[0].displayList);
    ASSERT_FALSE(scene.overflow);
    EXPECT_EQ(scene.polygons.size(), 2u * 30 * 30) << "30 strips of 30 quads, two triangles each";
    EXPECT_TRUE(SameTriangles(scene, Triangles(Keep(TorusList(30, 30, true)))))
        << "the torus is TessellateSurface(0, 2 pi, 30, 0, 2 pi, 30, TorusPoint, wrap)";
    // The comparison tells the seam's normals apart, and the grid.
    EXPECT_FALSE(SameTriangles(scene, Triangles(Keep(TorusList(30, 30, false)))))
        << "without wrap the seam's normals differ";
    EXPECT_FALSE(SameTriangles(scene, Triangles(Keep(TorusList(31, 30, true)))));
}

TEST_F(SceneInitContent, TerrainIsThe30By30GridOverTheSeededNoise)
{
    EXPECT_EQ(TerrainGridX, 30);
    EXPECT_EQ(TerrainGridZ, 30);
    ReplayState();
    const FeedbackCapture scene = Triangles(FurModels[1].displayList);
    ASSERT_FALSE(scene.overflow);
    ASSERT_FALSE(scene.polygons.empty());
    EXPECT_TRUE(SameTriangles(scene, Triangles(Keep(TerrainList(2000, 30, 30)))))
        << "the terrain is BuildTerrain over a 30 x 30 grid after seed 2000";
    // The comparison tells the seed and the grid apart.
    EXPECT_FALSE(SameTriangles(scene, Triangles(Keep(TerrainList(2001, 30, 30)))));
    EXPECT_FALSE(SameTriangles(scene, Triangles(Keep(TerrainList(2000, 31, 30)))));
}
