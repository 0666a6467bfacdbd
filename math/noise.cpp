#include "math/noise.h"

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

// Fixed-point edge values of one octave along a texel row: E[k] is the value at the
// left edge of noise column firstColumn + k, interpolated down to row offset oi of
// the cell. A texel at offset oj in cell k is E[k] + oj x ((E[k + 1] - E[k]) >> d):
// exact integer steps, so the value depends on the texel's position only. With
// |a N| <= 18 x 128 every sum stays below 2^31.
void EdgeValues(int* E, int count, int R, int firstColumn, int a, int d, int oi)
{
	for (int k = 0; k < count; k++) {
		const int upper = a * N(R, firstColumn + k) * 65536;
		const int lower = a * N(R + 1, firstColumn + k) * 65536;
		E[k] = upper + oi * ((lower - upper) >> d);
	}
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
	const int firstColumn = x >> d;
	const int count = ((x + NOISE_SIZE - 1) >> d) - firstColumn + 2;
	int high[NOISE_SIZE + 2], low[NOISE_SIZE + 2];
	int cellOf[NOISE_SIZE], offsetOf[NOISE_SIZE];
	for (int c = 0; c < NOISE_SIZE; c++) {
		cellOf[c] = ((x + c) >> d) - firstColumn;
		offsetOf[c] = (x + c) & mask;
	}
	for (int r = 0; r < NOISE_SIZE; r++) {
		const int R = (z + r) >> d, oi = (z + r) & mask;
		EdgeValues(high, count, R, firstColumn, a, d, oi);
		EdgeValues(low, count, R + LOW_BYTE_ROWS, firstColumn, a, d, oi);
		for (int c = 0; c < NOISE_SIZE; c++) {
			const int k = cellOf[c], oj = offsetOf[c];
			const int hi = high[k] + oj * ((high[k + 1] - high[k]) >> d);
			const int lo = low[k] + oj * ((low[k + 1] - low[k]) >> d);
			const int v = noise[r][c];
			noise[r][c] = uint16_t((((v >> 8) + (hi >> 21)) & 255) << 8 | (((v & 255) + (lo >> 21)) & 255));
		}
	}
}

} // namespace Surface
