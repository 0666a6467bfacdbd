/*
 * Decides which boxes of the terrain quadtree exist and relaxes the tolerance until their number
 * fits the node budget. BuildTerrainTree measures box errors once into an ErrorTable, then counts
 * the tree at growing tolerances and hands the decision that fitted to Heightfield::BuildTree.
 * Counting and measuring both descend from the root through ChildBox, so a box looked up later has
 * the key it was stored under. The real heights enter only through TerrainShape::HeightUnits.
 */
#include "quadtreebuild.h"

#include "parallel.h"

#include "core/error.h"
#include "terrain/terrainmesh.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Mountain {

// For ordered corners at most one difference per axis is positive, and 0 means the two spans
// overlap. A gap of 30 m in x and 40 m in z gives 50.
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
	// A box spans 2 << Level metres and is sampled every size / steps: level 0 is 2 m in steps of
	// 1, level 5 is 64 m in steps of 16, level 6 is 128 m, again in steps of 16.
	const int size = 2 << box.Level;
	const int steps = size <= 8 ? 2 : size <= 64 ? 4 : 8;
	const double step = double(size) / steps;
	const double x0 = box.OriginX, z0 = box.OriginZ;
	// Heights are read in the 1/16 m units the tree is built from, so their rounding is part of
	// the measured error.
	const double nw = shape.HeightUnits(x0, z0) / 16.0;
	const double ne = shape.HeightUnits(x0 + size, z0) / 16.0;
	const double sw = shape.HeightUnits(x0, z0 + size) / 16.0;
	const double se = shape.HeightUnits(x0 + size, z0 + size) / 16.0;
	double error = 0;
	for (int j = 0; j <= steps; j++) {
		const double v = double(j) / steps;
		for (int i = 0; i <= steps; i++) {
			// The flat surface passes through the corners, so their error is 0 by construction.
			if ((i == 0 || i == steps) && (j == 0 || j == steps)) continue;
			const double u = double(i) / steps;
			const double flat = (nw * (1 - u) + ne * u) * (1 - v) + (sw * (1 - u) + se * u) * v;
			const double h = shape.HeightUnits(std::round(x0 + i * step), std::round(z0 + j * step)) / 16.0;
			error = std::max(error, std::fabs(h - flat));
		}
	}
	return error;
}

// Adding 65536 keeps origins down to -65536 non-negative, so x and z stay within their 24 bits and
// do not spill into the neighbouring field.
uint64_t BoxKey(const Heightfield::NodeBox& box)
{
	return (uint64_t(uint32_t(box.Level)) << 48) | (uint64_t(uint32_t(box.OriginX + 65536)) << 24) |
		uint64_t(uint32_t(box.OriginZ + 65536));
}

// Quadrant 0 is high x, low z; 1 low x, low z; 2 low x, high z; 3 high x, high z. The offset is
// the child's full size, so the box must be at level 1 or above.
Heightfield::NodeBox ChildBox(const Heightfield::NodeBox& box, int quadrant)
{
	const int half = 1 << box.Level;
	return Heightfield::NodeBox{box.Level - 1, box.OriginX + (quadrant == 0 || quadrant == 3 ? 1 : 0) * half,
		box.OriginZ + (quadrant >= 2 ? 1 : 0) * half};
}

// The tolerance (metres) a box is held to: tight over the ridden area, looser with
// distance from it.
class ToleranceRule {
public:
	// Far is never below Near, so relaxing beyond FarTolerance makes the rule uniform instead of
	// stricter far away.
	ToleranceRule(const TerrainBudget& budget, const Rect& ridden, double nearTolerance)
		: Ridden(ridden), Falloff(budget.Falloff), Near(nearTolerance), Far(std::max(budget.FarTolerance, nearTolerance))
	{
	}
	double operator()(const Heightfield::NodeBox& box) const
	{
		const int size = 2 << box.Level;
		const double distance = Ridden.DistanceTo(box.OriginX, box.OriginZ, box.OriginX + size, box.OriginZ + size);
		// With Near 0.5, Far 4 and Falloff 1000, a box 250 m away is allowed 0.5 + 3.5 * 0.25 =
		// 1.375 m.
		return Near + (Far - Near) * std::clamp(distance / Falloff, 0.0, 1.0);
	}

private:
	Rect Ridden;
	double Falloff, Near, Far;
};

// The error of every box the tightest tolerance asks about, computed level by level
// on all cores; looser tolerances ask about a subset of the same boxes.
class ErrorTable {
public:
	ErrorTable(const TerrainShape& shape, const ToleranceRule& tightest) : Shape(shape)
	{
		const Heightfield::NodeBox root{TerrainMesh::ROOT_LEVEL, -TerrainMesh::WORLD_HALF_SIZE,
			-TerrainMesh::WORLD_HALF_SIZE};
		std::vector<Heightfield::NodeBox> frontier;
		for (int q = 0; q < 4; q++) frontier.push_back(ChildBox(root, q));
		while (!frontier.empty()) {
			std::vector<float> errors(frontier.size());
			// Workers write only their own slots of errors; the map is filled afterwards on one
			// thread, as unordered_map does not allow concurrent insertion.
			ParallelFor(frontier.size(), [&](size_t begin, size_t end) {
				for (size_t i = begin; i < end; i++) errors[i] = float(BoxError(Shape, frontier[i]));
			});
			std::vector<Heightfield::NodeBox> next;
			for (size_t i = 0; i < frontier.size(); i++) {
				Errors.emplace(BoxKey(frontier[i]), errors[i]);
				if (frontier[i].Level > 0 && errors[i] > tightest(frontier[i])) {
					for (int q = 0; q < 4; q++) next.push_back(ChildBox(frontier[i], q));
				}
			}
			frontier.swap(next);
		}
	}

	double Error(const Heightfield::NodeBox& box) const
	{
		const auto found = Errors.find(BoxKey(box));
		// A box the descent never reached is measured on the spot and not stored, which keeps the
		// lookup free of writes.
		return found != Errors.end() ? found->second : BoxError(Shape, box);
	}

private:
	const TerrainShape& Shape;
	std::unordered_map<uint64_t, float> Errors;
};

// The table is held by reference and must outlive the decision; the rule is copied, so a temporary
// will do.
Heightfield::SubdivideDecision MakeDecision(const ErrorTable& errors, const ToleranceRule& tolerance)
{
	return [&errors, tolerance](const Heightfield::NodeBox& box) { return errors.Error(box) > tolerance(box); };
}

// A rejected child hides everything below it. The shared count ends every loop of the recursion
// once it passes limit, so a result of limit + 1 only means "too many".
int CountBelow(const Heightfield::SubdivideDecision& decide, const Heightfield::NodeBox& box, int* count, int limit)
{
	if (box.Level == 0) return *count;
	for (int quadrant = 0; quadrant < 4 && *count <= limit; quadrant++) {
		const Heightfield::NodeBox child = ChildBox(box, quadrant);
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
	// The tolerance only grows from here, so the table built for the first value covers the later,
	// looser ones.
	const ErrorTable errors(shape, ToleranceRule(budget, ridden, tolerance));
	int nodes = CountTreeNodes(MakeDecision(errors, ToleranceRule(budget, ridden, tolerance)), budget.NodeBudget);
	while (nodes > budget.NodeBudget) {
		if (tolerance >= budget.MaxTolerance) {
			throw Error::Format("%.100s: terrain.node_budget: %d nodes cannot hold the terrain even at the "
								"max_tolerance of %.2f m",
				description.File.c_str(), budget.NodeBudget, budget.MaxTolerance);
		}
		// From 0.5 the tries are 0.55, 0.605 and so on; the cap makes sure that MaxTolerance
		// itself is tried before the error is thrown.
		tolerance = std::min(tolerance * 1.1, budget.MaxTolerance);
		nodes = CountTreeNodes(MakeDecision(errors, ToleranceRule(budget, ridden, tolerance)), budget.NodeBudget);
	}
	TerrainTree result;
	result.Tolerance = tolerance;
	result.Tree = Heightfield::BuildTree([&shape](int x, int z) { return shape.HeightUnits(x, z); },
		MakeDecision(errors, ToleranceRule(budget, ridden, tolerance)));
	return result;
}

} // namespace Mountain
