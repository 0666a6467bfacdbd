#pragma once

#include "objects/model.h"

#include <vector>

class GStamp;

// A tree placed on its own (object type 1): any tree that is not a stamp, or stands
// outside the clump grid.
class Tree : public MObject {
public:
	static constexpr int TYPE_ID = 1;

	const vec3& GetLocation() const override { return Location; }
	void SetLocation(const vec3& location) override { Location = location; }
	void Update(const UpdateState&) override {}

	// The tree record after the type id: the location record and nothing else. The
	// loader reads it with LocationRecord::Read.
	static void WriteRecord(BinaryWriter& writer, const LocationRecord& location);

	vec3 Location;
};

// A clump's stand-ins for Visual and Solid: they carry the radii that placement,
// range culling and contact pruning read, and draw and collide with nothing.
class ClumpVisualThunk : public GModel {};
class ClumpSolidThunk : public SModel {
public:
	bool CheckForContact(Collide::ContactInfo*, const Collide::SegmentInfo&, const Collide::CylinderInfo&) override
	{
		return false;
	}
};

// The stamp trees of one grid cell that share a stamp and a solid: one quadtree
// object, drawn as one batch of billboards and tested tree by tree.
class TreeClump : public MObject {
public:
	// Location starts at the centre of the cell, at height 0.
	TreeClump(const vec3& cellCentre, GStamp* stamp, SModel* treeSolid);

	const vec3& GetLocation() const override { return Location; }
	void SetLocation(const vec3& location) override { Location = location; }
	void Update(const UpdateState&) override {}
	void Render(ViewState& state, int clipFlags) override;
	// The nearest contact with any tree's solid, tested unrotated at its base point.
	bool CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
		const Collide::CylinderInfo& mover) override;

	// position: the tree's base point, where its stamp and solid have their origin.
	void AddTree(const vec3& position);
	// Location and HalfSize from the billboards' box; Visual and Solid get the radii.
	void ComputeBounds();

	int GetTreeCount() const { return static_cast<int>(Positions.size()); }
	const std::vector<vec3>& GetPositions() const { return Positions; }

	vec3 Location;
	vec3 HalfSize;
	GStamp* const Stamp;     // not owned
	SModel* const TreeSolid; // not owned; null for none
	const float TreeWidth;
	const float TreeHeight;

private:
	std::vector<vec3> Positions;
	// Where the tree solids' bounding spheres reach: one box test skips the clump.
	vec3 SolidMin;
	vec3 SolidMax;
	ClumpVisualThunk VisualThunk;
	ClumpSolidThunk SolidThunk;
};

// Collects the stamp trees of a 6000 x 6000 square around the world centre into a
// grid of 50-unit cells while a mountain loads; after the load each cell's trees with
// the same stamp and solid become one TreeClump.
struct InitTreeClump {
	static constexpr float X_ORIGIN = -3000.0f; // world x and z of the grid's low corner
	static constexpr float Z_ORIGIN = -3000.0f;
	static constexpr int GRID_CELLS = 120;
	static constexpr float CELL_SIZE = 50.0f;

	// Registers the tree loader (game-loop init).
	static void Init();
	// Empties the grid (before each mountain's data file is read).
	static void DataInit();
	static void TreeLoader(BinaryReader& reader);
	// Computes every clump's bounds and hands it to the registry (after the load).
	static void PostLoad();
	// Empties the grid (when the mountain is cleared, before Model::Clear). Clumps
	// already handed to the registry are the registry's to destroy; clumps of a load
	// that failed before PostLoad are destroyed here.
	static void DataClear();

	// The clumps of a cell, oldest first; empty outside the grid.
	static const std::vector<TreeClump*>& GetCell(int iz, int ix);
};
