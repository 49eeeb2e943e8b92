// What both texture generators share: the command line, the seeded random numbers, the
// colours of a strand, the rounding of a colour channel to a byte, and the TGA file written
// through DevIL with every byte defined.
#pragma once

#include <cstdint>
#include <vector>

namespace texgen {

// A 64-bit linear congruential generator; the high half of the state is the output, which
// is the well-mixed part. The same seed gives the same texture on every machine.
struct Generator {
    std::uint64_t state;

    std::uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(state >> 32);
    }
    // Uniform in [0, 1).
    float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }
};

// True when the command line names the output file; otherwise prints the usage line on
// stderr (the generator then exits with 2).
bool HasOutputArgument(int argc, char** argv);

// A strand's root and tip colours: its hue, from yellowish to bluish green, and its
// brightness, drawn in that order from random.
void StrandColours(Generator& random, float root[3], float tip[3]);

// A hair's root and tip colours: brown of varying warmth and brightness from the root, lighter
// and warmer to a cream tip; one in six (*guard) a guard hair that darkens again towards its
// tip. Drawn from random in that order.
void FurColours(Generator& random, float root[3], float tip[3], bool* guard);

// A channel in [0, 1] (clamped) to the nearest byte.
std::uint8_t ToByte(float v);

// Encodes width x height RGBA bytes, bottom row first, as a TGA file at path. On failure
// says why on stderr, prefixed with program, and returns 1; returns 0 when the file is
// written.
int WriteTga(const char* program, const char* path, int width, int height,
             const std::vector<std::uint8_t>& pixels);

}  // namespace texgen
