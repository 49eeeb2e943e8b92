// A second, deliberately plain computation of the generator, the lattice, the value noise
// and the terrain height, written from the documented rounding points alone, so that the
// tests can compare the real code against it value by value.
#pragma once

#include <cmath>
#include <cstdint>

namespace reference {

using Table = float[256][256];

// state = state * 214013 + 2531011 (mod 2^32); a draw is bits 16..30 of the new state.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state(seed) {}
    int Next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }

private:
    std::uint32_t state;
};

// r / 32767 * 2 - 1, rounded to a float.
inline float MapDraw(int r)
{
    const double scaled = double(r) / 32767.0;
    return float(scaled * 2.0 - 1.0);
}

inline void FillTable(std::uint32_t seed, Table& table)
{
    Lcg lcg(seed);
    for (auto& row : table)
        for (float& entry : row)
            entry = MapDraw(lcg.Next());
}

// Weight rounded to a float, blend in double; pi is the float constant.
inline double Blend(float a, float b, float t)
{
    const double angle = double(t) * double(3.1415927f);
    const float w = float(0.5 * (1.0 - std::cos(angle)));
    return double(a) * (1.0 - double(w)) + double(b) * double(w);
}

// Offsets rounded to float; integer part by truncation toward zero (the floor above -256,
// while below it the fraction turns negative), fraction rounded, index & 255.
inline double Octave(const Table& table, float x, float y)
{
    const float shiftedX = float(double(x) + 256.0);
    const float shiftedY = float(double(y) + 256.0);
    const double wholeX = std::trunc(double(shiftedX));
    const double wholeY = std::trunc(double(shiftedY));
    const float fx = float(double(shiftedX) - wholeX);
    const float fy = float(double(shiftedY) - wholeY);
    const long column = long(wholeX) & 255;
    const long row = long(wholeY) & 255;
    const long nextColumn = (column + 1) & 255;
    const long nextRow = (row + 1) & 255;
    const float lower = float(Blend(table[row][column], table[row][nextColumn], fx));
    const float upper = float(Blend(table[nextRow][column], table[nextRow][nextColumn], fx));
    return Blend(lower, upper, fy);
}

inline double Fractal(const Table& table, float x, float y)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    float px = x, py = y;
    for (int octave = 0; octave < 12; ++octave) {
        const double term = Octave(table, px, py) * double(amplitude);
        sum = float(double(sum) + term);
        px *= 2.0f;
        py *= 2.0f;
        amplitude *= 0.5f;
    }
    return double(sum) / 1.96875;
}

// The scene's terrain height: noise scale 0.124 (as a float), offsets 100, height scale 6.
inline float SceneHeight(const Table& table, float x, float z)
{
    const float scale = 0.124f;
    const float noiseX = float(double(scale) * double(x) + 100.0);
    const float noiseZ = float(double(scale) * double(z) + 100.0);
    return float(Fractal(table, noiseX, noiseZ) * 6.0);
}

}  // namespace reference
