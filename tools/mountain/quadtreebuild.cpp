#include "quadtreebuild.h"

#include "app/error.h"
#include "terrain/terrainmesh.h"

#include <algorithm>
#include <cmath>

namespace Mountain {

double Rect::DistanceTo(double x0, double z0, double x1, double z1) const
{
	const double dx = std::max({X0 - x1, x0 - X1, 0.0});
	const double dz = std::max({Z0 - z1, z0 - Z1, 0.0});
	return std::hypot(dx, dz);
}

namespace {

// The largest deviation (metres) of the true surface from the bilinear surface of
// the box's corners, on a grid of samples that grows with the box.
double BoxError(const TerrainShape& shape, const Heightfield::NodeBox& box)
{
	const int size = 2 << box.Level;
	const int steps = size <= 8 ? 2 : size <= 64 ? 4 : 8;
	const double step = double(size) / steps;
	const double x0 = box.OriginX, z0 = box.OriginZ;
	const double nw = shape.HeightUnits(x0, z0) / 16.0;
	const double ne = shape.HeightUnits(x0 + size, z0) / 16.0;
	const double sw = shape.HeightUnits(x0, z0 + size) / 16.0;
	const double se = shape.HeightUnits(x0 + size, z0 + size) / 16.0;
	double error = 0;
	for (int j = 0; j <= steps; j++) {
		const double v = double(j) / steps;
		for (int i = 0; i <= steps; i++) {
			if ((i == 0 || i == steps) && (j == 0 || j == steps)) continue;
			const double u = double(i) / steps;
			const double flat = (nw * (1 - u) + ne * u) * (1 - v) + (sw * (1 - u) + se * u) * v;
			const double h = shape.HeightUnits(std::round(x0 + i * step), std::round(z0 + j * step)) / 16.0;
			error = std::max(error, std::fabs(h - flat));
		}
	}
	return error;
}

Heightfield::SubdivideDecision MakeDecision(const TerrainShape& shape, const TerrainBudget& budget,
	const Rect& ridden, double nearTolerance)
{
	const double farTolerance = std::max(budget.FarTolerance, nearTolerance);
	return [&shape, &ridden, budget, nearTolerance, farTolerance](const Heightfield::NodeBox& box) {
		const int size = 2 << box.Level;
		const double distance = ridden.DistanceTo(box.OriginX, box.OriginZ, box.OriginX + size, box.OriginZ + size);
		const double t = std::clamp(distance / budget.Falloff, 0.0, 1.0);
		const double tolerance = nearTolerance + (farTolerance - nearTolerance) * t;
		return BoxError(shape, box) > tolerance;
	};
}

int CountBelow(const Heightfield::SubdivideDecision& decide, const Heightfield::NodeBox& box, int* count, int limit)
{
	if (box.Level == 0) return *count;
	const int half = 1 << box.Level;
	for (int quadrant = 0; quadrant < 4 && *count <= limit; quadrant++) {
		const Heightfield::NodeBox child{box.Level - 1,
			box.OriginX + (quadrant == 0 || quadrant == 3 ? 1 : 0) * half,
			box.OriginZ + (quadrant >= 2 ? 1 : 0) * half};
		if (!decide(child)) continue;
		++*count;
		CountBelow(decide, child, count, limit);
	}
	return *count;
}

} // namespace

int CountTreeNodes(const Heightfield::SubdivideDecision& decide, int limit)
{
	int count = 1;
	const Heightfield::NodeBox root{TerrainMesh::ROOT_LEVEL, -TerrainMesh::WORLD_HALF_SIZE, -TerrainMesh::WORLD_HALF_SIZE};
	return CountBelow(decide, root, &count, limit);
}

TerrainTree BuildTerrainTree(const TerrainShape& shape, const Description& description, const Rect& ridden)
{
	const TerrainBudget& budget = description.Terrain;
	double tolerance = budget.Tolerance;
	int nodes = CountTreeNodes(MakeDecision(shape, budget, ridden, tolerance), budget.NodeBudget);
	while (nodes > budget.NodeBudget) {
		if (tolerance >= budget.MaxTolerance) {
			throw Error::Format("%.100s: terrain.node_budget: %d nodes cannot hold the terrain even at the "
								"max_tolerance of %.2f m",
				description.File.c_str(), budget.NodeBudget, budget.MaxTolerance);
		}
		tolerance = std::min(tolerance * 1.25, budget.MaxTolerance);
		nodes = CountTreeNodes(MakeDecision(shape, budget, ridden, tolerance), budget.NodeBudget);
	}
	TerrainTree result;
	result.Tolerance = tolerance;
	result.Tree = Heightfield::BuildTree(
		[&shape](int x, int z) { return shape.HeightUnits(x, z); }, MakeDecision(shape, budget, ridden, tolerance));
	return result;
}

} // namespace Mountain
