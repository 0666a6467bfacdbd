#pragma once

#include "description.h"
#include "terrainshape.h"

#include "terrain/heightfield.h"

// The adaptive quadtree of the mountain's surface: a node exists where leaving it
// out would misplace the surface by more than the tolerance, which is tight over the
// ridden area and loosens with distance from it. When the tree would exceed the node
// budget, the tolerance is relaxed (up to the description's maximum).
namespace Mountain {

struct Rect {
	double X0 = 0, Z0 = 0, X1 = 0, Z1 = 0;
	bool Contains(double x, double z) const { return x >= X0 && x <= X1 && z >= Z0 && z <= Z1; }
	// Distance from the rectangle; 0 inside.
	double DistanceTo(double x0, double z0, double x1, double z1) const;
};

struct TerrainTree {
	Heightfield::Tree Tree;
	double Tolerance = 0; // the near tolerance it was built to
};

// Throws Error naming the description's terrain.node_budget when the budget cannot be
// met even at terrain.max_tolerance.
TerrainTree BuildTerrainTree(const TerrainShape& shape, const Description& description, const Rect& ridden);

// Nodes of the tree that the same rule would make, without heights; stops counting
// past limit.
int CountTreeNodes(const Heightfield::SubdivideDecision& decide, int limit);

} // namespace Mountain
