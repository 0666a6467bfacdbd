#include "terrain/terrainmesh.h"

#include "core/config.h"
#include "core/console.h"
#include "math/view.h"
#include "terrain/terrainmeshinternal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace TerrainMesh {

int ThresholdDistance[256];
float DetailNudge = 1.0f;
float LastNudge = 1.0f;
int ViewX = 0, ViewY = 0, ViewZ = 0;
int CurrentFrameNumber = -1;
Statistics Stats;

namespace {

bool HeapFullReported = false;

// The table answers distance tests before the first update too.
const bool ThresholdsBuilt = (InitVertexTestLUTs(), true);

// Far enough outside the terrain square that every test fails, near enough that the
// integer distances cannot overflow.
constexpr float VIEWER_LIMIT = 1 << 20;

int WholeMetres(float coordinate)
{
	if (!(coordinate == coordinate)) return 0;
	return static_cast<int>(std::lround(std::clamp(coordinate, -VIEWER_LIMIT, VIEWER_LIMIT)));
}

bool IsEnabled(const qsquare* s, int bit) { return (s->EnabledMask & bit) != 0; }
uint8_t EdgeBit(int dir) { return uint8_t(1 << dir); }
uint8_t ChildBit(int quadrant) { return uint8_t(16 << quadrant); }

// Only east and south vertices own counts; each count stays inside its three bits.
void AddReference(qsquare* s, int dir, int delta)
{
	if (dir == EAST) {
		const int count = ((s->RefBits & REF_EAST_MASK) + delta) & REF_EAST_MASK;
		s->RefBits = uint8_t((s->RefBits & ~REF_EAST_MASK) | count);
	} else if (dir == SOUTH) {
		const int count = (((s->RefBits & REF_SOUTH_MASK) >> REF_SOUTH_SHIFT) + delta) & 7;
		s->RefBits = uint8_t((s->RefBits & ~REF_SOUTH_MASK) | (count << REF_SOUTH_SHIFT));
	}
}

// Drops the reference an enabled child took on edge vertex dir of the node cd
// describes: north and west counts live in the neighbours' south and east.
void ReleaseEdgeReference(qsquare* s, int dir, const quadcornerdata& cd)
{
	if (dir == EAST || dir == SOUTH) {
		AddReference(s, dir, -1);
	} else if (qsquare* neighbour = qsquare::GetNeighbor(dir, cd)) {
		AddReference(neighbour, dir ^ 2, -1);
	}
}

} // namespace

float NudgeFromSlider(float slider)
{
	const float nudge = (slider - 1) * 0.1f + 0.5f;
	if (nudge > 0.333f) return std::min(nudge, 3.0f);
	return 0.333f; // also for NaN
}

void InitVertexTestLUTs()
{
	for (int i = 0; i < 256; i++)
		ThresholdDistance[i] = static_cast<int>(std::lround(std::exp(float(i) * 0.042132482f) * DetailNudge));
}

bool VertexTest(int x, int z, uint8_t index)
{
	const int dx = std::abs(ViewX - x), dz = std::abs(ViewZ - z);
	const int distance = std::max(dx, dz) + ((7 * std::min(dx, dz)) >> 4);
	return distance < ThresholdDistance[index];
}

bool BoxTest(int x, int z, int half, uint8_t index)
{
	const int distance = std::max(std::abs(ViewX - x), std::abs(ViewZ - z)) - half;
	return distance < ThresholdDistance[index];
}

const Statistics& GetStatistics()
{
	return Stats;
}

int GetNodesActiveCount()
{
	return Stats.NodesActive;
}

float GetDetailNudge()
{
	return DetailNudge;
}

void Update(const ViewState& view)
{
	(void)ThresholdsBuilt;
	CurrentFrameNumber = view.FrameNumber;
	ViewX = WholeMetres(view.Viewpoint.x);
	ViewY = WholeMetres(view.Viewpoint.y);
	ViewZ = WholeMetres(view.Viewpoint.z);

	DetailNudge = NudgeFromSlider(Config::GetFloat("TerrainMeshSlider"));
	if (DetailNudge != LastNudge) InitVertexTestLUTs();
	LastNudge = DetailNudge;

	Stats.NodesActive = 1;
	Stats.NodesRefused = 0;
	if (Root) Root->Update(RootCornerData, 0);
	// Refinement refused for want of nodes leaves the terrain coarser near the viewer
	// than the detail setting asks: said once per terrain, counted in the statistics.
	if (Stats.NodesRefused > 0 && !HeapFullReported) {
		HeapFullReported = true;
		Console::Printf("Terrain heap full: %d refinements refused, detail stays coarser", Stats.NodesRefused);
	}
}

void ForgetHeapFullReport()
{
	HeapFullReported = false;
}

bool qsquare::EnableEdgeVertex(int dir, bool incrementCount, const quadcornerdata& cd)
{
	if (IsEnabled(this, EdgeBit(dir)) && !incrementCount) return true;

	// Up to the common ancestor of this node and the one across the edge, noting the
	// way down on the other side. Reaching the root means the edge is the terrain's.
	int path[ROOT_LEVEL + 1];
	int count = 0;
	const quadcornerdata* p = &cd;
	qsquare* neighbour = nullptr;
	while (p->Parent) {
		path[count++] = p->ChildIndex ^ 1 ^ ((dir & 1) << 1);
		if (((dir - p->ChildIndex) & 2) != 0) break;
		p = p->Parent;
	}
	if (p->Parent) {
		// Found before anything here changes: an edge enabled on one side only is a crack.
		neighbour = p->Parent->Square->EnableDescendant(count, path, *p->Parent);
		if (!neighbour) return false;
	}

	EnabledMask |= EdgeBit(dir);
	if (incrementCount) AddReference(this, dir, 1);
	if (neighbour) {
		neighbour->EnabledMask |= EdgeBit(dir ^ 2);
		if (incrementCount) AddReference(neighbour, dir ^ 2, 1);
	}
	return true;
}

qsquare* qsquare::EnableDescendant(int count, const int* path, const quadcornerdata& cd)
{
	count--;
	const int quadrant = path[count];
	if (!IsEnabled(this, ChildBit(quadrant)) && !EnableChild(quadrant, cd)) return nullptr;
	if (count == 0) return GetChild(quadrant);
	quadcornerdata q;
	SetupCornerData(&q, cd, quadrant);
	return q.Square->EnableDescendant(count, path, q);
}

bool qsquare::EnableChild(int index, const quadcornerdata& cd)
{
	if (IsEnabled(this, ChildBit(index))) return true;

	// The child first: its allocation is the one step with no side effects to undo.
	const bool created = Child[index] == 0;
	if (created) {
		const NodeIndex child = TryAllocate();
		if (!child) {
			Stats.NodesRefused++;
			return false;
		}
		Child[index] = child;
		quadcornerdata q;
		SetupCornerData(&q, cd, index);
		q.Square->InitFromCorners(q);
	}
	const auto undoCreation = [&] {
		if (!created) return;
		Free(Child[index]);
		Child[index] = 0;
	};

	const int second = (index + 1) & 3;
	if (!EnableEdgeVertex(index, true, cd)) {
		undoCreation();
		return false;
	}
	if (!EnableEdgeVertex(second, true, cd)) {
		ReleaseEdgeReference(this, index, cd);
		undoCreation();
		return false;
	}
	EnabledMask |= ChildBit(index);
	Stats.NodesEnabled++;
	return true;
}

void qsquare::Update(const quadcornerdata& cd, uint8_t ownActivation)
{
	const int half = 1 << cd.Level;
	const int whole = 2 * half;
	const int quarter = half / 2;
	const int cx = cd.OriginX + half, cz = cd.OriginZ + half;
	const int eastX = cd.OriginX + whole, southZ = cd.OriginZ + whole;

	if (!IsEnabled(this, EdgeBit(EAST)) && VertexTest(eastX, cz, EdgeActivation[0])) EnableEdgeVertex(EAST, false, cd);
	if (!IsEnabled(this, EdgeBit(SOUTH)) && VertexTest(cx, southZ, EdgeActivation[1])) {
		EnableEdgeVertex(SOUTH, false, cd);
	}

	if (cd.Level > 0) {
		static constexpr int ORDER[4] = {NW, NE, SW, SE};
		for (int i : ORDER) {
			if (IsEnabled(this, ChildBit(i))) continue;
			const int x = cx + (QuadrantOffsetX(i) ? quarter : -quarter);
			const int z = cz + (QuadrantOffsetZ(i) ? quarter : -quarter);
			if (BoxTest(x, z, quarter, ChildActivation[i])) EnableChild(i, cd);
		}
		for (int i : ORDER) {
			if (!IsEnabled(this, ChildBit(i))) continue;
			Stats.NodesActive++;
			quadcornerdata q;
			SetupCornerData(&q, cd, i);
			q.Square->Update(q, ChildActivation[i]);
		}
	}

	// A vertex that enabled children still need stays, however far the viewer is.
	if (IsEnabled(this, EdgeBit(EAST)) && (RefBits & REF_EAST_MASK) == 0 && !VertexTest(eastX, cz, EdgeActivation[0])) {
		EnabledMask &= uint8_t(~EdgeBit(EAST));
		if (qsquare* east = GetNeighbor(EAST, cd)) east->EnabledMask &= uint8_t(~EdgeBit(WEST));
	}
	if (IsEnabled(this, EdgeBit(SOUTH)) && (RefBits & REF_SOUTH_MASK) == 0 &&
		!VertexTest(cx, southZ, EdgeActivation[1])) {
		EnabledMask &= uint8_t(~EdgeBit(SOUTH));
		if (qsquare* south = GetNeighbor(SOUTH, cd)) south->EnabledMask &= uint8_t(~EdgeBit(NORTH));
	}

	// North and west vertices on the terrain square's edge have no node across it to
	// clear them: without this a node there, once enabled, could never be freed. Only
	// this node's own children can need them.
	if (cd.OriginZ == -WORLD_HALF_SIZE && IsEnabled(this, EdgeBit(NORTH)) && !IsEnabled(this, ChildBit(NE)) &&
		!IsEnabled(this, ChildBit(NW))) {
		EnabledMask &= uint8_t(~EdgeBit(NORTH));
	}
	if (cd.OriginX == -WORLD_HALF_SIZE && IsEnabled(this, EdgeBit(WEST)) && !IsEnabled(this, ChildBit(NW)) &&
		!IsEnabled(this, ChildBit(SW))) {
		EnabledMask &= uint8_t(~EdgeBit(WEST));
	}

	if (EnabledMask != 0 || !cd.Parent || BoxTest(cx, cz, half, ownActivation)) return;
	qsquare* parent = cd.Parent->Square;
	const int index = cd.ChildIndex;
	parent->EnabledMask &= uint8_t(~ChildBit(index));
	ReleaseEdgeReference(parent, index, *cd.Parent);
	ReleaseEdgeReference(parent, (index + 1) & 3, *cd.Parent);
	if (!IsStatic()) {
		// This node ends here; nothing may touch it after the free.
		const NodeIndex self = parent->Child[index];
		parent->Child[index] = 0;
		Free(self);
	}
}

} // namespace TerrainMesh
