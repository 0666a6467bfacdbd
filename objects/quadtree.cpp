/*
 * Stores static objects in a quadtree and answers draw and contact queries by skipping nodes that
 * cannot matter. Add picks the smallest cell that holds an object's square and widens the height
 * intervals from that node upward. Render narrows by view and distance on the way down, while
 * CheckForContact shortens the segment at each hit. Nodes own their objects and children, so
 * emptying the tree destroys them all. Placement is worked out once, in Add, so an object's
 * location and radius must not change afterwards.
 */
#include "objects/quadtree.h"

#include "math/clip.h"
#include "math/view.h"

#include <algorithm>
#include <cmath>

namespace Model {

namespace {

constexpr float CELLS_PER_UNIT = 1.0f / QUADTREE_CELL_SIZE;
constexpr float RANGE_SQUARED = STATIC_MAX_RENDER_DISTANCE * STATIC_MAX_RENDER_DISTANCE;

bool IsFinite(const vec3& v, float r)
{
	return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(r);
}

// Overwrites both links without unlinking, so the object must not be in another list.
void PushFront(MObject*& head, MObject* object)
{
	object->Prev = nullptr;
	object->Next = head;
	if (head) head->Prev = object;
	head = object;
}

void DestroyList(MObject*& head)
{
	while (head) {
		// The link is read before the delete frees it. The head ends up null, so emptying a list
		// twice does no harm.
		MObject* next = head->Next;
		delete head;
		head = next;
	}
}

void DrawAll(MObject* head, ViewState& state, int clipFlags)
{
	for (MObject* object = head; object; object = object->Next) object->Render(state, clipFlags);
}

void DrawInRange(MObject* head, ViewState& state, int clipFlags, float rangeSquared)
{
	for (MObject* object = head; object; object = object->Next) {
		// Squared lengths are compared to avoid a square root for each object; an object exactly
		// at the range is not drawn.
		if ((object->GetLocation() - state.Viewpoint).sqrmag() < rangeSquared) object->Render(state, clipFlags);
	}
}

// Each hit cuts the segment, so the record keeps the nearest contact of the list.
bool CheckList(MObject* head, Collide::ContactInfo* result, Collide::SegmentInfo* remaining,
	const Collide::CylinderInfo& mover)
{
	bool hit = false;
	for (MObject* object = head; object; object = object->Next) {
		if (object->CheckForContact(result, *remaining, mover)) {
			hit = true;
			// Later objects are tested against the shortened path, so a hit behind this one is not
			// reported.
			remaining->Length = result->Distance;
		}
	}
	return hit;
}

// The box that a mover's centre must enter to touch anything inside min to max.
bool PathCrossesBox(const Collide::SegmentInfo& segment, const Collide::CylinderInfo& mover, const vec3& min,
	const vec3& max)
{
	// Height is halved because the mover's position is its centre: a mover 2 high touches a box
	// top once its centre is within 1 of it.
	const vec3 grow(mover.Radius, mover.Height * 0.5f, mover.Radius);
	// Takes the box's own contact, which must not overwrite a real one already in the caller's
	// result.
	Collide::ContactInfo scratch;
	return Collide::CheckForBoxContact(&scratch, segment, {min - grow, max + grow});
}

} // namespace

QuadTreeNode::~QuadTreeNode()
{
	Empty();
}

bool QuadTreeNode::Widen(float lo, float hi)
{
	// Both ends are tested, since an object can widen the interval upward and downward at once.
	bool changed = false;
	if (lo < MinY) {
		MinY = lo;
		changed = true;
	}
	if (hi > MaxY) {
		MaxY = hi;
		changed = true;
	}
	return changed;
}

bool QuadTreeNode::Insert(MObject* object)
{
	PushFront(Objects, object);
	const float y = object->GetLocation().y;
	const float r = object->GetRadius();
	return Widen(y - r, y + r);
}

void QuadTreeNode::AddObject(MObject* object, int levels, int x, int z)
{
	QuadTreeNode* node = this;
	for (; levels > 0; levels--) {
		// The highest remaining bit picks the half at each step. With levels 2, x 2 (binary 10)
		// and z 1 (binary 01), the path is Child[0][1], then Child[1][0].
		std::unique_ptr<QuadTreeNode>& child = node->Child[(z >> (levels - 1)) & 1][(x >> (levels - 1)) & 1];
		if (!child) child = std::make_unique<QuadTreeNode>(node, node->Depth + 1);
		node = child.get();
	}
	// The parent hears of it only when the interval grew. Each ancestor's interval already covers
	// those below it, so the climb can stop at the first one left unchanged.
	if (node->Insert(object) && node->Parent) node->Parent->ChildMinMaxChanged(node->MinY, node->MaxY);
}

void QuadTreeNode::ChildMinMaxChanged(float lo, float hi)
{
	if (Widen(lo, hi) && Parent) Parent->ChildMinMaxChanged(MinY, MaxY);
}

void QuadTreeNode::Empty()
{
	DestroyList(Objects);
	for (auto& row : Child) {
		// Resetting a child runs its destructor, which empties it in turn, so the whole subtree
		// goes.
		for (std::unique_ptr<QuadTreeNode>& child : row) child.reset();
	}
}

void QuadTreeNode::Render(ViewState& state, float x0, float z0, float size, int clipFlags, float distance,
	bool allWithin)
{
	// Once a box is wholly in view, so is everything below it, and the test is skipped for the
	// rest of the descent.
	if (clipFlags != Clip::ALL_INSIDE) {
		clipFlags = Clip::ComputeBoxVisibility(vec3(x0, MinY, z0), vec3(x0 + size, MaxY, z0 + size), state, clipFlags);
		if (clipFlags == Clip::OUTSIDE) return;
	}
	const float h = size * 0.5f;
	if (!allWithin) {
		const vec3 centre(x0 + h, (MinY + MaxY) * 0.5f, z0 + h);
		const float d = (centre - state.Viewpoint).magnitude();
		const float halfHeight = (MaxY - MinY) * 0.5f;
		// size * h equals h * h taken twice, the x and z parts: for an edge of 32, 32 * 16 = 512 =
		// 256 + 256.
		const float radius = std::sqrt(size * h + halfHeight * halfHeight); // half-diagonal of the node's box
		// An object's location lies in its node's box, so a box wholly in range lets the whole
		// subtree skip its distance tests, and one wholly out of range ends the descent.
		if (distance > d + radius) {
			allWithin = true;
		} else if (distance < d - radius) {
			return;
		}
	}
	if (allWithin) {
		DrawAll(Objects, state, clipFlags);
	} else {
		DrawInRange(Objects, state, clipFlags, distance * distance);
	}
	for (int i = 0; i < 2; i++) {
		for (int j = 0; j < 2; j++) {
			// The first index is the z half and the second the x half, so j moves x0 and i moves
			// z0; AddObject indexes the same way.
			if (Child[i][j]) Child[i][j]->Render(state, x0 + j * h, z0 + i * h, h, clipFlags, distance, allWithin);
		}
	}
}

bool QuadTreeNode::CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
	const Collide::CylinderInfo& mover, float x0, float z0, float size)
{
	// The segment may already have been cut by the caller, so nodes beyond the nearest contact so
	// far are rejected here.
	if (!PathCrossesBox(segment, mover, vec3(x0, MinY, z0), vec3(x0 + size, MaxY, z0 + size))) return false;
	Collide::SegmentInfo remaining = segment;
	bool hit = CheckList(Objects, result, &remaining, mover);
	const float h = size * 0.5f;
	for (int i = 0; i < 2; i++) {
		for (int j = 0; j < 2; j++) {
			if (Child[i][j] && Child[i][j]->CheckForContact(result, remaining, mover, x0 + j * h, z0 + i * h, h)) {
				hit = true;
				remaining.Length = result->Distance;
			}
		}
	}
	return hit;
}

StaticQuadTree::StaticQuadTree()
	: Root(nullptr, 0), MinX(-QUADTREE_HALF_SIZE), MaxX(QUADTREE_HALF_SIZE), MinZ(-QUADTREE_HALF_SIZE),
	  MaxZ(QUADTREE_HALF_SIZE)
{
}

void StaticQuadTree::Add(MObject* object)
{
	const vec3 p = object->GetLocation();
	const float r = object->GetRadius();
	if (!IsFinite(p, r)) {
		// Kept so that it is destroyed with the rest; its extent would poison the bounds.
		PushFront(Root.Objects, object);
		return;
	}
	// Offsets from the world square's low corner, in cells of the finest level.
	const float xlo = (p.x + QUADTREE_HALF_SIZE - r) * CELLS_PER_UNIT;
	const float xhi = (p.x + QUADTREE_HALF_SIZE + r) * CELLS_PER_UNIT;
	const float zlo = (p.z + QUADTREE_HALF_SIZE - r) * CELLS_PER_UNIT;
	const float zhi = (p.z + QUADTREE_HALF_SIZE + r) * CELLS_PER_UNIT;
	constexpr float CELLS = 1 << QUADTREE_LEVELS;
	// Checked before the casts, because converting a float outside int's range is undefined. The
	// upper bound is strict: the indices run from 0 to 2047.
	if (xlo >= 0 && zlo >= 0 && xhi < CELLS && zhi < CELLS) {
		int x0 = static_cast<int>(xlo), x1 = static_cast<int>(xhi);
		int z0 = static_cast<int>(zlo), z1 = static_cast<int>(zhi);
		// Halves the indices until both corners share a cell. For x = z = 100 and radius 10 they
		// are 1026 and 1027, which differ; one level up both are 513. With k = 9 the object then
		// goes into the 64-wide cell from 64 to 128. An object that straddles the middle of the
		// world never matches and stays in the root.
		for (int k = QUADTREE_LEVELS - 1; k >= 0; k--) {
			if (x0 == x1 && z0 == z1) {
				std::unique_ptr<QuadTreeNode>& quadrant = Root.Child[(z0 >> k) & 1][(x0 >> k) & 1];
				if (!quadrant) quadrant = std::make_unique<QuadTreeNode>(&Root, 1);
				quadrant->AddObject(object, k, x0, z0);
				return;
			}
			x0 >>= 1;
			x1 >>= 1;
			z0 >>= 1;
			z1 >>= 1;
		}
	} else {
		// Reaches outside the world square, so the root's box grows to cover it: at x = 40000 with
		// radius 10, MaxX becomes 40010. Without this the box tests could skip the object.
		MinX = std::min(MinX, p.x - r);
		MaxX = std::max(MaxX, p.x + r);
		MinZ = std::min(MinZ, p.z - r);
		MaxZ = std::max(MaxZ, p.z + r);
	}
	Root.Insert(object);
}

void StaticQuadTree::Render(ViewState& state, const Plane*)
{
	const vec3 min(MinX, Root.MinY, MinZ);
	const vec3 max(MaxX, Root.MaxY, MaxZ);
	// Starts with no planes known to hold the box; the flags that come back are passed down to the
	// quadrants.
	const int clipFlags = Clip::ComputeBoxVisibility(min, max, state, 0);
	if (clipFlags == Clip::OUTSIDE) return;

	const float d = ((min + max) * 0.5f - state.Viewpoint).magnitude();
	const float radius = ((max - min) * 0.5f).magnitude();
	constexpr float D = STATIC_MAX_RENDER_DISTANCE;
	bool allWithin = false;
	if (d + radius < D) {
		allWithin = true;
		DrawAll(Root.Objects, state, clipFlags);
	} else if (d - radius > D) {
		return;
	} else {
		DrawInRange(Root.Objects, state, clipFlags, RANGE_SQUARED);
	}
	constexpr float H = QUADTREE_HALF_SIZE;
	for (int i = 0; i < 2; i++) {
		for (int j = 0; j < 2; j++) {
			// The low corner of a quadrant is -32768 or 0 on each axis. The grown root box plays
			// no part here, as objects outside the world square stay in the root.
			if (Root.Child[i][j]) Root.Child[i][j]->Render(state, j * H - H, i * H - H, H, clipFlags, D, allWithin);
		}
	}
}

bool StaticQuadTree::CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
	const Collide::CylinderInfo& mover)
{
	if (!PathCrossesBox(segment, mover, vec3(MinX, Root.MinY, MinZ), vec3(MaxX, Root.MaxY, MaxZ))) return false;
	Collide::SegmentInfo remaining = segment;
	bool hit = CheckList(Root.Objects, result, &remaining, mover);
	constexpr float H = QUADTREE_HALF_SIZE;
	for (int i = 0; i < 2; i++) {
		for (int j = 0; j < 2; j++) {
			if (Root.Child[i][j] && Root.Child[i][j]->CheckForContact(result, remaining, mover, j * H - H, i * H - H, H)) {
				hit = true;
				remaining.Length = result->Distance;
			}
		}
	}
	return hit;
}

void StaticQuadTree::Clear()
{
	Root.Empty();
}

} // namespace Model

void InitObjectQuadTree::Init()
{
	// Built on the first call and kept until the program exits, so the pointer given to the
	// registry stays valid.
	static Model::StaticQuadTree tree;
	Model::SetStaticObjectStore(&tree);
}
