/*
 * Repeatable noise computed without stored random state: each value follows from hashing a seed
 * with lattice coordinates. Gradient blends four corner gradients, and the fractal functions sum
 * it over ever finer lattices. Cellular measures distances to one scattered point per cell.
 * Lattice coordinates go through Wrap with the period before they are hashed.
 */
#include "tools/texturegen/noise.h"

#include <cmath>

namespace Noise {
namespace {

constexpr double TWO_PI = 6.283185307179586;

double Fade(double t)
{
	// The first and second derivatives are zero at 0 and 1, so no creases show along cell borders.
	return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double Lerp(double a, double b, double t)
{
	return a + (b - a) * t;
}

// 256 evenly spread unit gradients, so no trigonometry per sample.
struct GradientTable {
	double x[256], y[256];
	GradientTable()
	{
		for (int i = 0; i < 256; i++) {
			x[i] = std::cos(TWO_PI * i / 256.0);
			y[i] = std::sin(TWO_PI * i / 256.0);
		}
	}
};
// Filled during static initialisation, so Gradient must not be called from another file's static
// initialisers, which may run first.
const GradientTable GRADIENTS;

// Dot product of the lattice point's unit gradient with the offset (dx, dy).
double Corner(uint32_t seed, int ix, int iy, int periodX, int periodY, double dx, double dy)
{
	// The top 8 bits give 0 to 255, exactly the table's range.
	const uint32_t i = Hash(seed, Wrap(ix, periodX), Wrap(iy, periodY)) >> 24;
	return GRADIENTS.x[i] * dx + GRADIENTS.y[i] * dy;
}

} // namespace

uint32_t Hash(uint32_t seed, int32_t x, int32_t y)
{
	// Casting through uint32_t stops negative coordinates from sign-extending into the upper half.
	uint64_t z = (uint64_t(seed) << 32) ^ (uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull) ^
		(uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full);
	z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
	z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
	z ^= z >> 31;
	return uint32_t(z >> 32);
}

double Unit(uint32_t seed, int32_t x, int32_t y)
{
	return Hash(seed, x, y) * (1.0 / 4294967296.0);
}

double Gradient(uint32_t seed, double x, double y, int periodX, int periodY)
{
	// Floor, unlike a plain cast, keeps offsets in 0 to 1 for negative input: -0.25 lies in cell
	// -1 at 0.75.
	const double fx = std::floor(x), fy = std::floor(y);
	const int ix = int(fx), iy = int(fy);
	const double dx = x - fx, dy = y - fy;
	const double n00 = Corner(seed, ix, iy, periodX, periodY, dx, dy);
	const double n10 = Corner(seed, ix + 1, iy, periodX, periodY, dx - 1.0, dy);
	const double n01 = Corner(seed, ix, iy + 1, periodX, periodY, dx, dy - 1.0);
	const double n11 = Corner(seed, ix + 1, iy + 1, periodX, periodY, dx - 1.0, dy - 1.0);
	const double sx = Fade(dx), sy = Fade(dy);
	return Lerp(Lerp(n00, n10, sx), Lerp(n01, n11, sx), sy);
}

double Fractal(uint32_t seed, double u, double v, int baseCells, int octaves, double gain)
{
	return FractalStretched(seed, u, v, baseCells, baseCells, octaves, gain);
}

double FractalStretched(uint32_t seed, double u, double v, int cellsU, int cellsV, int octaves, double gain)
{
	double sum = 0.0, amplitude = 1.0, total = 0.0;
	for (int i = 0; i < octaves; i++) {
		// Each octave gets its own seed, so the layers do not repeat one pattern at different
		// scales. Doubling keeps the periods whole: 4 cells become 8, then 16.
		sum += amplitude * Gradient(seed + uint32_t(i) * 7919u, u * cellsU, v * cellsV, cellsU, cellsV);
		// With gain 0.5, three octaves total 1.75. At least one octave is needed, or the final
		// division is 0 / 0.
		total += amplitude;
		amplitude *= gain;
		cellsU *= 2;
		cellsV *= 2;
	}
	// A single octave spans about +-0.7; scale so the sum spans about +-1.
	return sum / (total * 0.7);
}

CellDistances Cellular(uint32_t seed, double u, double v, int cells)
{
	const double x = u * cells, y = v * cells;
	const int cx = int(std::floor(x)), cy = int(std::floor(y));
	CellDistances d{1e9, 1e9, 0};
	for (int j = -1; j <= 1; j++) {
		for (int i = -1; i <= 1; i++) {
			const int px = Wrap(cx + i, cells), py = Wrap(cy + j, cells);
			// The wrapped cell picks the random offset, but the unwrapped one places the point, so
			// distances stay right across the tile's border.
			const double fx = cx + i + Unit(seed, px, py);
			const double fy = cy + j + Unit(seed ^ 0x5bd1e995u, px, py);
			const double dist = std::hypot(fx - x, fy - y);
			if (dist < d.nearest) {
				// The old nearest moves down to second before it is overwritten.
				d.second = d.nearest;
				d.nearest = dist;
				d.nearestId = Hash(seed, px, py);
			} else if (dist < d.second) {
				d.second = dist;
			}
		}
	}
	return d;
}

} // namespace Noise
