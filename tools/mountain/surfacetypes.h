#pragma once

#include "corridors.h"
#include "description.h"
#include "quadtreebuild.h"
#include "terrainshape.h"

#include "terrain/terraingrid.h"

#include <cstdint>
#include <vector>

// Surface types of the terrain grids (the row numbers of the surface shader's table)
// from slope, altitude, curvature and the runs.
namespace Mountain {

enum SurfaceType : uint8_t {
	FOREST = 0,
	ICE = 1,
	GRANULAR = 2,
	HARDPACK = 3,
	POWDER = 4,
	ROCK = 5,
	SAND = 6,
	ASPHALT = 7,
	WATER = 8,
};

class SurfaceClassifier {
public:
	SurfaceClassifier(const Description& description, const TerrainShape& shape, const CorridorIndex& runs);

	// The type of the ground around a point, judged at the scale of a cell of the
	// given size (metres).
	SurfaceType Classify(double x, double z, double cellSize) const;
	// Whether the ground there is forest: below the tree line (or in a forest area),
	// not too steep, off the runs and the base area. Trees stand only here.
	bool IsForest(double x, double z) const;

	// Slope in degrees of the land form, measured over +-spacing metres.
	double SlopeDegrees(double x, double z, double spacing, bool withDetail) const;
	// Laplacian of the land form over +-spacing metres (1/m; negative on ridges).
	double Curvature(double x, double z, double spacing) const;

private:
	bool InForestArea(double x, double z) const;
	bool InBaseArea(double x, double z) const;

	const Description& Desc;
	const TerrainShape& Shape;
	const CorridorIndex& Runs;
};

bool PointInPolygon(const std::vector<Point>& polygon, double x, double z);

// The coarse grid over the whole map, a medium one over the elevation model and a
// fine one over the ridden area, each clipped to the world square.
std::vector<TerrainModel::GridCells> BuildGrids(const Description& description, const SurfaceClassifier& classifier,
	const TerrainShape& shape, const Rect& ridden);

} // namespace Mountain
