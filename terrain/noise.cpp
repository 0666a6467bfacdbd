#include "terrain/noise.h"

#include <cstring>
#include <random>

namespace Surface {

namespace {

int8_t NoiseArray[NOISE_SIZE][NOISE_SIZE];
bool NoiseInited = false;

constexpr int WRAP = NOISE_SIZE - 1;
// The second byte of a noise value samples the array this many rows further down.
constexpr int LOW_BYTE_ROWS = 10;

void EnsureNoise()
{
	if (!NoiseInited) SeedNoise(DEFAULT_NOISE_SEED);
}

int N(int row, int column) { return NoiseArray[row & WRAP][column & WRAP]; }

// Bilinear in one cell, weights in 1/256: at most 128 x 65536 in magnitude.
int Bilinear(int r, int c, int fx, int fz)
{
	return (256 - fz) * (N(r, c) * (256 - fx) + N(r, c + 1) * fx) + fz * (N(r + 1, c) * (256 - fx) + N(r + 1, c + 1) * fx);
}

// One byte of an octave inside a cell of 2^d tile texels, from corner values in
// 16.16 fixed point; exact integer steps, so the value depends on the offset only.
int64_t CellValue(int64_t upperLeft, int64_t upperRight, int64_t lowerLeft, int64_t lowerRight, int d, int oi, int oj)
{
	const int64_t left = upperLeft + oi * ((lowerLeft - upperLeft) >> d);
	const int64_t right = upperRight + oi * ((lowerRight - upperRight) >> d);
	return left + oj * ((right - left) >> d);
}

} // namespace

void SeedNoise(uint32_t seed)
{
	std::mt19937 generator(seed);
	for (auto& row : NoiseArray)
		for (int8_t& v : row) v = int8_t(int((generator() >> 4) & 255) - 128);
	NoiseInited = true;
}

const int8_t (&GetNoiseArray())[NOISE_SIZE][NOISE_SIZE]
{
	EnsureNoise();
	return NoiseArray;
}

uint16_t InterpNoise(int x, int z, int amplitude)
{
	EnsureNoise();
	const int c = (x & 0x3FFF) >> 8, fx = x & 255;
	const int r = (z & 0x3FFF) >> 8, fz = z & 255;
	const int high = ((amplitude * Bilinear(r, c, fx, fz)) >> 13) & 255;
	const int low = ((amplitude * Bilinear(r + LOW_BYTE_ROWS, c, fx, fz)) >> 13) & 255;
	return uint16_t(high << 8 | low);
}

uint16_t Noise(int tx, int tz)
{
	const uint32_t x = (uint32_t(tx) & 0xFFFFFF) << 8;
	const uint32_t z = (uint32_t(tz) & 0xFFFFFF) << 8;
	int sum = 0;
	for (int i = 2; i < 2 + NOISE_OCTAVES; i++) sum += InterpNoise(int(x >> i), int(z >> i), coeff[i - 2]);
	return uint16_t(sum);
}

void GenerateNoise(uint16_t noise[NOISE_SIZE][NOISE_SIZE], int tx, int tz, int L)
{
	std::memset(noise, 0, sizeof(uint16_t) * NOISE_SIZE * NOISE_SIZE);
	const int x = L >= 6 ? tx >> (L - 6) : int(uint32_t(tx) << (6 - L));
	const int z = L >= 6 ? tz >> (L - 6) : int(uint32_t(tz) << (6 - L));
	for (int i = 0; i < NOISE_OCTAVES; i++) {
		const int d = 8 - L + i;
		if (coeff[i] != 0 && d >= -1) AddNoise(noise, x, z, d, coeff[i]);
	}
}

void AddNoise(uint16_t noise[NOISE_SIZE][NOISE_SIZE], int x, int z, int d, int a)
{
	EnsureNoise();
	if (d <= 0) {
		// Cells no larger than a texel: each texel takes the cell at its own position
		// (the tile corner scaled to cells too, so neighbouring tiles agree).
		for (int r = 0; r < NOISE_SIZE; r++) {
			const int row = int(uint32_t(z + r) << -d);
			for (int c = 0; c < NOISE_SIZE; c++) {
				const int column = int(uint32_t(x + c) << -d);
				noise[r][c] = uint16_t(noise[r][c] + ((a * N(row, column)) >> 5));
			}
		}
		return;
	}
	const int mask = (1 << d) - 1;
	for (int r = 0; r < NOISE_SIZE; r++) {
		const int R = (z + r) >> d, oi = (z + r) & mask;
		for (int c = 0; c < NOISE_SIZE; c++) {
			const int C = (x + c) >> d, oj = (x + c) & mask;
			const int64_t high = CellValue(int64_t(a * N(R, C)) * 65536, int64_t(a * N(R, C + 1)) * 65536,
				int64_t(a * N(R + 1, C)) * 65536, int64_t(a * N(R + 1, C + 1)) * 65536, d, oi, oj);
			const int R2 = R + LOW_BYTE_ROWS;
			const int64_t low = CellValue(int64_t(a * N(R2, C)) * 65536, int64_t(a * N(R2, C + 1)) * 65536,
				int64_t(a * N(R2 + 1, C)) * 65536, int64_t(a * N(R2 + 1, C + 1)) * 65536, d, oi, oj);
			const int v = noise[r][c];
			const int hi = ((v >> 8) + int(high >> 21)) & 255;
			const int lo = ((v & 255) + int(low >> 21)) & 255;
			noise[r][c] = uint16_t(hi << 8 | lo);
		}
	}
}

} // namespace Surface
