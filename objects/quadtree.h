#pragma once

#include "objects/model.h"

#include <memory>

// The static-object quadtree: static objects sorted by the smallest aligned square
// cell that holds them, so that drawing visits only nodes in view and in range and a
// mover's contact search only nodes its path crosses.
namespace Model {

// Edge of the square world the tree covers; x and z run from -32768 to +32768.
constexpr float TotalQuadTreeSize = 65536.0f;
constexpr float QUADTREE_HALF_SIZE = TotalQuadTreeSize / 2;
// Levels below the root; the smallest cell has edge 65536 / 2^11 = 32.
constexpr int QUADTREE_LEVELS = 11;
constexpr float QUADTREE_CELL_SIZE = TotalQuadTreeSize / (1 << QUADTREE_LEVELS);
// The height interval of a node that holds nothing.
constexpr float EMPTY_MIN_Y = 1000000.0f;
constexpr float EMPTY_MAX_Y = -1000000.0f;

// A node does not store its square: traversals pass its low x, low z and edge down.
class QuadTreeNode {
public:
	QuadTreeNode(QuadTreeNode* parent, int depth) : Parent(parent), Depth(depth) {}
	~QuadTreeNode();
	QuadTreeNode(const QuadTreeNode&) = delete;
	QuadTreeNode& operator=(const QuadTreeNode&) = delete;

	// Descends `levels` levels along the bits of the object's cell indices x and z
	// (at that level's resolution), creating nodes as needed, and keeps it there.
	void AddObject(MObject* object, int levels, int x, int z);
	// Draws the objects of this node and below it that are in view and within
	// distance; clipFlags are the planes already known to hold the node's parent.
	void Render(ViewState& state, float x0, float z0, float size, int clipFlags, float distance, bool allWithin);
	// The nearest contact along the segment with this node's objects and below; the
	// segment is cut at each contact found, so a later one can only be nearer.
	bool CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
		const Collide::CylinderInfo& mover, float x0, float z0, float size);
	// Widens this node, and its ancestors as far as it changes them, by a child's interval.
	void ChildMinMaxChanged(float lo, float hi);
	// Destroys the objects of this node and every node below it.
	void Empty();

	// Puts the object at the head of this node's list and widens the node by its
	// height extent; false when the node's interval did not change.
	bool Insert(MObject* object);
	bool Widen(float lo, float hi);

	QuadTreeNode* const Parent;
	const int Depth;
	std::unique_ptr<QuadTreeNode> Child[2][2]; // [z half][x half], 0 the low half
	MObject* Objects = nullptr;
	float MinY = EMPTY_MIN_Y;
	float MaxY = EMPTY_MAX_Y;
};

// The tree as the registry's static-object store. Objects whose square reaches
// outside the world square, or whose location or radius is not finite, stay in the
// root's list; the root's box grows to hold the ones that have a finite extent, so
// they are still drawn and still collided with.
class StaticQuadTree : public StaticObjectStore {
public:
	StaticQuadTree();

	void Add(MObject* object) override;
	void Render(ViewState& state, const Plane* worldPlanes) override;
	bool CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
		const Collide::CylinderInfo& mover) override;
	// Destroys every object and node below the root; like every interval of the tree,
	// the root's bounds only grow and are kept.
	void Clear() override;

	const QuadTreeNode& GetRoot() const { return Root; }
	// The root's box in x and z: the world square, grown by objects reaching outside it.
	float GetMinX() const { return MinX; }
	float GetMaxX() const { return MaxX; }
	float GetMinZ() const { return MinZ; }
	float GetMaxZ() const { return MaxZ; }

private:
	QuadTreeNode Root;
	float MinX, MaxX, MinZ, MaxZ;
};

} // namespace Model

// Installs the program's quadtree as the registry's static-object store.
struct InitObjectQuadTree {
	static void Init();
};
