// The 4x4 transform: builders for identity, translation and the three axis rotations, the
// array-order product the camera composes with, and Gauss-Jordan inversion.
#include "math/Matrix4.h"

#include <cmath>
#include <utility>

const Matrix4 ZeroMatrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

Matrix4::Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                 float m8, float m9, float m10, float m11, float m12, float m13, float m14,
                 float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
{}

void Matrix4::SetIdentity()
{
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Matrix4::SetTranslation(float x, float y, float z)
{
    SetIdentity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

// Sine and cosine of the angle widened to double, each stored as a float.
void Matrix4::SetRotationX(float angle)
{
    const float c = float(std::cos(double(angle)));
    const float s = float(std::sin(double(angle)));
    SetIdentity();
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}

void Matrix4::SetRotationY(float angle)
{
    const float c = float(std::cos(double(angle)));
    const float s = float(std::sin(double(angle)));
    SetIdentity();
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}

void Matrix4::SetRotationZ(float angle)
{
    const float c = float(std::cos(double(angle)));
    const float s = float(std::sin(double(angle)));
    SetIdentity();
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
}

// R[4i + j] = sum over k of A[4i + k] * B[4k + j]: the arrays multiplied as if they were
// row-major. In the column-major reading that is B times A, so A acts first on a point.
// Each element is summed in double and stored once as a float.
Matrix4 Matrix4::operator*(const Matrix4& b) const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[4 * i + j] = float(double(m[4 * i]) * double(b.m[j]) +
                                   double(m[4 * i + 1]) * double(b.m[4 + j]) +
                                   double(m[4 * i + 2]) * double(b.m[8 + j]) +
                                   double(m[4 * i + 3]) * double(b.m[12 + j]));
        }
    }
    return r;
}

Matrix4 Matrix4::Inverse() const
{
    Matrix4 t = *this;
    if (InvertInPlace(t.m))
        return t;
    return ZeroMatrix;
}

// Works on a[r][c] = m[4r + c], the transpose of the column-major matrix; the inverse of the
// transpose is the transpose of the inverse, so the result reads correctly either way.
// The pivot is the largest remaining magnitude, searched column by column with a strict
// comparison, so ties go to the first element met. No tolerance: only an all-zero (or NaN)
// remainder counts as singular.
bool InvertInPlace(float* m)
{
    auto a = [m](int r, int c) -> float& { return m[4 * r + c]; };
    bool used[4] = {false, false, false, false};
    int rowOf[4] = {0, 0, 0, 0};
    int colOf[4] = {0, 0, 0, 0};

    for (int s = 0; s < 4; ++s) {
        float best = 0.0f;
        int prow = -1;
        int pcol = -1;
        for (int c = 0; c < 4; ++c) {
            if (used[c])
                continue;
            for (int r = 0; r < 4; ++r) {
                if (used[r])
                    continue;
                const float mag = std::fabs(a(r, c));
                if (mag > best) {
                    best = mag;
                    prow = r;
                    pcol = c;
                }
            }
        }
        if (prow < 0)
            return false;

        used[pcol] = true;
        rowOf[s] = prow;
        colOf[s] = pcol;

        if (prow != pcol) {
            for (int k = 0; k < 4; ++k)
                std::swap(a(prow, k), a(pcol, k));
        }

        const float p = float(1.0 / double(a(pcol, pcol)));
        a(pcol, pcol) = 1.0f;
        for (int k = 0; k < 4; ++k)
            a(pcol, k) = float(double(a(pcol, k)) * double(p));

        for (int r = 0; r < 4; ++r) {
            if (r == pcol)
                continue;
            const float f = a(r, pcol);
            a(r, pcol) = 0.0f;
            for (int k = 0; k < 4; ++k)
                a(r, k) = float(double(a(r, k)) - double(a(pcol, k)) * double(f));
        }
    }

    for (int s = 3; s >= 0; --s) {
        if (rowOf[s] != colOf[s]) {
            for (int k = 0; k < 4; ++k)
                std::swap(a(k, rowOf[s]), a(k, colOf[s]));
        }
    }
    return true;
}
