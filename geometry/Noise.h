// The program's own random generator and deterministic two-dimensional fractal value noise.
// The terrain's shape depends on every rounding step here.
#pragma once

#include <cstdint>

// 256 x 256 lattice values, [row = y][column = x]. Written once by FillNoiseLattice (the
// scene's set-up); read by LatticeNoise.
extern float NoiseLattice[256][256];

void SeedRandom(std::uint32_t seed);
int NextRandom();       // 0 .. 32767
float LatticeRandom();  // -1 .. 1
void FillNoiseLattice();
double CosineInterpolate(float a, float b, float t);
double LatticeNoise(float x, float y);
double FractalNoise(float x, float y);
