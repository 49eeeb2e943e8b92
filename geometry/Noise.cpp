// The program's own linear congruential generator and the lattice value noise built on it.
// Every value that is stored is a float and every step between two stores runs in double;
// the terrain's exact shape depends on where those roundings fall.
#include "geometry/Noise.h"

#include <cmath>

// Static storage: all zero until FillNoiseLattice runs.
float NoiseLattice[256][256];

namespace {

// The generator state, modulo 2^32; 1 until the first SeedRandom.
std::uint32_t RandomState = 1;

const float NoisePi = 3.1415927f;

// Splits a lattice coordinate into its truncated integer part, reduced to a table index
// (& 255), and its fraction rounded to a float. The reduction is done in floating point so
// that coordinates beyond the int range cannot overflow; a non-finite one (outside any sane
// use) is read as lattice point 0.
void SplitCoordinate(float v, int& index, float& fraction)
{
    if (!std::isfinite(v)) {
        index = 0;
        fraction = 0.0f;
        return;
    }
    const double whole = std::trunc(double(v));
    fraction = float(double(v) - whole);
    index = int(std::fmod(whole, 256.0)) & 255;
}

}  // namespace

void SeedRandom(std::uint32_t seed) { RandomState = seed; }

int NextRandom()
{
    RandomState = RandomState * 214013u + 2531011u;
    return int((RandomState >> 16) & 0x7FFFu);
}

float LatticeRandom()
{
    const int r = NextRandom();
    return float(double(r) / 32767.0 * 2.0 - 1.0);
}

// Row 0 first, in memory order: entry [row][column] is draw 256 * row + column.
void FillNoiseLattice()
{
    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 256; ++column)
            NoiseLattice[row][column] = LatticeRandom();
}

// The weight is rounded to a float before the blend; at t = 0 and t = 1 it is exactly 0 and 1.
double CosineInterpolate(float a, float b, float t)
{
    const float w = float((1.0 - std::cos(double(t) * double(NoisePi))) * 0.5);
    return (1.0 - double(w)) * double(a) + double(w) * double(b);
}

// One octave, period 256 in both directions. The coordinates are offset by 256 and rounded
// to float first, so the fraction keeps only the bits that survive that rounding.
double LatticeNoise(float x, float y)
{
    const float xs = float(double(x) + 256.0);
    const float ys = float(double(y) + 256.0);
    int c0 = 0;
    int r0 = 0;
    float fx = 0.0f;
    float fy = 0.0f;
    SplitCoordinate(xs, c0, fx);
    SplitCoordinate(ys, r0, fy);
    const int c1 = (c0 + 1) & 255;
    const int r1 = (r0 + 1) & 255;

    const float lower = float(CosineInterpolate(NoiseLattice[r0][c0], NoiseLattice[r0][c1], fx));
    const float upper = float(CosineInterpolate(NoiseLattice[r1][c0], NoiseLattice[r1][c1], fx));
    return CosineInterpolate(lower, upper, fy);
}

// Twelve octaves, each at twice the frequency and half the amplitude of the one before. The
// divisor is the amplitude total of six octaves, so results reach +-65/64 and are not clamped.
double FractalNoise(float x, float y)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    for (int octave = 0; octave < 12; ++octave) {
        sum = float(double(sum) + LatticeNoise(x, y) * double(amplitude));
        x = 2.0f * x;
        y = 2.0f * y;
        amplitude = amplitude * 0.5f;
    }
    return double(sum) / 1.96875;
}
