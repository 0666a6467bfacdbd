#pragma once

#include <cstddef>
#include <cstdint>

// The surface noise: a 64 x 64 array of signed bytes from a generator of its own
// with a fixed seed, summed over octaves. It picks between the two images of a
// surface type per texel and dithers type boundaries, so it must be the same on
// every run: the surface type under the rider depends on it.
//
// A noise value is 16 bits read as two bytes, each from a sampling of the array,
// the second ten rows below the first.
namespace Surface {

constexpr int NOISE_SIZE = 64;
constexpr uint32_t DEFAULT_NOISE_SEED = 0x5EED1E55u;
constexpr int NOISE_OCTAVES = 6;
// Amplitudes of the octaves with cells of 4, 8, ... 128 texel units.
inline constexpr int coeff[NOISE_OCTAVES] = {10, 15, 15, 17, 18, 15};

// Fills the array from seed (bits 4-11 of each draw, minus 128). Runs by itself,
// with DEFAULT_NOISE_SEED, at the first use of any noise operation.
void SeedNoise(uint32_t seed);
// The array, filled on first use.
const int8_t (&GetNoiseArray())[NOISE_SIZE][NOISE_SIZE];

// The noise at a surface texel position (terrain/terraingridlayout.h): the sum of
// the octaves of InterpNoise; a carry from the low byte reaches the high byte.
uint16_t Noise(int tx, int tz);
// One octave: x and z in 8.8 fixed point of the octave's cells (indices wrap at 64).
uint16_t InterpNoise(int x, int z, int amplitude);

// The noise map of a texture tile spanning 2^L texel units with texels 2^(L - 6)
// apart, on a scale of about amplitude x noise / 32 per byte. Every texel's value
// depends on its position only, so tiles that share an edge share its noise.
void GenerateNoise(uint16_t noise[NOISE_SIZE][NOISE_SIZE], int tx, int tz, int L);
// Adds one octave with cells of 2^d tile texels to the map of the tile whose corner
// is (x, z) in tile texels; d >= -1, amplitude below 128.
void AddNoise(uint16_t noise[NOISE_SIZE][NOISE_SIZE], int x, int z, int d, int amplitude);

} // namespace Surface
