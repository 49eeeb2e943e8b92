// Tests of the terrain: grid positions, heights against a separate computation of the noise,
// the half-slope normals and their borders, the flat terrain before the lattice is filled,
// refused grids, and the strips a real context records.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "geometry/Noise.h"
#include "geometry/Terrain.h"
#include "tests/geometry/NoiseReference.h"
#include "tests/support/Feedback.h"
#include "tests/support/GlObjects.h"
#include "tests/support/GlTestContext.h"

namespace {

reference::Table ReferenceTable;

// Sets up the noise and settings exactly as the scene does before it builds the terrain.
void PrepareSceneTerrain()
{
    // The settings and the lattice are globals that outlive a test, so a test that needs the
    // scene's values sets them all again here.
    SeedRandom(2000);
    FillNoiseLattice();
    SetTerrainGrid(30, 30);
    TerrainHeightScale = 6.0f;
    TerrainNoiseScale = 0.124f;
}

class TerrainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { reference::FillTable(2000, ReferenceTable); }
    void SetUp() override
    {
        PrepareSceneTerrain();
        mesh = CreateTerrainMesh(TerrainSizeX, TerrainSizeZ, 30, 30, TerrainHeight);
        ASSERT_NE(mesh, nullptr);
    }
    // googletest calls this even when SetUp fails, in which case mesh may still be null;
    // DestroyTerrainMesh ignores that.
    void TearDown() override { DestroyTerrainMesh(mesh); }
    // Row i runs along z and column j along x; vertices are stored row by row, countX to a row.
    const MeshVertex& At(int i, int j) const { return mesh->vertices[i * mesh->countX + j]; }
    TerrainMesh* mesh = nullptr;
};

// A tilted plane y = 0.3 x - 0.2 z, whose normals are known in closed form.
float Plane(float x, float z) { return float(0.3 * x - 0.2 * z); }

}  // namespace

TEST(TerrainSettingsTest, InitialValues)
{
    // Other tests overwrite some of these globals, so the initial values can be seen only in a
    // process in which no other test has run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool ok = TerrainGridX == 100 && TerrainGridZ == 100 && TerrainSizeX == 10.0f &&
                            TerrainSizeZ == 10.0f && TerrainNoiseOffsetX == 100.0f &&
                            TerrainNoiseOffsetZ == 100.0f && TerrainNoiseScale == 0.125f &&
                            TerrainHeightScale == 1.0f;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TerrainFlatTest, TerrainBuiltBeforeTheLatticeIsFilledIsFlat)
{
    // In a freshly started copy of this program the lattice still holds zeros.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetTerrainGrid(30, 30);
            TerrainHeightScale = 6.0f;
            TerrainNoiseScale = 0.124f;
            TerrainMesh* flat = CreateTerrainMesh(10.0f, 10.0f, 30, 30, TerrainHeight);
            bool ok = flat != nullptr;
            for (int k = 0; ok && k < 900; ++k) {
                // The loop condition tests ok first, so a null mesh is never read. With equal
                // heights both slopes are zero and the normal has to be exactly (0, 1, 0), which
                // allows == on floats.
                const MeshVertex& v = flat->vertices[k];
                ok = v.position.y == 0.0f && v.normal.x == 0.0f && v.normal.y == 1.0f &&
                     v.normal.z == 0.0f;
            }
            DestroyTerrainMesh(flat);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TerrainTest, RecordHoldsCountsAndExtents)
{
    EXPECT_EQ(mesh->countX, 30);
    EXPECT_EQ(mesh->countZ, 30);
    EXPECT_EQ(mesh->sizeX, 10.0f);
    EXPECT_EQ(mesh->sizeZ, 10.0f);
}

TEST_F(TerrainTest, FirstSecondAndLastVertex)
{
    // The divisor is the count less one, so the 30 columns span the full width: column 0 gives (0
    // - 0.5) * 10 = -5 and column 29 gives (29/29 - 0.5) * 10 = 5 exactly.
    EXPECT_EQ(At(0, 0).position.x, -5.0f);
    EXPECT_EQ(At(0, 0).position.z, -5.0f);
    EXPECT_NEAR(At(0, 1).position.x, -5.0 + 10.0 / 29.0, 1e-6) << "second vertex of a row";
    EXPECT_EQ(At(0, 1).position.x, float((1.0 / 29.0 - 0.5) * 10.0));
    EXPECT_EQ(At(0, 1).position.z, -5.0f);
    EXPECT_NEAR(At(1, 0).position.z, -5.0 + 10.0 / 29.0, 1e-6) << "second row";
    EXPECT_EQ(At(29, 29).position.x, 5.0f);
    EXPECT_EQ(At(29, 29).position.z, 5.0f);
    // TerrainHeight reads the scale globals at the time of the call; they still hold what the mesh
    // was built with, so the results match exactly.
    EXPECT_EQ(At(0, 0).position.y, TerrainHeight(-5.0f, -5.0f));
    EXPECT_EQ(At(29, 29).position.y, TerrainHeight(5.0f, 5.0f));
    std::printf("first vertex height %.9g, second %.9g, last %.9g\n", At(0, 0).position.y,
                At(0, 1).position.y, At(29, 29).position.y);
}

TEST_F(TerrainTest, EveryHeightMatchesThePlainNoiseComputation)
{
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) {
            const Vec3& p = At(i, j).position;
            EXPECT_EQ(p.x, float((double(j) / 29.0 - 0.5) * 10.0))
                << "x of (" << i << ", " << j << ")";
            EXPECT_EQ(p.z, float((double(i) / 29.0 - 0.5) * 10.0))
                << "z of (" << i << ", " << j << ")";
            // The stored float coordinates go into the reference, not the double ones, because the
            // rounding of x and z can change the height in its last bits.
            EXPECT_EQ(p.y, reference::SceneHeight(ReferenceTable, p.x, p.z))
                << "height of (" << i << ", " << j << ")";
        }
}

TEST_F(TerrainTest, TerrainHeightMatchesThePlainComputationOffTheGrid)
{
    const float points[][2] = {
        {0.0f, 0.0f}, {1.234f, -3.21f}, {-4.99f, 4.99f}, {2.5f, 2.5f}, {-0.017f, 3.3f}};
    for (const auto& p : points)
        EXPECT_EQ(TerrainHeight(p[0], p[1]), reference::SceneHeight(ReferenceTable, p[0], p[1]))
            << "(" << p[0] << ", " << p[1] << ")";
}

TEST_F(TerrainTest, HeightRangeOfTheSceneTerrain)
{
    float lowest = At(0, 0).position.y, highest = lowest;
    for (int k = 0; k < 900; ++k) {
        lowest = std::fmin(lowest, mesh->vertices[k].position.y);
        highest = std::fmax(highest, mesh->vertices[k].position.y);
    }
    std::printf("terrain heights from %.9g to %.9g\n", lowest, highest);
    // These limits belong to this seed, grid and pair of scales; changing any of them, or the fill
    // order of the lattice, can move them.
    EXPECT_NEAR(lowest, -3.36f, 0.01f);
    EXPECT_NEAR(highest, 0.34f, 0.01f);
}

TEST_F(TerrainTest, CornerAndBorderNormals)
{
    // A corner lacks a neighbour along both axes, so both slopes are taken as zero and the normal
    // is straight up.
    for (const auto& c : {std::make_pair(0, 0), std::make_pair(0, 29), std::make_pair(29, 0),
                          std::make_pair(29, 29)}) {
        const Vec3& n = At(c.first, c.second).normal;
        EXPECT_EQ(n.x, 0.0f) << "corner (" << c.first << ", " << c.second << ")";
        EXPECT_EQ(n.y, 1.0f) << "corner (" << c.first << ", " << c.second << ")";
        EXPECT_EQ(n.z, 0.0f) << "corner (" << c.first << ", " << c.second << ")";
    }
    for (int k = 1; k < 29; ++k) {
        EXPECT_EQ(At(k, 0).normal.x, 0.0f) << "left border, row " << k;
        EXPECT_EQ(At(k, 29).normal.x, 0.0f) << "right border, row " << k;
        EXPECT_NE(At(k, 0).normal.z, 0.0f) << "left border still leans along z, row " << k;
        EXPECT_EQ(At(0, k).normal.z, 0.0f) << "front border, column " << k;
        EXPECT_EQ(At(29, k).normal.z, 0.0f) << "back border, column " << k;
        EXPECT_NE(At(0, k).normal.x, 0.0f) << "front border still leans along x, column " << k;
    }
}

TEST_F(TerrainTest, InteriorNormalsAreHalfSlopeCentralDifferences)
{
    for (int i = 1; i < 29; ++i)
        for (int j = 1; j < 29; ++j) {
            const Vec3 &l = At(i, j - 1).position, &r = At(i, j + 1).position;
            const Vec3 &b = At(i - 1, j).position, &f = At(i + 1, j).position;
            // Lower index minus higher index, which makes the normal lean towards the lower side.
            const float dyx = l.y - r.y, dyz = b.y - f.y;
            // r.x - l.x already spans two cells, so doubling it again halves the slope. With
            // heights -0.3 and 0.3 at x = -1 and 1 the result is -0.6 / (2 * 2) = -0.15, where the
            // surface rises by 0.3 per unit.
            const double nx = float(dyx / (2.0 * (double(r.x) - l.x)));
            const double nz = float(dyz / (2.0 * (double(f.z) - b.z)));
            const double len = std::sqrt(nx * nx + 1.0 + nz * nz);
            const Vec3& n = At(i, j).normal;
            ASSERT_NEAR(n.x, nx / len, 2e-7) << "(" << i << ", " << j << ")";
            ASSERT_NEAR(n.y, 1.0 / len, 2e-7) << "(" << i << ", " << j << ")";
            ASSERT_NEAR(n.z, nz / len, 2e-7) << "(" << i << ", " << j << ")";
        }
}

TEST(TerrainPlaneTest, PlaneNormalsLeanHalfAsMuchAsTheSurface)
{
    // 5 columns over 4 and 7 rows over 6 both give a spacing of 1, while the unequal counts expose
    // a swap of the axes.
    TerrainMesh* plane = CreateTerrainMesh(4.0f, 6.0f, 5, 7, Plane);
    ASSERT_NE(plane, nullptr);
    // Full-slope normal would be (-0.3, 1, 0.2); the mesh's is (-0.15, 1, 0.1), made unit.
    const double len = std::sqrt(0.15 * 0.15 + 1.0 + 0.1 * 0.1);
    const MeshVertex& inner = plane->vertices[3 * 5 + 2];
    EXPECT_NEAR(inner.normal.x, -0.15 / len, 1e-6);
    EXPECT_NEAR(inner.normal.y, 1.0 / len, 1e-6);
    EXPECT_NEAR(inner.normal.z, 0.1 / len, 1e-6);
    EXPECT_EQ(inner.position.y, Plane(inner.position.x, inner.position.z))
        << "the height function gets the stored coordinates";
    EXPECT_EQ(plane->vertices[0].position.x, -2.0f);
    EXPECT_EQ(plane->vertices[0].position.z, -3.0f);
    EXPECT_EQ(plane->vertices[5 * 7 - 1].position.x, 2.0f);
    EXPECT_EQ(plane->vertices[5 * 7 - 1].position.z, 3.0f);
    const MeshVertex& leftBorder = plane->vertices[3 * 5 + 0];
    const double borderLen = std::sqrt(1.0 + 0.1 * 0.1);
    EXPECT_EQ(leftBorder.normal.x, 0.0f) << "no one-sided difference on a border";
    EXPECT_NEAR(leftBorder.normal.z, 0.1 / borderLen, 1e-6);
    DestroyTerrainMesh(plane);
}

TEST(TerrainPlaneTest, RefusedGridsGiveNoMesh)
{
    // One column would make the divisor countX - 1 zero; the last case asks for about 2^62
    // vertices, more than an int can count.
    EXPECT_EQ(CreateTerrainMesh(10.0f, 10.0f, 1, 30, Plane), nullptr) << "fewer than two columns";
    EXPECT_EQ(CreateTerrainMesh(10.0f, 10.0f, 30, 0, Plane), nullptr) << "no rows";
    EXPECT_EQ(CreateTerrainMesh(10.0f, 10.0f, INT_MAX, INT_MAX, Plane), nullptr)
        << "a vertex array that cannot be allocated";
    DestroyTerrainMesh(nullptr);  // ignored
}

// --- What a real context records -------------------------------------------------------

namespace {

const int ViewSize = 256;
// The terrain reaches 5 from the centre, well inside this half width; a triangle cut at the edge
// of the view would be recorded with other vertices or not at all and upset the count.
const float ViewHalf = 8.0f;

class TerrainGlTest : public GlTest {
protected:
    void TearDown() override
    {
        list.Release();
        GlTest::TearDown();
    }

    // Looks straight down the y axis: window x follows x, window y follows -z, depth y.
    void LookFromAbove()
    {
        SetOrthoView(ViewSize, ViewHalf);
        // The rotation takes (x, y, z) to (x, -z, y), so (1, 2, 3) lands at (1, -3, 2).
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    }
    DisplayList list;
};

std::pair<int, int> StripVertex(int i, int m)
{
    return m % 2 == 0 ? std::make_pair(i, m / 2) : std::make_pair(i + 1, m / 2);
}

}  // namespace

TEST_F(TerrainGlTest, SceneTerrainIsTwentyNineStripsOfSixtyVertices)
{
    PrepareSceneTerrain();
    // Values unlike the scene's, so that the checks after the build can tell that BuildTerrain
    // sets both itself.
    TerrainHeightScale = 1.0f;
    TerrainNoiseScale = 0.5f;
    list = DisplayList::Adopt(BuildTerrain());
    ASSERT_NE(list.Name(), 0u);
    EXPECT_EQ(TerrainHeightScale, 6.0f) << "BuildTerrain leaves the scales it used";
    EXPECT_EQ(TerrainNoiseScale, 0.124f);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLint open = -1;
    glGetIntegerv(GL_LIST_INDEX, &open);
    EXPECT_EQ(open, 0) << "the list is closed again";

    // Has to come after BuildTerrain: TerrainHeight reads the scale globals, and only now do they
    // hold the 6 and 0.124 the list was made with.
    TerrainMesh* mesh = CreateTerrainMesh(10.0f, 10.0f, 30, 30, TerrainHeight);
    ASSERT_NE(mesh, nullptr);

    LookFromAbove();
    // Marker values for the current colour and texture coordinates: if the list sent either, the
    // captured vertices would carry the list's values in their place.
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glTexCoord4f(0.25f, 0.5f, 0.75f, 1.0f);
    FeedbackCapture capture = ReplayInFeedback(list.Name());
    ASSERT_FALSE(capture.overflow);
    // Mesa bridges the strips of a list with zero-area triangles; they cover nothing.
    const int bridging = DropRepeatedVertexTriangles(capture);
    std::printf("bridging triangles dropped from the replay: %d\n", bridging);
    ASSERT_EQ(capture.polygons.size(), 1682u) << "29 strips of 2 * 29 triangles";

    for (std::size_t t = 0; t < capture.polygons.size(); ++t) {
        const auto& poly = capture.polygons[t];
        ASSERT_EQ(poly.size(), 3u);
        // 29 cells make 58 triangles per strip, so t = 100 is triangle 42 of strip 1.
        const int strip = int(t) / 58, k = int(t) % 58;
        std::multiset<std::pair<int, int>> expected, got;
        for (int m = k; m < k + 3; ++m)
            expected.insert(StripVertex(strip, m));
        for (const FeedbackVertex& v : poly) {
            double eye[3];
            EyeFromWindow(v, ViewSize, ViewHalf, eye);
            const double x = eye[0], z = -eye[1], y = eye[2];
            // The spacing is 10 / 29, so (x + 5) * 2.9 is the column: x = -4.655 gives 1.0005,
            // rounded to 1. Rounding absorbs the small error left by the way through window
            // coordinates.
            const int j = int(std::lround((x + 5.0) * 2.9)), i = int(std::lround((z + 5.0) * 2.9));
            ASSERT_TRUE(i >= 0 && i < 30 && j >= 0 && j < 30) << "vertex off the grid";
            got.insert({i, j});
            const Vec3& p = mesh->vertices[i * 30 + j].position;
            EXPECT_NEAR(x, p.x, 1e-3);
            EXPECT_NEAR(y, p.y, 1e-3) << "height of (" << i << ", " << j << ")";
            EXPECT_NEAR(z, p.z, 1e-3);
            EXPECT_EQ(v.tex[0], 0.25f) << "the terrain sends no texture coordinates";
            EXPECT_EQ(v.color[3], 0.4f) << "the terrain sends no colour";
        }
        ASSERT_EQ(got, expected) << "triangle " << k << " of strip " << strip;
    }
    DestroyTerrainMesh(mesh);
}

TEST_F(TerrainGlTest, FrontFacesLookUp)
{
    PrepareSceneTerrain();
    list = DisplayList::Adopt(BuildTerrain());
    ASSERT_NE(list.Name(), 0u);
    LookFromAbove();
    // Culling takes place before feedback is written, so the number of recorded polygons tells
    // which way they face. The two captures cull opposite sides: all 1682 triangles stay in the
    // first and none in the second.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    FeedbackCapture kept = ReplayInFeedback(list.Name());
    DropRepeatedVertexTriangles(kept);
    EXPECT_EQ(kept.polygons.size(), 1682u) << "seen from above every triangle is counter-clockwise";
    glCullFace(GL_FRONT);
    FeedbackCapture culled = ReplayInFeedback(list.Name());
    DropRepeatedVertexTriangles(culled);
    EXPECT_EQ(culled.polygons.size(), 0u) << "and none is a back face";
    glDisable(GL_CULL_FACE);
}

TEST_F(TerrainGlTest, NormalsAreSentWithEveryVertex)
{
    // The last vertex of the list is the far corner, whose normal is (0, 1, 0); a replay
    // leaves that as the current normal.
    PrepareSceneTerrain();
    TerrainMesh* mesh = CreateTerrainMesh(10.0f, 10.0f, 3, 2, Plane);
    ASSERT_NE(mesh, nullptr);
    list = DisplayList::Adopt(CompileTerrainMesh(mesh));
    ASSERT_NE(list.Name(), 0u);
    // A normal this mesh cannot hold, since the y component of its normals is positive; if the
    // replay sent none, this one would still be current afterwards.
    glNormal3f(0.0f, 0.0f, -1.0f);
    glCallList(list.Name());
    float normal[4];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    const Vec3& last = mesh->vertices[2 * 3 - 1].normal;
    EXPECT_EQ(normal[0], last.x);
    EXPECT_EQ(normal[1], last.y);
    EXPECT_EQ(normal[2], last.z);
    EXPECT_NE(normal[2], -1.0f);
    DestroyTerrainMesh(mesh);
    EXPECT_EQ(CompileTerrainMesh(nullptr), 0u);
}

TEST_F(TerrainGlTest, NoMeshMeansNoList)
{
    PrepareSceneTerrain();
    // One column is fewer than CreateTerrainMesh accepts, so the build fails before any list is
    // made.
    SetTerrainGrid(1, 30);
    // Two probe names around the call show whether it took one: a name reserved and kept would
    // push the second probe to probeBefore + 2. This counts on names being handed out in sequence.
    const GLuint probeBefore = glGenLists(1);
    EXPECT_EQ(BuildTerrainList(2.0f, 0.25f), 0u);
    EXPECT_EQ(TerrainHeightScale, 2.0f) << "the scales are stored even when the build fails";
    EXPECT_EQ(TerrainNoiseScale, 0.25f);
    const GLuint probeAfter = glGenLists(1);
    EXPECT_EQ(probeAfter, probeBefore + 1) << "no list name was taken in between";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteLists(probeBefore, 1);
    glDeleteLists(probeAfter, 1);
    // The grid size is a global that outlasts this test, so the scene's value is put back.
    SetTerrainGrid(30, 30);
}
