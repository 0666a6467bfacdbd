/*
 * Builds the terrain quadtree from a node file, then works out from how far away its vertices and
 * squares matter. Load runs depth first: a square's own heights come first, because
 * SetupCornerData derives the children's corners from them. ComputeActivationDistance needs the
 * finished heights and walks the tree in the same way. Both reach ancestors through the Parent
 * chain of quadcornerdata on the call stack.
 */
#include "terrain/terrainmesh.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "terrain/heightfield.h"
#include "terrain/terrainmeshinternal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace TerrainMesh {

// Rounds down where MaxHeightOf rounds up: 511 gives 1 here and 2 there.
uint8_t MinHeightOf(int height)
{
	if (height < 256) return 0;
	if (height < 65280) return static_cast<uint8_t>(height / 256);
	return 255;
}

uint8_t MaxHeightOf(int height)
{
	if (height <= 0) return 0;
	return static_cast<uint8_t>(std::min(255, (height + 255) / 256));
}

// Bounds of the four corners and five node heights.
static void SetOwnHeightBounds(qsquare* s, const quadcornerdata& cd)
{
	int lowest = s->Height[0], highest = s->Height[0];
	for (int i = 1; i < 5; i++) {
		lowest = std::min<int>(lowest, s->Height[i]);
		highest = std::max<int>(highest, s->Height[i]);
	}
	for (int i = 0; i < 4; i++) {
		lowest = std::min<int>(lowest, cd.Corner[i]);
		highest = std::max<int>(highest, cd.Corner[i]);
	}
	s->MinHeight = MinHeightOf(lowest);
	s->MaxHeight = MaxHeightOf(highest);
}

// Below this distance ADToIndex gives at most index: a little under the rounding
// boundary between index and index + 1, so the shortcut never changes a result.
static float LowestDistanceAbove(uint8_t index)
{
	static const auto table = [] {
		std::array<float, 256> t{};
		for (int i = 0; i < 255; i++) t[i] = std::exp((float(i) + 0.5f) / 23.734657f) * 0.9999f - 1;
		t[255] = std::numeric_limits<float>::infinity();
		return t;
	}();
	return table[index];
}

// Error of quadrant i's bilinear centre against the midpoint of its diagonal.
static int MissingChildError(const qsquare* s, const quadcornerdata& cd, int i)
{
	const int centre = s->Height[0];
	const int corner = cd.Corner[i];
	// Takes in the edge nodes on either side of quadrant i. Centre 100, corner 200 and edges 120
	// and 140 give 140 against a midpoint of 150: an error of 10.
	const int bilinear = (centre + corner + s->Height[1 + i] + s->Height[1 + (i + 1) % 4]) / 4;
	return std::abs(bilinear - (centre + corner) / 2);
}

void qsquare::InitFromCorners(const quadcornerdata& cd)
{
	EnabledMask = 0;
	RefBits = 0;
	EdgeActivation[0] = EdgeActivation[1] = 0;
	// A record from Allocate still holds its free-list link in Child[0], which would pass for a
	// child.
	for (NodeIndex& c : Child) c = 0;
	const int ne = cd.Corner[NE], nw = cd.Corner[NW], sw = cd.Corner[SW], se = cd.Corner[SE];
	Height[0] = static_cast<uint16_t>((ne + nw + sw + se) / 4);
	Height[1 + EAST] = static_cast<uint16_t>((ne + se) / 2);
	Height[1 + NORTH] = static_cast<uint16_t>((nw + ne) / 2);
	Height[1 + WEST] = static_cast<uint16_t>((sw + nw) / 2);
	Height[1 + SOUTH] = static_cast<uint16_t>((se + sw) / 2);
	// Half the diagonal of a child: at level 3 a child is 8 wide and its corners 5.66 from its
	// centre.
	const float childSpan = float(1 << cd.Level) * 0.70710677f;
	for (int i = 0; i < 4; i++)
		ChildActivation[i] = ADToIndex(std::max(ActivationDistance(MissingChildError(this, cd, i)), childSpan));
	SetOwnHeightBounds(this, cd);
}

// q points back to cd, so cd must outlive it. A quadrant without a child gets a null Square but
// valid origin, level and corners, which ComputeActivationDistance relies on.
void qsquare::SetupCornerData(quadcornerdata* q, const quadcornerdata& cd, int quadrant) const
{
	const int half = 1 << cd.Level;
	q->Parent = &cd;
	q->Square = GetChild(quadrant);
	q->ChildIndex = quadrant;
	q->Level = cd.Level - 1;
	q->OriginX = cd.OriginX + QuadrantOffsetX(quadrant) * half;
	q->OriginZ = cd.OriginZ + QuadrantOffsetZ(quadrant) * half;
	QuadrantCorners(Height, cd.Corner, quadrant, q->Corner);
}

qsquare* qsquare::GetNeighbor(int dir, const quadcornerdata& cd)
{
	if (!cd.Parent) return nullptr;
	// Even directions flip bit 0 of the index, odd ones both bits: direction 1 takes child 0 to 3.
	const int index = cd.ChildIndex ^ 1 ^ ((dir & 1) << 1);
	const qsquare* parent = cd.Parent->Square;
	// True when the neighbour lies outside this parent: for direction 1, children 0 and 1 climb
	// while 2 and 3 stay. The result is null past the root or where the tree isn't that deep.
	if (((dir - cd.ChildIndex) & 2) == 0) parent = GetNeighbor(dir, *cd.Parent);
	return parent ? parent->GetChild(index) : nullptr;
}

uint32_t qsquare::Load(const quadcornerdata& cd, BinaryReader& reader)
{
	TickLoading(8192);
	RefBits = REF_STATIC;
	EnabledMask = 0;

	const Heightfield::NodeRecord record = Heightfield::ReadNodeRecord(reader);
	if (record.ChildMask && cd.Level == 0) {
		throw Error::Format("%s: heightfield node of the finest level has children (at offset %zu)",
			reader.Name().c_str(), reader.Tell() - 1);
	}
	Height[0] = record.Center;
	Height[1 + EAST] = record.East;
	Height[1 + SOUTH] = record.South;

	// North and west are the south and east heights of the neighbours, which the
	// file order has already read; on the tree's boundary they are interpolated.
	const qsquare* north = nullptr;
	const qsquare* west = nullptr;
	if (cd.Parent) {
		const int index = cd.ChildIndex;
		const qsquare* northParent = (index == SW || index == SE) ? cd.Parent->Square : GetNeighbor(NORTH, *cd.Parent);
		const qsquare* westParent = (index == NE || index == SE) ? cd.Parent->Square : GetNeighbor(WEST, *cd.Parent);
		if (northParent) north = northParent->GetChild(index ^ 3);
		if (westParent) west = westParent->GetChild(index ^ 1);
	}
	Height[1 + NORTH] = north ? north->Height[1 + SOUTH] : uint16_t((cd.Corner[NE] + cd.Corner[NW]) / 2);
	Height[1 + WEST] = west ? west->Height[1 + EAST] : uint16_t((cd.Corner[NW] + cd.Corner[SW]) / 2);

	uint32_t code = Heightfield::RecordCheckCode(record);
	for (int quadrant : Heightfield::CHILD_ORDER) {
		if (!(record.ChildMask & (1 << quadrant))) continue;
		quadcornerdata q;
		SetupCornerData(&q, cd, quadrant);
		if (!Child[quadrant]) {
			// Nested loads may add heap blocks, but the arena stays where it is, so q.Square and
			// this remain valid.
			const NodeIndex created = Allocate();
			Child[quadrant] = created;
			q.Square = At(created);
			q.Square->InitFromCorners(q);
		}
		code += Heightfield::ChildCheckTerm(cd.Level, quadrant, q.Square->Load(q, reader));
	}

	SetOwnHeightBounds(this, cd);
	for (int i = 0; i < 4; i++) {
		if (const qsquare* c = GetChild(i)) {
			MinHeight = std::min(MinHeight, c->MinHeight);
			MaxHeight = std::max(MaxHeight, c->MaxHeight);
		}
	}
	return code;
}

void qsquare::ComputeActivationDistance(const quadcornerdata& cd, int centerError)
{
	TickLoading(4096);
	const int half = 1 << cd.Level;
	const float eastError = ActivationDistance(std::abs(Height[1 + EAST] - (cd.Corner[NE] + cd.Corner[SE]) / 2));
	const float southError = ActivationDistance(std::abs(Height[1 + SOUTH] - (cd.Corner[SW] + cd.Corner[SE]) / 2));
	EdgeActivation[0] = ADToIndex(eastError);
	EdgeActivation[1] = ADToIndex(southError);
	// Edge nodes lie half away from the centre, so a viewer within eastError of the east node is
	// within eastError + half of the centre.
	const float own = std::max({ActivationDistance(centerError), eastError + half, southError + half});
	// Written before the recursion, which may raise this entry for missing descendants; a later
	// write would lose that.
	if (cd.Parent) cd.Parent->Square->ChildActivation[cd.ChildIndex] = ADToIndex(own);

	if (cd.Level == 0) return;
	for (int i = 0; i < 4; i++) {
		// The walk below only raises entries, so the value from InitFromCorners has to go first.
		ChildActivation[i] = 0;
		quadcornerdata q;
		SetupCornerData(&q, cd, i);
		if (q.Square) {
			q.Square->ComputeActivationDistance(q, std::abs(q.Square->Height[0] - (Height[0] + cd.Corner[i]) / 2));
			continue;
		}
		// A missing child still needs its ancestors enabled from far enough away that
		// its interpolation error stays invisible: raise every ancestor's entry.
		const float error = ActivationDistance(MissingChildError(this, cd, i));
		const float childHalf = float(1 << q.Level);
		const float mx = float(q.OriginX) + childHalf, mz = float(q.OriginZ) + childHalf;
		// Starts at the missing child, where the distance is its error alone, and adds the gap
		// between centres at each step up. In a level 1 square at the origin, the child centred on
		// (1, 1) is 1.41 from the square's centre at (2, 2).
		for (const quadcornerdata* p = &q; p->Parent; p = p->Parent) {
			const float pHalf = float(1 << p->Level);
			const float dx = float(p->OriginX) + pHalf - mx, dz = float(p->OriginZ) + pHalf - mz;
			const float distance = std::sqrt(dx * dx + dz * dz) + error;
			uint8_t& entry = p->Parent->Square->ChildActivation[p->ChildIndex];
			// Most steps cannot raise the entry; the table spares them the logarithm.
			if (distance >= LowestDistanceAbove(entry)) entry = std::max(entry, ADToIndex(distance));
		}
	}
}

} // namespace TerrainMesh
