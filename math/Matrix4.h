// 4x4 transform in OpenGL's column-major layout: element (row r, column c) is m[4c + r], so
// the array goes to glLoadMatrixf unchanged.
#pragma once

struct Matrix4 {
    float m[16];

    Matrix4() = default;  // elements unset
    Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
            float m8, float m9, float m10, float m11, float m12, float m13, float m14, float m15);

    void SetIdentity();
    void SetTranslation(float x, float y, float z);
    void SetRotationX(float angle);
    void SetRotationY(float angle);
    void SetRotationZ(float angle);

    // The row-by-row product of the two arrays: a point transformed by A * B goes through
    // A first and B second. The camera composes its moves on that order.
    Matrix4 operator*(const Matrix4& b) const;

    // The inverse, or a copy of ZeroMatrix when the matrix is singular.
    Matrix4 Inverse() const;
};

static_assert(sizeof(Matrix4) == 16 * sizeof(float), "Matrix4 must stay sixteen packed floats");

// Gauss-Jordan elimination with full pivoting, in place; false when singular (the array is
// then left partly reduced).
bool InvertInPlace(float* m);

// All sixteen elements 0: what a failed inversion returns.
extern const Matrix4 ZeroMatrix;
