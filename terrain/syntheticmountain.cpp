/*
 * Computes a made-up mountain from closed formulas and packs it as terrain data. HeightMetres is
 * the one source of shape: Height rounds it for the heightfield, SurfaceType reads altitude and
 * slope from it for the grids. Nothing is random or stored, so a point gives the same result on
 * every call.
 */
#include "terrain/syntheticmountain.h"

#include "core/binaryreader.h"
#include "terrain/terrainmesh.h"

#include <algorithm>
#include <cmath>

namespace SyntheticMountain {
namespace {

double HeightMetres(double x, double z)
{
	const double r = std::hypot(x, z);
	// A massif falling off from a 2400 m summit to a 900 m valley floor.
	const double massif = 900 + 1500 / (1 + std::pow(r / 3200, 2.2));
	// Ridges radiating from the summit, with gullies between them.
	const double angle = std::atan2(z, x);
	// The whole factor 5 keeps the cosine continuous where atan2 jumps from pi to -pi. The ramp up
	// to 1500 m fades the ridges out at the summit, where the angle has no meaning, so Height(0,
	// 0) is 2400 x 16 = 38400.
	const double ridges = 90 * std::cos(5 * angle + r / 900) * std::min(1.0, r / 1500);
	const double bumps = 25 * std::sin(x / 173.0) * std::cos(z / 211.0) + 6 * std::sin((x + 2 * z) / 41.0);
	// The 4000 m ceiling keeps Height within 16 bits: 4000 x 16 = 64000.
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
	// Central differences over 16 m of unrounded heights, so the result is rise per metre. The
	// tests below run in order: steep ground is rock at any altitude.
	const double slope = std::hypot(HeightMetres(x + 8, z) - HeightMetres(x - 8, z),
		HeightMetres(x, z + 8) - HeightMetres(x, z - 8)) / 16;
	if (slope > 0.85) return 5;                              // rock
	if (h < 1300 + 60 * std::sin(x / 300.0)) return 0;       // forest
	if (h > 2050) return 4;                                  // powder
	if (std::sin(x / 97.0 + z / 131.0) > 0.93) return 1;     // ice patches
	if (std::cos(x / 410.0 - z / 230.0) > 0.85) return 2;    // granular bands
	return 3;                                                // hardpack
}

Heightfield::Tree BuildTree(const Options& options)
{
	const int half = options.HalfSize;
	const int finest = options.FinestLevel;
	return Heightfield::BuildTree(&Height, [half, finest](const Heightfield::NodeBox& box) {
		// Box side in metres: level 3 gives 16, level 11 gives 4096. The strict comparisons leave
		// out boxes that only touch the square's edge.
		const int whole = 2 << box.Level;
		const bool inside = box.OriginX + whole > -half && box.OriginX < half && box.OriginZ + whole > -half &&
			box.OriginZ < half;
		return inside ? box.Level >= finest : box.Level >= 11;
	});
}

std::vector<TerrainModel::GridCells> BuildGrids(const Options& options)
{
	// A fine grid over the detailed square and a coarse one over the valleys round it.
	const struct {
		int Half, Shift;
	} layers[] = {{options.HalfSize, options.GridShift}, {std::min(4 * options.HalfSize, TerrainMesh::WORLD_HALF_SIZE), 6}};
	std::vector<TerrainModel::GridCells> grids;
	for (const auto& layer : layers) {
		const int cell = 1 << layer.Shift;
		const int cells = std::max(1, 2 * layer.Half / cell);
		const int origin = (TerrainMesh::WORLD_HALF_SIZE - layer.Half) / cell;
		TerrainModel::GridCells grid(cells, cells, origin, origin, layer.Shift);
		for (int z = 0; z < cells; z++) {
			// Each cell takes the type at its centre: with 16 m cells and a half size of 4096 the
			// first is sampled at -4088.
			for (int x = 0; x < cells; x++)
				grid.Set(x, z, SurfaceType(-layer.Half + x * cell + cell / 2, -layer.Half + z * cell + cell / 2));
		}
		grids.push_back(std::move(grid));
	}
	return grids;
}

std::vector<uint8_t> BuildSections(const Options& options)
{
	BinaryWriter writer;
	Heightfield::WriteHeightfield(writer, BuildTree(options));
	TerrainModel::WriteGridSection(writer, BuildGrids(options));
	return writer.Data();
}

} // namespace SyntheticMountain
