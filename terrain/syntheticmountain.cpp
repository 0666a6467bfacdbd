#include "terrain/syntheticmountain.h"

#include "app/binaryreader.h"
#include "terrain/terrainmesh.h"

#include <algorithm>
#include <cmath>

namespace SyntheticMountain {
namespace {

double HeightMetres(double x, double z)
{
	const double r = std::hypot(x, z);
	// A massif falling off from a 2600 m summit to an 800 m valley floor.
	const double massif = 800 + 1800 / (1 + std::pow(r / 2600, 2.2));
	// Ridges radiating from the summit, with gullies between them.
	const double angle = std::atan2(z, x);
	const double ridges = 120 * std::cos(5 * angle + r / 900) * std::min(1.0, r / 1500);
	const double bumps = 25 * std::sin(x / 173.0) * std::cos(z / 211.0) + 6 * std::sin((x + 2 * z) / 41.0);
	return std::clamp(massif + ridges + bumps, 0.0, 4000.0);
}

} // namespace

uint16_t Height(int x, int z)
{
	return static_cast<uint16_t>(std::lround(HeightMetres(x, z) * 16));
}

uint8_t SurfaceType(int x, int z)
{
	const double h = HeightMetres(x, z);
	const double slope = std::hypot(HeightMetres(x + 8, z) - HeightMetres(x - 8, z),
		HeightMetres(x, z + 8) - HeightMetres(x, z - 8)) / 16;
	if (slope > 0.75) return 5;                              // rock
	if (h < 1250 + 60 * std::sin(x / 300.0)) return 0;       // forest
	if (h > 2150) return 4;                                  // powder
	if (std::sin(x / 97.0 + z / 131.0) > 0.93) return 1;     // ice patches
	if (std::cos(x / 410.0 - z / 230.0) > 0.85) return 2;    // granular bands
	return 3;                                                // hardpack
}

Heightfield::Tree BuildTree(const Options& options)
{
	const int half = options.HalfSize;
	const int finest = options.FinestLevel;
	return Heightfield::BuildTree(&Height, [half, finest](const Heightfield::NodeBox& box) {
		const int whole = 2 << box.Level;
		const bool inside = box.OriginX + whole > -half && box.OriginX < half && box.OriginZ + whole > -half &&
			box.OriginZ < half;
		return inside ? box.Level >= finest : box.Level >= 11;
	});
}

std::vector<TerrainModel::GridCells> BuildGrids(const Options& options)
{
	const int cell = 1 << options.GridShift;
	const int cells = 2 * options.HalfSize / cell;
	const int origin = (TerrainMesh::WORLD_HALF_SIZE - options.HalfSize) / cell;
	TerrainModel::GridCells grid(cells, cells, origin, origin, options.GridShift);
	for (int z = 0; z < cells; z++) {
		for (int x = 0; x < cells; x++) {
			grid.Set(x, z, SurfaceType(-options.HalfSize + x * cell + cell / 2, -options.HalfSize + z * cell + cell / 2));
		}
	}
	return {grid};
}

std::vector<uint8_t> BuildSections(const Options& options)
{
	BinaryWriter writer;
	Heightfield::WriteHeightfield(writer, BuildTree(options));
	TerrainModel::WriteGridSection(writer, BuildGrids(options));
	return writer.Data();
}

} // namespace SyntheticMountain
