/*
 * Turns the tree records of a mountain's data file into static objects, merging stamp trees that
 * stand in one grid cell and share a stamp and a solid. TreeLoader either registers a lone Tree at
 * once or adds its position to a clump in the shared ClumpGrid. PostLoad computes the clumps'
 * bounds and hands them to the registry, after which ClumpsPlaced tells EmptyGrid to leave them
 * undeleted. The grid has to be emptied between loads, or clumps of the earlier mountain would be
 * found again.
 */
#include "objects/tree.h"

#include "core/binaryreader.h"
#include "math/clip.h"
#include "math/view.h"
#include "objects/gstamp.h"

#include <algorithm>
#include <memory>

namespace {

// Has to change together with CELL_SIZE.
constexpr float CELLS_PER_UNIT = 0.02f; // 1 / CELL_SIZE
constexpr int CELLS = InitTreeClump::GRID_CELLS;
// Boxes start inverted, low corner at +FAR_BOUND and high corner at -FAR_BOUND, so the first point
// replaces both. Coordinates must stay inside this range.
constexpr float FAR_BOUND = 1000000.0f;

// The clumps of each cell, [z cell][x cell]. Until PostLoad hands them to the
// registry the grid owns them.
std::vector<TreeClump*> ClumpGrid[CELLS][CELLS];
bool ClumpsPlaced = false;

vec3 Min(const vec3& a, const vec3& b)
{
	return vec3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

vec3 Max(const vec3& a, const vec3& b)
{
	return vec3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// Truncated toward zero like the cell index itself, so x cell 0 starts 50 units
// below the grid's corner; false outside the grid (and for NaN).
bool CellIndex(float offset, int* index)
{
	// Offset 125 gives 2.5 and so cell 2; offset -30 gives -0.6, which truncates to cell 0.
	const float cell = offset * CELLS_PER_UNIT;
	if (!(cell > -1.0f && cell < float(CELLS))) return false;
	*index = static_cast<int>(cell);
	return true;
}

void EmptyGrid()
{
	for (auto& row : ClumpGrid) {
		for (std::vector<TreeClump*>& cell : row) {
			if (!ClumpsPlaced) {
				for (TreeClump* clump : cell) delete clump;
			}
			cell.clear();
		}
	}
	ClumpsPlaced = false;
}

TreeClump* FindOrMakeClump(int iz, int ix, GStamp* stamp, SModel* solid)
{
	std::vector<TreeClump*>& cell = ClumpGrid[iz][ix];
	for (TreeClump* clump : cell) {
		if (clump->Stamp == stamp && clump->TreeSolid == solid) return clump;
	}
	const vec3 centre((ix + 0.5f) * InitTreeClump::CELL_SIZE + InitTreeClump::X_ORIGIN, 0,
		(iz + 0.5f) * InitTreeClump::CELL_SIZE + InitTreeClump::Z_ORIGIN);
	// The unique_ptr keeps the clump until push_back has succeeded, so an exception there does not
	// leak it.
	auto clump = std::make_unique<TreeClump>(centre, stamp, solid);
	cell.push_back(clump.get());
	return clump.release();
}

} // namespace

void Tree::WriteRecord(BinaryWriter& writer, const LocationRecord& location)
{
	location.Write(writer);
}

TreeClump::TreeClump(const vec3& cellCentre, GStamp* stamp, SModel* treeSolid)
	: Location(cellCentre), Stamp(stamp), TreeSolid(treeSolid), TreeWidth(stamp->GetWidth()),
	  TreeHeight(stamp->GetHeight()), SolidMin(FAR_BOUND, FAR_BOUND, FAR_BOUND),
	  SolidMax(-FAR_BOUND, -FAR_BOUND, -FAR_BOUND)
{
}

void TreeClump::AddTree(const vec3& position)
{
	Positions.push_back(position);
	if (TreeSolid) {
		const vec3 reach(TreeSolid->Radius, TreeSolid->Radius, TreeSolid->Radius);
		SolidMin = Min(SolidMin, position - reach);
		SolidMax = Max(SolidMax, position + reach);
	}
}

// The box spans half a width around each base point and the full height above it. One tree at the
// origin, 10 wide and 20 high, gives Location (0, 10, 0), HalfSize (5, 10, 5) and a visual radius
// of about 12.2.
void TreeClump::ComputeBounds()
{
	float visualRadius = 0, solidRadius = 0;
	if (Positions.empty()) {
		HalfSize = ZeroVector;
	} else {
		const vec3 low(TreeWidth * 0.5f, 0, TreeWidth * 0.5f);
		const vec3 high(TreeWidth * 0.5f, TreeHeight, TreeWidth * 0.5f);
		vec3 min(FAR_BOUND, FAR_BOUND, FAR_BOUND), max(-FAR_BOUND, -FAR_BOUND, -FAR_BOUND);
		for (const vec3& p : Positions) {
			min = Min(min, p - low);
			max = Max(max, p + high);
		}
		Location = (min + max) * 0.5f;
		HalfSize = (max - min) * 0.5f;
		visualRadius = HalfSize.magnitude();
		if (TreeSolid) {
			// Measured from the new Location, so this loop has to follow the one that moves it.
			for (const vec3& p : Positions) {
				solidRadius = std::max(solidRadius, (p - Location).magnitude() + TreeSolid->Radius);
			}
		}
	}
	VisualThunk.Radius = visualRadius;
	Visual = &VisualThunk;
	SolidThunk.Radius = solidRadius;
	Solid = TreeSolid ? &SolidThunk : nullptr;
}

void TreeClump::Render(ViewState& state, int clipFlags)
{
	if (Positions.empty()) return;
	if (clipFlags != Clip::ALL_INSIDE &&
		Clip::ComputeBoxVisibility(Location - HalfSize, Location + HalfSize, state, clipFlags) == Clip::OUTSIDE) {
		return;
	}
	// Within one view every billboard faces the same way.
	const StampQuad quad = Stamp::MakeQuad(Stamp::Facing(state.ViewMatrix), TreeWidth, TreeHeight);
	Stamp::Sink& sink = Stamp::GetSink();
	sink.Begin(Stamp->GetTexture(), quad);
	for (const vec3& p : Positions) sink.Draw(p);
	sink.End();
	Model::AddToTriangleCount(2 * GetTreeCount());
}

bool TreeClump::CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
	const Collide::CylinderInfo& mover)
{
	if (!TreeSolid || Positions.empty()) return false;
	// Growing the box by the mover's size lets the mover be tested as a bare segment.
	const vec3 grow(mover.Radius, mover.Height * 0.5f, mover.Radius);
	Collide::ContactInfo scratch;
	if (!Collide::CheckForBoxContact(&scratch, segment, {SolidMin - grow, SolidMax + grow})) return false;

	// Each hit cuts the segment, so only a nearer tree can replace the recorded one.
	Collide::SegmentInfo local = segment;
	bool hit = false;
	for (const vec3& p : Positions) {
		// The solid is tested in its own frame, with the tree's base point as origin; a hit is
		// moved back by the same p.
		local.Start = segment.Start - p;
		if (TreeSolid->CheckForContact(result, local, mover)) {
			result->Location += p;
			local.Length = result->Distance;
			hit = true;
		}
	}
	return hit;
}

void InitTreeClump::Init()
{
	Model::AddObjectLoader(Tree::TYPE_ID, &TreeLoader);
}

void InitTreeClump::DataInit()
{
	EmptyGrid();
}

void InitTreeClump::TreeLoader(BinaryReader& reader)
{
	LocationRecord record;
	record.Read(reader);
	const vec3 location = record.WorldLocation();
	GModel* visual = Model::GetGModel(record.VisualIndex);
	SModel* solid = Model::GetSModel(record.SolidIndex);

	// A null visual also fails the cast, so it takes the lone Tree path like any model that is not
	// a stamp.
	GStamp* stamp = dynamic_cast<GStamp*>(visual);
	int ix = 0, iz = 0;
	if (!stamp || !CellIndex(location.x - X_ORIGIN, &ix) || !CellIndex(location.z - Z_ORIGIN, &iz)) {
		auto tree = std::make_unique<Tree>();
		tree->Location = location;
		tree->Visual = visual;
		tree->Solid = solid;
		Model::AddStaticObject(tree.release());
		return;
	}
	FindOrMakeClump(iz, ix, stamp, solid)->AddTree(location);
}

void InitTreeClump::PostLoad()
{
	if (ClumpsPlaced) return;
	// From here on the registry owns the clumps; the grid only lists them.
	ClumpsPlaced = true;
	for (auto& row : ClumpGrid) {
		for (std::vector<TreeClump*>& cell : row) {
			// Newest first, as a cell's list is kept.
			for (auto clump = cell.rbegin(); clump != cell.rend(); ++clump) {
				(*clump)->ComputeBounds();
				// The bounds come first because they set the Visual and Solid radii that placement
				// reads.
				Model::AddStaticObject(*clump);
			}
		}
	}
}

void InitTreeClump::DataClear()
{
	EmptyGrid();
}

const std::vector<TreeClump*>& InitTreeClump::GetCell(int iz, int ix)
{
	// A static empty list, so that a reference can be returned for cells outside the grid.
	static const std::vector<TreeClump*> none;
	return iz >= 0 && iz < CELLS && ix >= 0 && ix < CELLS ? ClumpGrid[iz][ix] : none;
}
