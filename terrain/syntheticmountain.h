#pragma once

#include "terrain/heightfield.h"
#include "terrain/terraingrid.h"

#include <cstdint>
#include <vector>

// A made-up mountain for looking at the terrain before real mountain data exists,
// and for tests and benchmarks that need a terrain of a real one's character: a
// massif with ridges, gullies and a summit plateau, forest below the tree line, rock
// where it is steep, powder up high and packed snow between. Detailed inside a
// square round the world origin, coarse outside.
namespace SyntheticMountain {

struct Options {
	int HalfSize = 4096;   // metres: the detailed square is [-HalfSize, HalfSize]^2
	int FinestLevel = 3;   // nodes down to 2^(FinestLevel + 1) m inside it
	int GridShift = 4;     // surface-type cells of 2^GridShift m
};

// Height in 1/16 m at a whole-metre world point.
uint16_t Height(int x, int z);
// Surface type (terrain/surfaceshader.h) at a world point.
uint8_t SurfaceType(int x, int z);

Heightfield::Tree BuildTree(const Options& options);
// A fine grid over the detailed square, a coarse one round it.
std::vector<TerrainModel::GridCells> BuildGrids(const Options& options);
// The heightfield section followed by the grid section, as a mountain file holds them.
std::vector<uint8_t> BuildSections(const Options& options);

} // namespace SyntheticMountain
