#include "math/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace Surface;

namespace {

constexpr int S = NOISE_SIZE;

int Cell(int r, int c) { return GetNoiseArray()[r & 63][c & 63]; }

std::vector<uint16_t> PointNoise()
{
	std::vector<uint16_t> values;
	for (int i = 0; i < 200; i++) values.push_back(Noise(i * 977 - 5000, i * 1319 + 77));
	return values;
}

struct Map {
	uint16_t v[S][S];
};

} // namespace

TEST(SurfaceNoise, TheSameSeedGivesTheSameNoiseOnEveryRun)
{
	SeedNoise(DEFAULT_NOISE_SEED);
	const std::vector<uint16_t> first = PointNoise();
	SeedNoise(12345);
	EXPECT_NE(PointNoise(), first);
	SeedNoise(DEFAULT_NOISE_SEED);
	EXPECT_EQ(PointNoise(), first);
	// The generator is the standard's Mersenne twister, so the values are the same
	// on every platform; these pin them, since recordings depend on the surface types.
	EXPECT_EQ(Cell(0, 0), int((std::mt19937(DEFAULT_NOISE_SEED)() >> 4) & 255) - 128);
	int lowest = 0, highest = 0;
	for (int r = 0; r < S; r++)
		for (int c = 0; c < S; c++) {
			lowest = std::min(lowest, Cell(r, c));
			highest = std::max(highest, Cell(r, c));
		}
	EXPECT_EQ(lowest, -128);
	EXPECT_EQ(highest, 127);
}

TEST(SurfaceNoise, AnOctaveInterpolatesTheArrayAndWrapsAt64)
{
	SeedNoise(DEFAULT_NOISE_SEED);
	struct Case {
		int r, c, fx, fz, amplitude;
	};
	const Case cases[] = {{0, 0, 0, 0, 10}, {5, 7, 0, 0, 18}, {63, 63, 0, 0, 15}, {63, 63, 128, 0, 17},
		{12, 63, 0, 128, 10}, {30, 40, 64, 192, 15}};
	for (const Case& k : cases) {
		auto bilinear = [&](int r) {
			return (256 - k.fz) * (Cell(r, k.c) * (256 - k.fx) + Cell(r, k.c + 1) * k.fx) +
				k.fz * (Cell(r + 1, k.c) * (256 - k.fx) + Cell(r + 1, k.c + 1) * k.fx);
		};
		const int high = ((k.amplitude * bilinear(k.r)) >> 13) & 255;
		const int low = ((k.amplitude * bilinear(k.r + 10)) >> 13) & 255;
		// Cell indices beyond 63 in the fixed-point input wrap too.
		for (int wrap : {0, 64, 128}) {
			const int x = ((k.c + wrap) << 8) | k.fx, z = ((k.r + wrap) << 8) | k.fz;
			EXPECT_EQ(InterpNoise(x, z, k.amplitude), high << 8 | low) << k.r << "," << k.c;
		}
	}
	// At a cell corner a byte is 8 x amplitude x the array value, wrapped.
	EXPECT_EQ(InterpNoise(3 << 8, 4 << 8, 10) >> 8, (80 * Cell(4, 3)) & 255);
}

TEST(SurfaceNoise, TileOctavesInterpolateFromTheCellCorners)
{
	SeedNoise(DEFAULT_NOISE_SEED);
	Map m;
	std::memset(m.v, 0, sizeof m.v);
	// Cells of 4 texels: at a corner the high byte is a x N / 32, between two corners
	// along x it is the mean of theirs (in 16.16 before the shift).
	AddNoise(m.v, 8, 12, 2, 16);
	for (int R = 0; R < 4; R++) {
		for (int C = 0; C < 4; C++) {
			const int corner = m.v[4 * R + 0][4 * C + 0];
			EXPECT_EQ(corner >> 8, ((16 * Cell(3 + R, 2 + C)) >> 5) & 255);
			EXPECT_EQ(corner & 255, ((16 * Cell(13 + R, 2 + C)) >> 5) & 255);
			const int64_t left = int64_t(16 * Cell(3 + R, 2 + C)) * 65536;
			const int64_t right = int64_t(16 * Cell(3 + R, 3 + C)) * 65536;
			const int half = int((left + 2 * ((right - left) >> 2)) >> 21);
			EXPECT_EQ(m.v[4 * R][4 * C + 2] >> 8, half & 255);
		}
	}
}

TEST(SurfaceNoise, OctavesFinerThanHalfATexelAreSkipped)
{
	SeedNoise(DEFAULT_NOISE_SEED);
	Map m;
	// L = 15: every octave's cells are a quarter of a texel or less.
	GenerateNoise(m.v, 4096, 8192, 15);
	for (int r = 0; r < S; r++)
		for (int c = 0; c < S; c++) ASSERT_EQ(m.v[r][c], 0);
	// L = 14: only the coarsest octave, cells of half a texel, one cell per texel.
	const int tx = 3 * 256, tz = 5 * 256; // tile corner (3, 5) in tile texels
	GenerateNoise(m.v, tx, tz, 14);
	for (int r = 0; r < S; r++)
		for (int c = 0; c < S; c++)
			ASSERT_EQ(m.v[r][c], uint16_t((15 * Cell((5 + r) * 2, (3 + c) * 2)) >> 5)) << r << "," << c;
}

TEST(SurfaceNoise, TilesThatShareAnEdgeShareItsNoise)
{
	SeedNoise(DEFAULT_NOISE_SEED);
	Map a, east, south;
	for (int level = 4; level <= 13; level++) {
		const int size = 1 << level, L = level + 2;
		for (int x : {0, 7 * size, 300 * size}) {
			const int z = 5 * size;
			auto texel = [](int metres) { return (metres * 63) >> 4; };
			GenerateNoise(a.v, texel(x), texel(z), L);
			GenerateNoise(east.v, texel(x + size), texel(z), L);
			GenerateNoise(south.v, texel(x), texel(z + size), L);
			for (int i = 0; i < S; i++) {
				ASSERT_EQ(a.v[i][S - 1], east.v[i][0]) << "level " << level << " row " << i;
				ASSERT_EQ(a.v[S - 1][i], south.v[0][i]) << "level " << level << " column " << i;
			}
		}
	}
}
