// Tests of the vector and matrix value types: layout, the axis rotations, the array order of
// the product, and the full-pivoting inversion with its singular cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "math/Matrix4.h"
#include "math/Vec3.h"

namespace {

// The float nearest to a quarter turn. Its cosine is about -4e-8 and not 0, so tests that turn by
// it compare with a tolerance.
const float HalfPi = 1.5707964f;

// p' = M p for the column-major reading: element (row r, column c) is m[4c + r].
Vec3 TransformPoint(const Matrix4& a, const Vec3& p)
{
    // Computed in double and narrowed once at the end. The w component is left out, so the helper
    // suits rotations and translations but no projection.
    double out[3];
    for (int r = 0; r < 3; ++r)
        out[r] = a.m[r] * double(p.x) + a.m[4 + r] * double(p.y) + a.m[8 + r] * double(p.z) +
                 a.m[12 + r];
    return Vec3(float(out[0]), float(out[1]), float(out[2]));
}

Matrix4 Identity()
{
    Matrix4 a;
    a.SetIdentity();
    return a;
}

void ExpectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance,
                      const char* what)
{
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(actual.m[k], expected.m[k], tolerance) << what << ", element " << k;
}

// Minus zero counts as zero. NaN differs from 0.0f, so a NaN left in a result makes this return
// false.
bool AllZero(const Matrix4& a)
{
    for (float v : a.m)
        if (v != 0.0f)
            return false;
    return true;
}

}  // namespace

TEST(Vec3Test, ComponentsAreContiguousAndIndexable)
{
    Vec3 v(1.0f, 2.0f, 3.0f);
    // Reads y and z through a pointer to x, which holds only while the three floats lie next to
    // each other in that order.
    const float* raw = &v.x;
    EXPECT_EQ(raw[0], 1.0f);
    EXPECT_EQ(raw[1], 2.0f);
    EXPECT_EQ(raw[2], 3.0f);
    v[1] = 7.0f;
    EXPECT_EQ(v.Y(), 7.0f) << "index 1 must be a writable reference to y";
    // The setters chain on the vector itself. Had SetX returned a copy, z would still be 3 below.
    v.SetX(4.0f).SetZ(6.0f);
    EXPECT_EQ(v[0], 4.0f);
    EXPECT_EQ(v[2], 6.0f);
}

TEST(Vec3Test, DifferenceAndAddAssign)
{
    Vec3 a(5.0f, 1.0f, -2.0f);
    const Vec3 d = a - Vec3(1.0f, 3.0f, -2.0f);
    EXPECT_EQ(d.x, 4.0f);
    EXPECT_EQ(d.y, -2.0f);
    EXPECT_EQ(d.z, 0.0f);
    a += Vec3(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(a.x, 6.0f);
    EXPECT_EQ(a.y, 2.0f);
    EXPECT_EQ(a.z, -1.0f);
}

TEST(Vec3Test, CrossFollowsTheRightHandRuleAndAntiCommutes)
{
    const Vec3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
    const Vec3 z = x.Cross(y);
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 1.0f);
    const Vec3 minusZ = y.Cross(x);
    EXPECT_EQ(minusZ.z, -1.0f) << "swapping the operands negates the product";

    const Vec3 a(1.5f, -2.0f, 0.25f), b(-3.0f, 0.5f, 4.0f);
    const Vec3 ab = a.Cross(b), ba = b.Cross(a);
    // Traced: x = (-2)(4) - (0.25)(0.5) = -8.125, y = (0.25)(-3) - (1.5)(4) = -6.75, z =
    // (1.5)(0.5) - (-2)(-3) = -5.25.
    EXPECT_FLOAT_EQ(ab.x, -8.125f);
    EXPECT_FLOAT_EQ(ab.y, -6.75f);
    EXPECT_FLOAT_EQ(ab.z, -5.25f);
    EXPECT_EQ(ab.x, -ba.x);
    EXPECT_EQ(ab.y, -ba.y);
    EXPECT_EQ(ab.z, -ba.z);
}

TEST(Vec3Test, LengthAndNormalized)
{
    const Vec3 v(3.0f, 4.0f, 0.0f);
    // 9 + 16 = 25 and its root are exact in float, so these compare equal. 0.6 and 0.8 have no
    // exact float form and need a tolerance.
    EXPECT_EQ(v.LengthSquared(), 25.0f);
    EXPECT_EQ(v.Length(), 5.0f);
    const Vec3 n = v.Normalized();
    EXPECT_NEAR(n.x, 0.6f, 1e-7f);
    EXPECT_NEAR(n.y, 0.8f, 1e-7f);
    EXPECT_EQ(n.z, 0.0f);
    Vec3 w(0.0f, -2.0f, 0.0f);
    // Normalize changes the vector in place, whereas Normalized above returns a new one and leaves
    // v alone.
    w.Normalize();
    EXPECT_EQ(w.y, -1.0f);
}

TEST(Vec3Test, NormalizingTheZeroVectorGivesNonFiniteComponents)
{
    // Scaling by the inverse of a zero length means 0 / 0 or 0 times infinity, and both are NaN.
    const Vec3 n = Vec3(0.0f, 0.0f, 0.0f).Normalized();
    EXPECT_FALSE(std::isfinite(n.x)) << "no zero test is made; callers check LengthSquared";
}

TEST(Matrix4Test, SixteenValueConstructorKeepsArrayOrder)
{
    // Sixteen different values, so any two swapped elements show up.
    const Matrix4 a(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(a.m[k], float(k));
    EXPECT_TRUE(AllZero(ZeroMatrix));
}

TEST(Matrix4Test, BuildersOverwriteTheWholeMatrix)
{
    // Filled with nines so that an element the builder fails to write stands out; starting from an
    // identity would hide a missing 0 or 1.
    Matrix4 a(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    a.SetTranslation(1.0f, 2.0f, 3.0f);
    const Matrix4 expected(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(a.m[k], expected.m[k]) << "element " << k;

    a = Matrix4(9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9);
    // An angle of 0 may produce -0 for a negated sine, which still compares equal to 0.
    a.SetRotationX(0.0f);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(a.m[k], Identity().m[k]) << "rotation by 0 is the identity, element " << k;
}

TEST(Matrix4Test, RotationElementsAreFloatSinesAndCosines)
{
    const float angle = 0.7f;
    // The sine and cosine are taken in double and then narrowed. The comparisons below are exact,
    // so a build with float functions could miss by the last bit.
    const float c = float(std::cos(double(angle)));
    const float s = float(std::sin(double(angle)));
    Matrix4 a;
    a.SetRotationX(angle);
    EXPECT_EQ(a.m[5], c);
    EXPECT_EQ(a.m[6], s);
    EXPECT_EQ(a.m[9], -s);
    EXPECT_EQ(a.m[10], c);
    a.SetRotationY(angle);
    EXPECT_EQ(a.m[0], c);
    // The signs of the sines are the other way round from X and Z, because a positive turn about y
    // carries z towards x: x' = cx + sz and z' = -sx + cz.
    EXPECT_EQ(a.m[2], -s);
    EXPECT_EQ(a.m[8], s);
    EXPECT_EQ(a.m[10], c);
    a.SetRotationZ(angle);
    EXPECT_EQ(a.m[0], c);
    EXPECT_EQ(a.m[1], s);
    EXPECT_EQ(a.m[4], -s);
    EXPECT_EQ(a.m[5], c);
    EXPECT_EQ(a.m[15], 1.0f);
}

struct RotationCase {
    const char* name;
    // The builder under test, as a pointer to member, so that one loop can run all three axes.
    void (Matrix4::*build)(float);
    Vec3 from;
    Vec3 to;
};

TEST(Matrix4Test, QuarterTurnsAreCounterClockwiseSeenFromThePositiveAxis)
{
    // The first three rows follow the cycle x to y, y to z, z to x. The "back" rows turn the axis
    // that was the target before, which pins the sign of the other sine element.
    const RotationCase cases[] = {
        {"z", &Matrix4::SetRotationZ, Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {"x", &Matrix4::SetRotationX, Vec3(0, 1, 0), Vec3(0, 0, 1)},
        {"y", &Matrix4::SetRotationY, Vec3(0, 0, 1), Vec3(1, 0, 0)},
        {"z back", &Matrix4::SetRotationZ, Vec3(0, 1, 0), Vec3(-1, 0, 0)},
        {"x back", &Matrix4::SetRotationX, Vec3(0, 0, 1), Vec3(0, -1, 0)},
        {"y back", &Matrix4::SetRotationY, Vec3(1, 0, 0), Vec3(0, 0, -1)},
    };
    for (const RotationCase& c : cases) {
        Matrix4 a;
        (a.*c.build)(HalfPi);
        const Vec3 p = TransformPoint(a, c.from);
        EXPECT_NEAR(p.x, c.to.x, 1e-6f) << c.name;
        EXPECT_NEAR(p.y, c.to.y, 1e-6f) << c.name;
        EXPECT_NEAR(p.z, c.to.z, 1e-6f) << c.name;
    }
}

TEST(Matrix4Test, ProductIsTheRowByRowArrayProduct)
{
    Matrix4 a, b;
    // Small whole numbers keep every product and sum exact in float, so the comparison does not
    // depend on the order of the additions.
    for (int k = 0; k < 16; ++k) {
        a.m[k] = float(k + 1);
        b.m[k] = float((k * 7) % 11) - 5.0f;
    }
    const Matrix4 r = a * b;
    // Rows are taken from a and columns from b in array order. For R[0]: 1*(-5) + 2*1 + 3*(-4) +
    // 4*2 = -7. Read as column-major matrices this is b times a, which is why the left operand
    // acts first.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float expected = 0.0f;
            for (int k = 0; k < 4; ++k)
                expected += a.m[4 * i + k] * b.m[4 * k + j];
            EXPECT_EQ(r.m[4 * i + j], expected) << "R[" << 4 * i + j << "]";
        }
    EXPECT_EQ(a.m[0], 1.0f) << "operands are unchanged";
    EXPECT_EQ(b.m[1], 2.0f) << "operands are unchanged";
}

TEST(Matrix4Test, LeftOperandActsFirst)
{
    Matrix4 t, r;
    t.SetTranslation(1.0f, 2.0f, 3.0f);
    r.SetRotationZ(HalfPi);

    // The offset (1, 2, 3) gets turned too: a quarter turn about z maps (x, y) to (-y, x), giving
    // (-2, 1, 3).
    const Matrix4 tr = t * r;
    EXPECT_NEAR(tr.m[12], -2.0f, 1e-6f) << "T * R translates, then turns the offset";
    EXPECT_NEAR(tr.m[13], 1.0f, 1e-6f);
    EXPECT_NEAR(tr.m[14], 3.0f, 1e-6f);

    const Matrix4 rt = r * t;
    EXPECT_NEAR(rt.m[12], 1.0f, 1e-6f) << "R * T keeps the translation as it was";
    EXPECT_NEAR(rt.m[13], 2.0f, 1e-6f);
    EXPECT_NEAR(rt.m[14], 3.0f, 1e-6f);

    const Vec3 p(0.5f, -1.0f, 2.0f);
    const Vec3 viaBoth = TransformPoint(tr, p);
    // The inner call is the left operand of tr. Point (0.5, -1, 2) moves to (1.5, 1, 5) and then
    // turns to (-1, 1.5, 5).
    const Vec3 stepwise = TransformPoint(r, TransformPoint(t, p));
    EXPECT_NEAR(viaBoth.x, stepwise.x, 1e-6f);
    EXPECT_NEAR(viaBoth.y, stepwise.y, 1e-6f);
    EXPECT_NEAR(viaBoth.z, stepwise.z, 1e-6f);
}

TEST(Matrix4Test, InverseOfTheIdentityIsExactlyTheIdentity)
{
    // Every pivot is 1 and every other element 0, so no step rounds and equality can be demanded.
    const Matrix4 inv = Identity().Inverse();
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(inv.m[k], Identity().m[k]) << "element " << k;
}

TEST(Matrix4Test, InverseOfAProductIsTheReversedProductOfInverses)
{
    Matrix4 t1, r1, r2, t2;
    t1.SetTranslation(1.0f, -2.0f, 0.5f);
    r1.SetRotationX(0.4f);
    r2.SetRotationY(-1.1f);
    t2.SetTranslation(-3.0f, 0.25f, 7.0f);
    const Matrix4 m = t1 * r1 * r2 * t2;
    const Matrix4 inv = m.Inverse();
    // The factors swap their order, since the last operation has to be undone first.
    const Matrix4 reversed = t2.Inverse() * r2.Inverse() * r1.Inverse() * t1.Inverse();
    ExpectMatrixNear(inv, reversed, 2e-6f, "inverse of a product");
    // Both orders of the product are checked, as a mix-up of rows and columns could pass one of
    // them by chance.
    ExpectMatrixNear(m * inv, Identity(), 2e-6f, "M * M^-1");
    ExpectMatrixNear(inv * m, Identity(), 2e-6f, "M^-1 * M");
    EXPECT_EQ(m.m[12], (t1 * r1 * r2 * t2).m[12]) << "the receiver is left unchanged";
}

TEST(Matrix4Test, GeneralMatrixNeedingRowSwapsIsInverted)
{
    // Small leading elements force pivots off the diagonal, so rows get swapped and the
    // columns unswapped afterwards.
    const Matrix4 m(0.001f, 2, 0, 1, 3, 0, 1, 0, 0, 1, 0.002f, 4, 1, 0, 5, 0.5f);
    const Matrix4 inv = m.Inverse();
    ExpectMatrixNear(m * inv, Identity(), 1e-5f, "M * M^-1");
    ExpectMatrixNear(inv * m, Identity(), 1e-5f, "M^-1 * M");
}

TEST(Matrix4Test, PermutationMatrixInvertsExactlyToItsTranspose)
{
    // A permutation matrix has pivots of 1 and an inverse equal to its transpose, so any wrong row
    // or column exchange misplaces a 1 exactly, with no rounding to blur it.
    const Matrix4 p(0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0);
    float raw[16];
    // InvertInPlace overwrites its argument, so it works on a copy and p stays available for the
    // comparison.
    std::memcpy(raw, p.m, sizeof raw);
    ASSERT_TRUE(InvertInPlace(raw));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(raw[4 * r + c], p.m[4 * c + r]) << "element " << 4 * r + c;
}

TEST(Matrix4Test, SingularMatricesGiveTheZeroMatrix)
{
    struct SingularCase {
        const char* name;
        Matrix4 m;
    };
    // Comparisons with NaN are false, so a strict search for the largest element finds no pivot
    // and the matrix counts as singular.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SingularCase cases[] = {
        {"zero matrix", Matrix4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"zero first array row", Matrix4(0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1)},
        {"zero last array row", Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0)},
        {"zero array column", Matrix4(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 5, 0, 3, 1)},
        {"two equal rows", Matrix4(1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 0)},
        {"rank two", Matrix4(1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1)},
        {"all NaN",
         Matrix4(nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan)},
    };
    for (const SingularCase& c : cases) {
        // Both ways in are checked. A failed InvertInPlace can leave its array partly reduced, so
        // Inverse has to hand back zeros instead of that array.
        EXPECT_TRUE(AllZero(c.m.Inverse())) << c.name;
        float raw[16];
        std::memcpy(raw, c.m.m, sizeof raw);
        EXPECT_FALSE(InvertInPlace(raw)) << c.name;
    }
}
