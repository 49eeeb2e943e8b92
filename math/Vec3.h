// A point or direction in 3-D space: three contiguous floats, so that a Vec3 can be handed
// straight to the OpenGL calls that take a pointer to three floats.
#pragma once

#include <cmath>

struct Vec3 {
    float x, y, z;

    Vec3() = default;  // components unset, as for any plain float triple
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void Set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }
    Vec3& SetX(float v)
    {
        x = v;
        return *this;
    }
    Vec3& SetY(float v)
    {
        y = v;
        return *this;
    }
    Vec3& SetZ(float v)
    {
        z = v;
        return *this;
    }
    float X() const { return x; }
    float Y() const { return y; }
    float Z() const { return z; }

    // Component i: 0 is x, 1 is y, 2 is z. Not range-checked.
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }

    Vec3 operator-(const Vec3& b) const { return Vec3(x - b.x, y - b.y, z - b.z); }
    Vec3& operator+=(const Vec3& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }

    // Sums and products run in double; each result is stored once as a float.
    float LengthSquared() const { return float(double(x) * x + double(y) * y + double(z) * z); }
    float Length() const { return float(std::sqrt(double(LengthSquared()))); }

    // Scales to unit length with one reciprocal, rounded to a float. A zero vector gives
    // non-finite components: callers that can meet one test LengthSquared() first.
    Vec3 Normalized() const
    {
        const float r = float(1.0 / double(Length()));
        return Vec3(x * r, y * r, z * r);
    }
    void Normalize() { *this = Normalized(); }

    Vec3 Cross(const Vec3& b) const
    {
        return Vec3(float(double(y) * b.z - double(z) * b.y),
                    float(double(z) * b.x - double(x) * b.z),
                    float(double(x) * b.y - double(y) * b.x));
    }
};

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 must stay three packed floats");
