// Tests of the surface tessellation: the sampling order and end points, the smoothed normals
// on open and closed surfaces, the torus, and the strips a real context records.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <climits>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "geometry/Surface.h"
#include "tests/support/Feedback.h"
#include "tests/support/GlObjects.h"
#include "tests/support/GlTestContext.h"

namespace {

// Rounded to float, so this is not exactly a full turn: the last row and column of the torus land
// very near the first ones but not bit for bit on them, and the seam tests need a tolerance.
const float TwoPi = float(2.0f * 3.1415927f);

// The surface functions receive only u and v, so they log through this global. It keeps growing
// from test to test; one that counts or indexes the calls clears it first.
std::vector<std::pair<float, float>> Calls;

// Puts u in x and v in z unchanged, so a grid position shows which parameters produced it.
Vec3 RecordingPlane(float u, float v)
{
    Calls.emplace_back(u, v);
    return Vec3(u, 0.0f, v);
}

// The same, facing an eye that looks down -z, for the recorded strips.
Vec3 RecordingScreenPlane(float u, float v)
{
    Calls.emplace_back(u, v);
    return Vec3(u, v, 0.0f);
}

// A bumpy open sheet whose faces are all tilted differently.
Vec3 Bumps(float u, float v) { return Vec3(u, float(0.3 * std::sin(3.0 * u) + 0.2 * u * v), v); }

Vec3 Constant(float, float) { return Vec3(1.0f, 2.0f, 3.0f); }

int CountedCalls = 0;
Vec3 CountingPlane(float u, float v)
{
    ++CountedCalls;
    return Vec3(u, v, 0.0f);
}

// The parameter values the sampler must use: float running sums, last one pinned.
std::vector<float> RunningParameters(float start, float end, int n)
{
    // The step is divided in double and rounded once, then added in float, so the rounding errors
    // pile up just as in the sampler being checked. Needs n >= 1; the result has n + 1 values.
    const float step = float((double(end) - double(start)) / n);
    std::vector<float> values;
    float value = start;
    for (int k = 0; k <= n; ++k) {
        values.push_back(k == n ? end : value);
        value += step;
    }
    return values;
}

// Double-precision cross product and unit vector, for expected normals.
struct D3 {
    double x, y, z;
};
D3 Sub(const Vec3& a, const Vec3& b)
{
    return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
}
D3 CrossD(const D3& a, const D3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Needs a nonzero vector, since it divides by the length with no check.
D3 Unit(const D3& a)
{
    const double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / l, a.y / l, a.z / l};
}

void ExpectNormalNear(const Vec3& n, const D3& expected, double tolerance, const char* what)
{
    EXPECT_NEAR(n.x, expected.x, tolerance) << what;
    EXPECT_NEAR(n.y, expected.y, tolerance) << what;
    EXPECT_NEAR(n.z, expected.z, tolerance) << what;
}

}  // namespace

TEST(SampleSurfaceTest, SamplesRowByRowWithPinnedEnds)
{
    // 0.1 added seven times in float misses 0.7, and 0.3 added three times misses 0.9.
    const float uEnd = 0.7f, vEnd = 0.9f;
    const std::vector<float> us = RunningParameters(0.0f, uEnd, 7);
    const std::vector<float> vs = RunningParameters(0.0f, vEnd, 3);
    float sumU = 0.0f;
    for (int k = 0; k < 7; ++k)
        sumU += float(uEnd / 7);
    ASSERT_NE(sumU, uEnd) << "the case must be one where the running sum misses the end";

    Calls.clear();
    std::vector<MeshVertex> grid;
    ASSERT_TRUE(SampleSurface(0.0f, uEnd, 7, 0.0f, vEnd, 3, RecordingPlane, false, grid));
    // With exactly 32 calls for 32 vertices, the normals have to come from the stored positions
    // and not from extra evaluations of fn beside each point.
    ASSERT_EQ(Calls.size(), 8u * 4u) << "fn is called exactly (nu + 1) (nv + 1) times";
    ASSERT_EQ(grid.size(), 32u);
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 7; ++j) {
            // Row i has nu + 1 = 8 entries and u runs fastest, so the call for (1, 2) is at index
            // 1 * 8 + 2 = 10, the same index as in the grid.
            const auto& call = Calls[std::size_t(i) * 8 + std::size_t(j)];
            EXPECT_EQ(call.first, us[std::size_t(j)]) << "u of call (" << i << ", " << j << ")";
            EXPECT_EQ(call.second, vs[std::size_t(i)]) << "v of call (" << i << ", " << j << ")";
            EXPECT_EQ(grid[std::size_t(i) * 8 + std::size_t(j)].position.x, us[std::size_t(j)]);
            EXPECT_EQ(grid[std::size_t(i) * 8 + std::size_t(j)].position.z, vs[std::size_t(i)]);
        }
    EXPECT_EQ(Calls.back().first, uEnd);
    EXPECT_EQ(Calls.back().second, vEnd);
}

TEST(SampleSurfaceTest, PlaneNormalsPointAlongDvCrossDu)
{
    std::vector<MeshVertex> grid;
    ASSERT_TRUE(SampleSurface(0.0f, 1.0f, 4, 0.0f, 1.0f, 4, RecordingPlane, false, grid));
    // P = (u, 0, v): dP/dv x dP/du = (0, 0, 1) x (1, 0, 0) = (0, 1, 0).
    for (const MeshVertex& m : grid) {
        EXPECT_NEAR(m.normal.x, 0.0f, 1e-6f);
        EXPECT_NEAR(m.normal.y, 1.0f, 1e-6f);
        EXPECT_NEAR(m.normal.z, 0.0f, 1e-6f);
    }
}

TEST(SampleSurfaceTest, OpenSurfaceCornerAndBorderNormals)
{
    // Different counts expose a mix-up of rows and columns, which a square grid would hide.
    const int nu = 5, nv = 4;
    std::vector<MeshVertex> grid;
    ASSERT_TRUE(SampleSurface(0.0f, 1.0f, nu, 0.0f, 1.0f, nv, Bumps, false, grid));
    auto p = [&](int i, int j) {
        return grid[std::size_t(i) * (nu + 1) + std::size_t(j)].position;
    };
    auto n = [&](int i, int j) { return grid[std::size_t(i) * (nu + 1) + std::size_t(j)].normal; };

    // Corner (0, 0): only Vf x Uf exists.
    const D3 corner = Unit(CrossD(Sub(p(1, 0), p(0, 0)), Sub(p(0, 1), p(0, 0))));
    ExpectNormalNear(n(0, 0), corner, 2e-6, "corner (0, 0) is the one face's normal");

    // Far corner (nv, nu): only Vb x Ub.
    const D3 far = Unit(CrossD(Sub(p(nv - 1, nu), p(nv, nu)), Sub(p(nv, nu - 1), p(nv, nu))));
    // Both differences of this corner point backwards; the two sign changes cancel, so Vb x Ub
    // faces the same way as Vf x Uf.
    ExpectNormalNear(n(nv, nu), far, 2e-6, "corner (nv, nu)");

    // Border (0, 2): N3 = Vf x Uf and N4 = Ub x Vf; their unit sum, made unit again.
    const D3 vf = Sub(p(1, 2), p(0, 2)), uf = Sub(p(0, 3), p(0, 2)), ub = Sub(p(0, 1), p(0, 2));
    // In N4 only the u difference is reversed, so the operands are swapped to keep the normal on
    // the same side. Unswapped, the two faces would nearly cancel in the sum.
    const D3 n3 = Unit(CrossD(vf, uf)), n4 = Unit(CrossD(ub, vf));
    const D3 border = Unit({n3.x + n4.x, n3.y + n4.y, n3.z + n4.z});
    ExpectNormalNear(n(0, 2), border, 2e-6, "border vertex (0, 2) uses two faces");
    EXPECT_GT(std::fabs(n3.x - n4.x) + std::fabs(n3.y - n4.y), 1e-3)
        << "the two faces must differ for the case to mean anything";

    // Interior (2, 3): all four faces.
    const Vec3 c = p(2, 3);
    const D3 iub = Sub(p(2, 2), c), iuf = Sub(p(2, 4), c), ivb = Sub(p(1, 3), c),
             ivf = Sub(p(3, 3), c);
    // Each face normal is made unit before the sum, so a large face counts no more than a small
    // one. The operand order alternates around the vertex, Vb x Ub, Uf x Vb, Vf x Uf, Ub x Vf,
    // which gives all four the same side.
    const D3 f1 = Unit(CrossD(ivb, iub)), f2 = Unit(CrossD(iuf, ivb)), f3 = Unit(CrossD(ivf, iuf)),
             f4 = Unit(CrossD(iub, ivf));
    const D3 interior =
        Unit({f1.x + f2.x + f3.x + f4.x, f1.y + f2.y + f3.y + f4.y, f1.z + f2.z + f3.z + f4.z});
    ExpectNormalNear(n(2, 3), interior, 2e-6, "interior vertex");
}

TEST(SampleSurfaceTest, TorusSamplesAndSeamNormals)
{
    const int n = 30;
    std::vector<MeshVertex> grid;
    ASSERT_TRUE(SampleSurface(0.0f, TwoPi, n, 0.0f, TwoPi, n, TorusPoint, true, grid));
    ASSERT_EQ(grid.size(), 961u);
    auto at = [&](int i, int j) -> const MeshVertex& {
        return grid[std::size_t(i) * (n + 1) + std::size_t(j)];
    };

    EXPECT_NEAR(at(0, 0).position.x, 3.0f, 1e-6f) << "(0, 0) is on the outer equator";
    EXPECT_NEAR(at(0, 0).position.y, 0.0f, 1e-6f);
    EXPECT_NEAR(at(0, 0).position.z, 0.0f, 1e-6f);
    EXPECT_NEAR(at(0, 0).normal.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at(0, 0).normal.y, 0.0f, 1e-5f);
    EXPECT_NEAR(at(0, 0).normal.z, 0.0f, 1e-5f);

    EXPECT_NEAR(at(0, 15).position.x, 2.0f, 1e-5f) << "column 15 is u = pi, the inner equator";
    EXPECT_NEAR(at(0, 15).position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(at(0, 15).normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(at(0, 15).normal.y, 0.0f, 1e-5f);

    // Row and column 0 meet row and column 30 on the closed torus. Without wrap, column 0 would
    // average only the faces after it and column 30 only those before it, and the two normals
    // would lean apart.
    for (int k = 0; k <= n; ++k) {
        const Vec3 a = at(k, 0).normal, b = at(k, n).normal;
        EXPECT_NEAR(a.x, b.x, 1e-5f) << "u seam, row " << k;
        EXPECT_NEAR(a.y, b.y, 1e-5f) << "u seam, row " << k;
        EXPECT_NEAR(a.z, b.z, 1e-5f) << "u seam, row " << k;
        const Vec3 c = at(0, k).normal, d = at(n, k).normal;
        EXPECT_NEAR(c.x, d.x, 1e-5f) << "v seam, column " << k;
        EXPECT_NEAR(c.y, d.y, 1e-5f) << "v seam, column " << k;
        EXPECT_NEAR(c.z, d.z, 1e-5f) << "v seam, column " << k;
    }

    // Every normal is unit and points away from the tube's centre circle.
    for (const MeshVertex& m : grid) {
        EXPECT_NEAR(m.normal.Length(), 1.0f, 1e-6f);
        // Distance from the y axis, between about 2 and 3 for this torus, so the division below
        // cannot meet a zero. Scaling x and z by 2.5 / radial gives the nearest point on the
        // centre circle, and the difference points from there to the vertex.
        const double radial =
            std::sqrt(double(m.position.x) * m.position.x + double(m.position.z) * m.position.z);
        const D3 out = {m.position.x - 2.5 * m.position.x / radial, m.position.y,
                        m.position.z - 2.5 * m.position.z / radial};
        const D3 outUnit = Unit(out);
        // Averages of flat faces only approximate the normal of the round tube, so the dot product
        // may fall to 0.99, an angle of about 8 degrees.
        EXPECT_GT(outUnit.x * m.normal.x + outUnit.y * m.normal.y + outUnit.z * m.normal.z, 0.99)
            << "torus normals point outwards";
    }
}

TEST(TorusPointTest, MatchesTheFormula)
{
    const float params[][2] = {
        {0.0f, 0.0f}, {1.5707964f, 0.0f}, {3.1415927f, 1.5707964f}, {0.4f, 2.2f}, {5.9f, -1.0f}};
    for (const auto& p : params) {
        const Vec3 t = TorusPoint(p[0], p[1]);
        const double ring = 2.5 + 0.5 * std::cos(double(p[0]));
        EXPECT_EQ(t.x, float(ring * std::cos(double(p[1]))));
        // The minus sign decides which way the normals face. At (0, 0) dP/dv = (0, 0, 3) and dP/du
        // = (0, -0.5, 0), and their cross product (1.5, 0, 0) points out of the tube; with a plus
        // it would point in.
        EXPECT_EQ(t.y, float(-0.5 * std::sin(double(p[0]))));
        EXPECT_EQ(t.z, float(ring * std::sin(double(p[1]))));
    }
    const Vec3 bottom = TorusPoint(1.5707964f, 0.0f);
    EXPECT_NEAR(bottom.y, -0.5f, 1e-7f) << "u = pi/2 is the lowest circle";
    const Vec3 side = TorusPoint(0.0f, 1.5707964f);
    EXPECT_NEAR(side.z, 3.0f, 1e-6f) << "v = pi/2 lies on +z";
}

TEST(SampleSurfaceTest, SmallestGridAndRefusedGrids)
{
    std::vector<MeshVertex> grid;
    ASSERT_TRUE(SampleSurface(0.0f, 1.0f, 1, 0.0f, 1.0f, 1, RecordingPlane, false, grid));
    EXPECT_EQ(grid.size(), 4u);

    CountedCalls = 0;
    // Each direction would need 2^31 samples, one more than a 32-bit int holds, and the product is
    // 2^62 vertices, so the size cannot be worked out in int.
    EXPECT_FALSE(
        SampleSurface(0.0f, 1.0f, INT_MAX, 0.0f, 1.0f, INT_MAX, CountingPlane, false, grid))
        << "a grid that cannot be allocated is refused";
    EXPECT_FALSE(SampleSurface(0.0f, 1.0f, 0, 0.0f, 1.0f, 3, CountingPlane, false, grid));
    EXPECT_EQ(CountedCalls, 0) << "a refused grid samples nothing";
    // The first call left four vertices in grid, so this shows that a refusal also empties it.
    EXPECT_TRUE(grid.empty());
}

TEST(SampleSurfaceTest, DegeneratePointGetsAFiniteZeroNormal)
{
    std::vector<MeshVertex> grid;
    ASSERT_TRUE(SampleSurface(0.0f, 1.0f, 2, 0.0f, 1.0f, 2, Constant, false, grid));
    // Dividing a zero sum by its length would give NaN, which compares unequal to 0 and would fail
    // these checks.
    for (const MeshVertex& m : grid) {
        EXPECT_EQ(m.normal.x, 0.0f);
        EXPECT_EQ(m.normal.y, 0.0f);
        EXPECT_EQ(m.normal.z, 0.0f);
    }
}

// --- What a real context records -------------------------------------------------------
//
// Each emission is captured twice in feedback mode: issued directly, which shows the calls
// exactly as made, and replayed from a display list, as the scene draws it. Mesa joins the
// strips of a list into one with zero-area bridging triangles; those are dropped before the
// list's triangles are compared.

namespace {

const int ViewSize = 256;

class SurfaceGlTest : public GlTest {
protected:
    void TearDown() override
    {
        // The list goes first, because deleting it needs a context that is still current; the
        // member's own destructor would run only after the base class teardown.
        list.Release();
        GlTest::TearDown();
    }
    // Records the tessellation into a list, then captures it both ways.
    void Capture(float uEnd, int nu, float vEnd, int nv, SurfacePointFn fn, bool wrap)
    {
        // The same closure feeds both captures, so they differ only in the route taken, and the
        // surface is tessellated once for each.
        const auto emit = [=] { TessellateSurface(0.0f, uEnd, nu, 0.0f, vEnd, nv, fn, wrap); };
        list.Record(emit);
        direct = CaptureFeedback(emit);
        replayed = ReplayInFeedback(list.Name());
        // The direct capture is left unfiltered: nothing should join its strips, so a zero-area
        // triangle there has to show up in the count.
        DropRepeatedVertexTriangles(replayed);
    }
    DisplayList list;
    FeedbackCapture direct, replayed;
};

// Strip vertex m of row pair i: even m are row i, odd m row i + 1, column m / 2.
std::pair<int, int> StripVertex(int i, int m)
{
    // For i = 4 the sequence is (4, 0), (5, 0), (4, 1), (5, 1) and so on; triangle k of the strip
    // uses vertices k, k + 1 and k + 2.
    return m % 2 == 0 ? std::make_pair(i, m / 2) : std::make_pair(i + 1, m / 2);
}

// Checks that the captured triangles are the nv strips of 2 nu triangles in order, each
// vertex with the right texture coordinate, position and winding.
void ExpectTorusStrips(const FeedbackCapture& capture, const std::vector<MeshVertex>& grid, int n,
                       float half, const char* how)
{
    SCOPED_TRACE(how);
    // An ASSERT here ends only this helper, not the test, so a failure in the direct capture does
    // not keep the replayed one from being checked.
    ASSERT_FALSE(capture.overflow);
    EXPECT_EQ(capture.otherTokens, 0);
    ASSERT_EQ(capture.polygons.size(), std::size_t(n * 2 * n)) << "30 strips of 2 * 30 triangles";

    // Texture coordinates are running sums of 1/30 all the way, never pinned to 1.
    std::vector<float> sums(std::size_t(n) + 1);
    float acc = 0.0f;
    for (int k = 0; k <= n; ++k) {
        sums[std::size_t(k)] = acc;
        acc += float(1.0 / n);
    }
    auto sample = [&](const std::pair<int, int>& ij) -> const MeshVertex& {
        return grid[std::size_t(ij.first) * std::size_t(n + 1) + std::size_t(ij.second)];
    };

    for (std::size_t t = 0; t < capture.polygons.size(); ++t) {
        const auto& poly = capture.polygons[t];
        ASSERT_EQ(poly.size(), 3u);
        // Each strip holds 60 triangles, so t = 125 is triangle 5 of strip 2, with strip vertices
        // 5, 6 and 7: (3, 2), (2, 3) and (3, 3).
        const int strip = int(t) / (2 * n), k = int(t) % (2 * n);
        // Feedback may start a triangle at another of its vertices, so membership is compared as a
        // multiset; order keeps the recorded sequence for the winding check.
        std::multiset<std::pair<int, int>> expected, got;
        std::vector<std::pair<int, int>> order;
        for (int m = k; m < k + 3; ++m)
            expected.insert(StripVertex(strip, m));
        for (const FeedbackVertex& v : poly) {
            // A running sum may lie slightly off j / n; rounding recovers the grid index, and the
            // exact value is compared afterwards.
            const int j = int(std::lround(v.tex[0] * n)), i = int(std::lround(v.tex[1] * n));
            ASSERT_TRUE(i >= 0 && i <= n && j >= 0 && j <= n);
            got.insert({i, j});
            order.push_back({i, j});
            EXPECT_EQ(v.tex[0], sums[std::size_t(j)]) << "s is the running sum of 1/nu";
            EXPECT_EQ(v.tex[1], sums[std::size_t(i)]) << "t is the running sum of 1/nv";
            // 0.5 is the green value the caller made current with glColor4f before capturing; a
            // colour sent along with the vertices would replace it.
            EXPECT_EQ(v.color[1], 0.5f) << "no colour is sent by the tessellation";
            const Vec3& p = sample({i, j}).position;
            double eye[3];
            EyeFromWindow(v, ViewSize, half, eye);
            EXPECT_NEAR(eye[0], p.x, 1e-3) << "triangle " << t;
            EXPECT_NEAR(eye[1], p.y, 1e-3) << "triangle " << t;
            EXPECT_NEAR(eye[2], p.z, 1e-3) << "triangle " << t;
        }
        ASSERT_EQ(got, expected) << "triangle " << k << " of strip " << strip;

        // The winding of each recorded triangle agrees with the vertex normals (outwards).
        const D3 face = CrossD(Sub(sample(order[1]).position, sample(order[0]).position),
                               Sub(sample(order[2]).position, sample(order[0]).position));
        const Vec3& na = sample(order[0]).normal;
        // GL reverses every second triangle of a strip to keep one facing, so the check uses the
        // order feedback reports; in plain strip order half of the faces would look inward.
        EXPECT_GT(face.x * na.x + face.y * na.y + face.z * na.z, 0.0)
            << "triangle " << k << " of strip " << strip << " faces inwards";

        if (k == 0) {
            // The first triangle is (i, 0), (i + 1, 0), (i, 1), up to where the cycle starts.
            const std::vector<std::pair<int, int>> first = {{strip, 0}, {strip + 1, 0}, {strip, 1}};
            bool rotated = false;
            for (int r = 0; r < 3; ++r)
                rotated = rotated || (order[0] == first[std::size_t(r)] &&
                                      order[1] == first[std::size_t((r + 1) % 3)] &&
                                      order[2] == first[std::size_t((r + 2) % 3)]);
            EXPECT_TRUE(rotated) << "first triangle of strip " << strip;
        }
    }
}

}  // namespace

TEST_F(SurfaceGlTest, TorusIsThirtyStripsOfSixtyTwoVertices)
{
    const int n = 30;
    const float half = 4.0f;
    SetOrthoView(ViewSize, half);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    Capture(TwoPi, n, TwoPi, n, TorusPoint, true);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    std::vector<MeshVertex> grid;
    ASSERT_TRUE(SampleSurface(0.0f, TwoPi, n, 0.0f, TwoPi, n, TorusPoint, true, grid));
    ExpectTorusStrips(direct, grid, n, half, "issued directly");
    ExpectTorusStrips(replayed, grid, n, half, "replayed from the display list");
}

TEST_F(SurfaceGlTest, UpperTOfAStripIsTheLowerTOfTheNext)
{
    // One seventh is not exact in binary, so t values worked out separately for the two strips
    // could differ in the last bit and fail the exact comparison.
    const int nu = 3, nv = 7;
    SetOrthoView(ViewSize, 2.0f);
    Capture(1.0f, nu, 1.0f, nv, RecordingScreenPlane, false);
    for (const FeedbackCapture* capture : {&direct, &replayed}) {
        ASSERT_EQ(capture->polygons.size(), std::size_t(nv * 2 * nu));
        // The first triangle of strip i holds (i, 0) at t_lo and (i + 1, 0) at t_hi.
        std::vector<float> lo, hi;
        for (int i = 0; i < nv; ++i) {
            // Strip i starts at polygon 6 i, and its first triangle already touches both rows, so
            // its smallest and largest t are the strip's two edges.
            const auto& poly = capture->polygons[std::size_t(i * 2 * nu)];
            float minT = poly[0].tex[1], maxT = poly[0].tex[1];
            for (const FeedbackVertex& v : poly) {
                minT = std::fmin(minT, v.tex[1]);
                maxT = std::fmax(maxT, v.tex[1]);
            }
            lo.push_back(minT);
            hi.push_back(maxT);
        }
        EXPECT_EQ(lo[0], 0.0f);
        EXPECT_EQ(hi[0], float(1.0 / nv));
        for (int i = 0; i + 1 < nv; ++i)
            EXPECT_EQ(hi[std::size_t(i)], lo[std::size_t(i) + 1]) << "strip " << i;
    }
}

TEST_F(SurfaceGlTest, SingleCellGivesOneStripOfFourVertices)
{
    SetOrthoView(ViewSize, 2.0f);
    Calls.clear();
    Capture(1.0f, 1, 1.0f, 1, RecordingScreenPlane, false);
    EXPECT_EQ(Calls.size(), 8u) << "four samples for the list, four for the direct capture";
    for (const FeedbackCapture* capture : {&direct, &replayed}) {
        ASSERT_EQ(capture->polygons.size(), 2u) << "a strip of four vertices is two triangles";
        // Texture coordinates of the four corners: (0,0) (0,1) (1,0) (1,1) across the two.
        std::set<std::pair<float, float>> corners;
        for (const auto& poly : capture->polygons)
            for (const FeedbackVertex& v : poly)
                corners.insert({v.tex[0], v.tex[1]});
        const std::set<std::pair<float, float>> expected = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        EXPECT_EQ(corners, expected);
    }
}

TEST_F(SurfaceGlTest, UnallocatableGridEmitsNothing)
{
    SetOrthoView(ViewSize, 2.0f);
    CountedCalls = 0;
    Capture(1.0f, INT_MAX, 1.0f, INT_MAX, CountingPlane, false);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(CountedCalls, 0);
    for (const FeedbackCapture* capture : {&direct, &replayed}) {
        EXPECT_TRUE(capture->polygons.empty());
        EXPECT_EQ(capture->otherTokens, 0);
    }
}
