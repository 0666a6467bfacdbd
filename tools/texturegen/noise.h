#pragma once

#include <cstdint>

// Seeded, stateless noise for the texture generator. Every function is periodic over
// the unit square at the periods given, so images made from it tile without seams,
// and every value depends only on the seed and the position: no clock, no global state.
namespace Noise {

// A 32-bit hash of a seed and two lattice coordinates (splitmix64 finaliser).
uint32_t Hash(uint32_t seed, int32_t x, int32_t y);
// The hash as a value in [0, 1).
double Unit(uint32_t seed, int32_t x, int32_t y);

// Gradient noise at (x, y) in lattice units, periodic with periodX cells along x and
// periodY along y; about -0.7 ... 0.7.
double Gradient(uint32_t seed, double x, double y, int periodX, int periodY);

// Fractal sum of gradient noise over the unit square (u, v in [0, 1)): the first
// octave has baseCells cells across, each further one twice as many and gain times
// the amplitude. Normalised to about -1 ... 1.
double Fractal(uint32_t seed, double u, double v, int baseCells, int octaves, double gain = 0.5);
// The same with a different number of cells along u and v: streaks along u when
// cellsU is smaller than cellsV.
double FractalStretched(uint32_t seed, double u, double v, int cellsU, int cellsV, int octaves, double gain = 0.5);

// Distances to the nearest and second-nearest feature point of a periodic cellular
// pattern with cells x cells jittered points over the unit square, in cell units.
struct CellDistances {
	double nearest;
	double second;
	uint32_t nearestId; // hash of the nearest point's cell: a stable per-cell value
};
CellDistances Cellular(uint32_t seed, double u, double v, int cells);

// Wraps a lattice index into 0 ... period - 1.
inline int Wrap(int i, int period)
{
	const int m = i % period;
	return m < 0 ? m + period : m;
}

} // namespace Noise
