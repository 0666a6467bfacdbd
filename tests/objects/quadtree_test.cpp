/*
 * Drives StaticQuadTree with Probe objects that log their draws and checks where objects land,
 * what is drawn, which contact comes first and how bounds and triangle counts behave. Placement is
 * read back by walking the nodes from the root. Drawing and collision are compared with plain
 * scans over the same probes, so the tree may save work but must not change the answer. The
 * fixture owns one tree and the solids its probes point to, while the draw log and destruction
 * count are static and have to be reset before each test.
 */
#include "objects/quadtree.h"

#include "math/vec3_expect.h"
#include "objects/quadtreeprobe.h"
#include "objects/scylinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

using Model::QuadTreeNode;
using Model::StaticQuadTree;

// The world square runs from -H to H in both x and z, so a walk starts at the low corner (-H, -H).
constexpr float H = Model::QUADTREE_HALF_SIZE;
constexpr float RANGE = Model::STATIC_MAX_RENDER_DISTANCE;

// Where an object was found: its node and the node's square.
struct Placement {
	const QuadTreeNode* Node = nullptr;
	float X0 = 0, Z0 = 0, Size = 0;
};

// Visits a node before its children and derives each child's square from its parent's, since the
// walk does not read a position from the node. The first Child index steps along z and the second
// along x; swapping them would mirror the reported corners. The same visitor object is passed down
// by reference, so what it gathers builds up over the whole walk.
template <class Visit>
void Walk(const QuadTreeNode& node, float x0, float z0, float size, Visit&& visit)
{
	visit(node, x0, z0, size);
	const float h = size / 2;
	for (int i = 0; i < 2; i++) {
		for (int j = 0; j < 2; j++) {
			if (node.Child[i][j]) Walk(*node.Child[i][j], x0 + j * h, z0 + i * h, h, visit);
		}
	}
}

// Maps the objects in the tree to the node whose list holds them. The node pointers stay good only
// while the tree keeps those nodes, so take a new map after a Clear.
std::map<const MObject*, Placement> Placements(const StaticQuadTree& tree)
{
	std::map<const MObject*, Placement> found;
	Walk(tree.GetRoot(), -H, -H, Model::TotalQuadTreeSize, [&](const QuadTreeNode& node, float x0, float z0, float size) {
		for (const MObject* o = node.Objects; o; o = o->Next) found[o] = {&node, x0, z0, size};
	});
	return found;
}

class QuadTreeTest : public testing::Test {
protected:
	// Log and Destroyed are static members of Probe and would otherwise carry over from an earlier
	// test in the same process.
	void SetUp() override
	{
		Probe::Log.clear();
		Probe::Destroyed = 0;
	}

	// The tree takes over the new probe and destroys it in Clear. The returned pointer is only for
	// looking at it and must not be deleted.
	Probe* Place(const vec3& location, float radius, SModel* solid = nullptr)
	{
		auto* probe = new Probe(location, radius, solid);
		Tree.Add(probe);
		return probe;
	}

	// The solid stays owned by Solids. Growing that vector moves the unique_ptrs but not the
	// solids, so pointers handed out earlier remain good.
	SModel* Cylinder(float radius, float height)
	{
		Solids.push_back(std::make_unique<SCylinder>(radius, height));
		return Solids.back().get();
	}

	// Returns the objects in draw order, with repeats kept so callers can count them. The planes
	// must come from the same view that is passed to Render.
	std::vector<const MObject*> DrawnFrom(ViewState view)
	{
		Probe::Log.clear();
		const std::vector<Plane> planes = WorldPlanes(view);
		Tree.Render(view, planes.data());
		std::vector<const MObject*> drawn;
		for (const Probe::Drawn& d : Probe::Log) drawn.push_back(d.Object);
		return drawn;
	}

	// Members are destroyed in reverse order of declaration, so this has to stay above Tree.
	std::vector<std::unique_ptr<SModel>> Solids; // outlive the tree's objects
	StaticQuadTree Tree;
};

TEST_F(QuadTreeTest, PlacesEachObjectInTheSmallestAlignedCellThatHoldsIt)
{
	struct Case {
		vec3 Location;
		float Radius;
		int Depth;
		float X0, Z0; // the node's low corner (root: the world's)
	};
	// A node at depth d is 65536 / 2^d units wide, which makes depth 11 cells 32 wide. The object
	// of radius 300 spans 15700 to 16300 in x: that fits the 1024-unit cell from 15360 to 16384
	// but crosses its middle at 15872, so it stops at depth 6.
	const Case cases[] = {
		{{100, 5, 100}, 0, 11, 96, 96},          // cell 1027 of 32 units
		{{0, 0, 50}, 1, 0, -H, -H},              // straddles x = 0
		{{10, 0, 10}, 20, 0, -H, -H},            // fits no 32- or 64-unit cell
		{{40, 0, 40}, 20, 10, 0, 0},             // the 64-unit cell (512, 512)
		{{-32760, 0, -32760}, 4, 11, -H, -H},    // the world's first cell
		{{16000, 0, -16000}, 300, 6, 15360, -16384},
		// Reaching outside the world square: kept at the root.
		{{-33000, 0, 0}, 1, 0, -H, -H},
		{{32767.5f, 0, 10}, 1, 0, -H, -H},
		{{-32768.5f, 0, 100}, 0.2f, 0, -H, -H},  // its cell index truncates to 0
		{{32768, 0, 0}, 0, 0, -H, -H},           // on the far edge: index 2048
		{{100, 0, 1e30f}, 1, 0, -H, -H},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "object at " << c.Location << " radius " << c.Radius);
		// A new tree for each case leaves the node with a single object, which is why its height
		// interval can be compared for equality below.
		StaticQuadTree tree;
		auto* probe = new Probe(c.Location, c.Radius);
		tree.Add(probe);
		const auto found = Placements(tree);
		ASSERT_EQ(found.count(probe), 1u);
		const Placement& p = found.at(probe);
		EXPECT_EQ(p.Node->Depth, c.Depth);
		EXPECT_EQ(p.X0, c.X0);
		EXPECT_EQ(p.Z0, c.Z0);
		EXPECT_EQ(p.Node->MinY, c.Location.y - c.Radius);
		EXPECT_EQ(p.Node->MaxY, c.Location.y + c.Radius);
	}
}

// A NaN or infinite extent must not enter the bounds: it would spread to the root's interval and
// box and spoil later culling. The root therefore keeps its empty interval and its original edge,
// while Clear still finds and destroys both objects.
TEST_F(QuadTreeTest, NonFiniteObjectsStayAtTheRootWithoutPoisoningItsBounds)
{
	const float nan = std::nanf("");
	Probe* a = Place({nan, 0, 0}, 1);
	Probe* b = Place({0, 0, 0}, std::numeric_limits<float>::infinity());
	const auto found = Placements(Tree);
	EXPECT_EQ(found.at(a).Node, &Tree.GetRoot());
	EXPECT_EQ(found.at(b).Node, &Tree.GetRoot());
	EXPECT_EQ(Tree.GetRoot().MinY, Model::EMPTY_MIN_Y);
	EXPECT_EQ(Tree.GetMinX(), -H);
	Tree.Clear();
	EXPECT_EQ(Probe::Destroyed, 2);
}

// Every object lies in its node's square, in no single child's square, and within
// its node's height interval; every interval holds its children's.
TEST_F(QuadTreeTest, RandomPlacementKeepsTheTreeInvariants)
{
	// The fixed seed repeats the same objects on each run, so a failure can be reproduced.
	std::mt19937 random(7);
	// Radii stay below 2000, so an object reaches at most 32000 from the centre and lies inside
	// the world square. The square checks below therefore hold for objects at the root too.
	std::uniform_real_distribution<float> coordinate(-30000, 30000), height(-500, 3000), unit(0, 1);
	std::vector<Probe*> probes;
	for (int i = 0; i < 3000; i++) {
		// About one object in ten may be large, which fills the upper nodes as well as the small
		// cells.
		const float scale = unit(random) < 0.1f ? 2000.0f : 40.0f;
		probes.push_back(Place({coordinate(random), height(random), coordinate(random)}, unit(random) * scale));
	}
	const auto found = Placements(Tree);
	ASSERT_EQ(found.size(), probes.size());
	for (const Probe* probe : probes) {
		const Placement& p = found.at(probe);
		const vec3& c = probe->Location;
		const float r = probe->Shape.Radius;
		SCOPED_TRACE(testing::Message() << "object at " << c << " radius " << r << " depth " << p.Node->Depth);
		// Near 30000 neighbouring floats are about 0.002 apart, so 0.01 allows a few rounding
		// steps in the cell arithmetic.
		EXPECT_GE(c.x - r, p.X0 - 0.01f);
		EXPECT_LE(c.x + r, p.X0 + p.Size + 0.01f);
		EXPECT_GE(c.z - r, p.Z0 - 0.01f);
		EXPECT_LE(c.z + r, p.Z0 + p.Size + 0.01f);
		// Heights need no slack: the tree divides only x and z, and an interval is just the span
		// of what was added.
		EXPECT_LE(p.Node->MinY, c.y - r);
		EXPECT_GE(p.Node->MaxY, c.y + r);
		// Nodes at the deepest level have no children that could have taken the object, so the
		// midline rule applies only above it.
		if (p.Node->Depth < Model::QUADTREE_LEVELS) {
			// A child's square would not hold it: it reaches a midline of the node (to
			// within the rounding of the cell arithmetic, which may place one level up).
			const float midX = p.X0 + p.Size / 2, midZ = p.Z0 + p.Size / 2, slack = 0.01f;
			const bool straddles = (c.x - r < midX + slack && c.x + r > midX - slack) ||
				(c.z - r < midZ + slack && c.z + r > midZ - slack);
			EXPECT_TRUE(straddles);
		}
	}
	Walk(Tree.GetRoot(), -H, -H, Model::TotalQuadTreeSize, [](const QuadTreeNode& node, float, float, float) {
		for (const auto& row : node.Child) {
			for (const auto& child : row) {
				if (!child) continue;
				EXPECT_EQ(child->Parent, &node);
				EXPECT_EQ(child->Depth, node.Depth + 1);
				EXPECT_LE(node.MinY, child->MinY);
				EXPECT_GE(node.MaxY, child->MaxY);
			}
		}
	});
}

// Both objects share the 32-unit cell that starts at 96. Their spans, -1 to 1 and 248 to 252, join
// to -1 to 252, and that union must reach each node up to the root, or culling an ancestor by
// height would hide the high object.
TEST_F(QuadTreeTest, AHigherObjectWidensItsNodeAndEveryAncestor)
{
	Place({100, 0, 100}, 1);
	Probe* high = Place({101, 250, 101}, 2);
	const QuadTreeNode* node = Placements(Tree).at(high).Node;
	ASSERT_EQ(node->Depth, 11);
	for (; node; node = node->Parent) {
		EXPECT_EQ(node->MaxY, 252) << "depth " << node->Depth;
		EXPECT_EQ(node->MinY, -1) << "depth " << node->Depth;
	}
}

TEST_F(QuadTreeTest, ClearDestroysObjectsAndNodesButTheRootIntervalOnlyGrows)
{
	Place({100, 10, 100}, 1);
	Place({0, 20, 0}, 1);
	Place({-5000, 30, 7000}, 1);
	Tree.Clear();
	EXPECT_EQ(Probe::Destroyed, 3);
	EXPECT_EQ(Tree.GetRoot().Objects, nullptr);
	for (const auto& row : Tree.GetRoot().Child) {
		for (const auto& child : row) EXPECT_EQ(child, nullptr);
	}
	// Radius 1 at heights 10 to 30 gives 9 to 31, and Clear leaves it in place. A leftover
	// interval that is too tall only makes culling less sharp; it does not hide objects added
	// later.
	EXPECT_EQ(Tree.GetRoot().MinY, 9);
	EXPECT_EQ(Tree.GetRoot().MaxY, 31);
	// The tree is usable again.
	Probe* again = Place({100, 0, 100}, 0);
	EXPECT_EQ(Placements(Tree).at(again).Node->Depth, 11);
}

// What Render may draw: nodes are culled only when their box is wholly outside a plane
// or wholly beyond range, so the objects whose own sphere test (with the flags they
// were given) passes are exactly those a brute-force filter keeps; and the flags only
// claim planes the object's sphere is wholly inside.
TEST_F(QuadTreeTest, DrawnSetEqualsABruteForceFrustumAndRangeFilter)
{
	std::mt19937 random(11);
	std::uniform_real_distribution<float> coordinate(-1500, 1500), height(-100, 400), unit(0, 1), angle(0, 6.2831853f);
	std::vector<Probe*> probes;
	for (int i = 0; i < 4000; i++) {
		const float scale = unit(random) < 0.05f ? 300.0f : 30.0f;
		probes.push_back(Place({coordinate(random), height(random), coordinate(random)}, unit(random) * scale));
	}
	size_t visible = 0;
	for (int v = 0; v < 60; v++) {
		const vec3 eye(coordinate(random) * 0.8f, height(random), coordinate(random) * 0.8f);
		// Pitch stays within 1.55 radians, just short of straight up or down.
		const float heading = angle(random), pitch = (unit(random) - 0.5f) * 3.1f;
		const vec3 dir(std::cos(heading) * std::cos(pitch), std::sin(pitch), std::sin(heading) * std::cos(pitch));
		// A far plane at 300 cuts before the static render distance does, and one at 2000 lies
		// beyond it, so both limits get to decide.
		const float farZ = v % 3 == 0 ? 300.0f : 2000.0f;
		SCOPED_TRACE(testing::Message() << "view from " << eye << " along " << dir << " far " << farZ);
		ViewState view = MakeTestView(eye, dir, farZ);
		const std::vector<Plane> planes = WorldPlanes(view);

		Probe::Log.clear();
		Tree.Render(view, planes.data());
		std::set<const MObject*> drawn;
		for (const Probe::Drawn& d : Probe::Log) {
			const Probe* p = d.Object;
			const float r = p->Shape.Radius;
			ASSERT_NE(d.ClipFlags, Clip::OUTSIDE);
			EXPECT_LT((p->Location - eye).sqrmag(), RANGE * RANGE);
			// A set bit says the whole sphere is on the inner side of that plane, so its centre
			// must be at least one radius in. A wrong bit would let an object skip a test it
			// needs.
			for (int i = 0; i < Clip::PLANE_COUNT; i++) {
				if (d.ClipFlags & (1 << i)) {
					EXPECT_GE(planes[i].Normal.dot(p->Location) - planes[i].D, r - 0.01f) << "plane " << i;
				}
			}
			// Nodes are culled as a whole, so the log may hold objects that are themselves out of
			// view. They are filtered here with the flags they were given, while the scan below
			// passes 0 and takes nothing for granted.
			if (Clip::ComputeSphereVisibility(p->Location, r, planes.data(), d.ClipFlags) != Clip::OUTSIDE) {
				EXPECT_TRUE(drawn.insert(p).second) << "drawn twice";
			}
		}
		std::set<const MObject*> expected;
		for (const Probe* p : probes) {
			if ((p->Location - eye).sqrmag() < RANGE * RANGE &&
				Clip::ComputeSphereVisibility(p->Location, p->Shape.Radius, planes.data(), 0) != Clip::OUTSIDE) {
				expected.insert(p);
			}
		}
		EXPECT_EQ(drawn, expected);
		visible += expected.size();
	}
	// Without this, views that saw nothing would pass by comparing empty sets.
	EXPECT_GT(visible, 1000u) << "the views should see a good part of the objects";
}

TEST_F(QuadTreeTest, RangeCutsAtTheStaticRenderDistance)
{
	// Each pair: one object 549 units from the viewer, one 551, in a node only partly
	// in range: a 32-unit cell, and the root's own list.
	const Probe* deepNear = Place({649, 0, 100}, 0);
	// Shares the 32-unit cell of deepNear, whose x runs from 640 to 672, so the cell cannot be
	// accepted or rejected as a whole and the objects must be measured one by one.
	const Probe* deepFar = Place({651, 0, 110}, 0);
	// A radius of 1 at x = 0 crosses the world's midline, which keeps both of these in the root's
	// list.
	const Probe* rootNear = Place({0, 0, 549}, 1);
	const Probe* rootFar = Place({0, 0, -551}, 1);
	ASSERT_EQ(Placements(Tree).at(deepNear).Node->Depth, 11);
	ASSERT_EQ(Placements(Tree).at(rootNear).Node->Depth, 0);

	const std::vector<const MObject*> east = DrawnFrom(MakeTestView({100, 0, 100}, XAxis));
	EXPECT_EQ(std::count(east.begin(), east.end(), deepNear), 1);
	EXPECT_EQ(std::count(east.begin(), east.end(), deepFar), 0);
	const std::vector<const MObject*> south = DrawnFrom(MakeTestView({0, 0, 0}, ZAxis));
	EXPECT_EQ(std::count(south.begin(), south.end(), rootNear), 1);
	// The viewer faces rootFar, so only its distance can keep it from being drawn.
	const std::vector<const MObject*> north = DrawnFrom(MakeTestView({0, 0, 0}, -ZAxis));
	EXPECT_EQ(std::count(north.begin(), north.end(), rootFar), 0);
}

// Each probe adds one triangle, so one pass over two probes counts 2 and a second pass with the
// same frame number brings it to 4. A changed frame number is what restarts the count, so the two
// views must not share one.
TEST_F(QuadTreeTest, TrianglesOfOneFrameAddUpAndANewFrameStartsFromZero)
{
	Model::SetStaticObjectStore(&Tree);
	Place({100, 0, 100}, 1);
	Place({105, 0, 95}, 1);
	ViewState first = MakeTestView({0, 0, 100}, XAxis, 2000, 70001);
	Model::Render(first);
	EXPECT_EQ(Model::GetRenderedTriangleCount(), 2);
	Model::Render(first); // the near pass of the same frame
	EXPECT_EQ(Model::GetRenderedTriangleCount(), 4);
	ViewState second = MakeTestView({0, 0, 100}, XAxis, 2000, 70002);
	Model::Render(second);
	EXPECT_EQ(Model::GetRenderedTriangleCount(), 2);
	// The registry would otherwise keep a pointer to this fixture's tree after it is gone. The
	// checks above are EXPECT and not ASSERT, so a failed one still reaches this line.
	Model::SetStaticObjectStore(nullptr);
}

// The nearest contact of a mover's path with any object, as a scan of every object
// finds it.
bool BruteForceContact(const std::vector<Probe*>& probes, Collide::ContactInfo* result,
	const Collide::SegmentInfo& segment, const Collide::CylinderInfo& mover)
{
	Collide::SegmentInfo remaining = segment;
	bool hit = false;
	for (Probe* p : probes) {
		if (p->CheckForContact(result, remaining, mover)) {
			hit = true;
			// Cutting the path at the hit leaves later objects only the stretch up to it, so the
			// result ends as the nearest contact whatever the order.
			remaining.Length = result->Distance;
		}
	}
	return hit;
}

TEST_F(QuadTreeTest, NearestContactEqualsABruteForceScan)
{
	std::mt19937 random(23);
	std::uniform_real_distribution<float> coordinate(-300, 300), height(0, 60), unit(0, 1);
	std::vector<Probe*> probes;
	for (int i = 0; i < 1500; i++) {
		SModel* solid = Cylinder(0.3f + unit(random) * 3, 1 + unit(random) * 12);
		// One object in five gets a visual that may be much wider than its solid, which can put it
		// in a larger node than the solid alone would need.
		const float visual = unit(random) < 0.2f ? unit(random) * 40 : 0;
		probes.push_back(Place({coordinate(random), height(random), coordinate(random)}, visual, solid));
	}
	const Collide::CylinderInfo mover = MDynamic::MOVER_CYLINDER;
	int hits = 0;
	for (int s = 0; s < 3000; s++) {
		Collide::SegmentInfo segment;
		segment.Start = vec3(coordinate(random), height(random), coordinate(random));
		vec3 direction(unit(random) - 0.5f, (unit(random) - 0.5f) * (s % 4 == 0 ? 4.0f : 0.3f), unit(random) - 0.5f);
		if (s % 50 == 0) direction = YAxis * -1.0f; // straight down
		direction.normalize();
		segment.Direction = direction;
		// A path of zero length asks only about contact at its start. These paths are also among
		// the straight-down ones, since 100 is a multiple of 50.
		segment.Length = s % 100 == 0 ? 0.0f : unit(random) * 80;
		SCOPED_TRACE(testing::Message() << "segment from " << segment.Start << " along " << direction << " length "
										<< segment.Length);

		Collide::ContactInfo fromTree, fromScan;
		const bool treeHit = Tree.CheckForContact(&fromTree, segment, mover);
		const bool scanHit = BruteForceContact(probes, &fromScan, segment, mover);
		ASSERT_EQ(treeHit, scanHit);
		if (!treeHit) continue;
		hits++;
		// No tolerance here: both searches end in the same per-object test, so the order of visits
		// must not change the smallest distance.
		EXPECT_EQ(fromTree.Distance, fromScan.Distance);
		// Equal distances of different objects only arise for starts inside two solids.
		if (fromTree.Distance > 0) {
			EXPECT_TRUE(Near(fromTree.Location, fromScan.Location, 1e-3f));
			EXPECT_TRUE(Near(fromTree.Normal, fromScan.Normal, 1e-3f));
		}
	}
	// Of 3000 paths at least a tenth must hit and a tenth must miss, so neither outcome goes
	// untested.
	EXPECT_GT(hits, 300);
	EXPECT_LT(hits, 2700);
}

TEST_F(QuadTreeTest, ReportsTheNearerOfTwoContactsWhicheverNodeHoldsIt)
{
	// The visual radius is 0, so the solid's enclosing radius, sqrt(1 + 4) or about 2.24, decides
	// the placement. At x = 0 it crosses the midline; at x = 6 it spans about 3.8 to 8.2 and fits
	// a 32-unit cell.
	const Probe* atRoot = Place({0, 0, 10}, 0, Cylinder(1, 4));  // straddles x = 0
	const Probe* deep = Place({6, 0, 10}, 0, Cylinder(1, 4));
	ASSERT_EQ(Placements(Tree).at(atRoot).Node->Depth, 0);
	ASSERT_EQ(Placements(Tree).at(deep).Node->Depth, 11);
	const Collide::CylinderInfo mover = MDynamic::MOVER_CYLINDER;

	struct Case {
		vec3 Start, Direction;
		float ContactX;
	};
	// ContactX is where the mover's centre stops, 2 units from the solid's axis: 0 - 2 = -2 from
	// the west and 6 + 2 = 8 from the east. Both paths are long enough to cross both solids, so
	// stopping at the first node with a hit would fail one of the cases.
	const Case cases[] = {
		{{-10, 0, 10}, XAxis, -2},  // the root's object first
		{{15, 0, 10}, -XAxis, 8},   // the deep one first
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "from " << c.Start);
		Collide::ContactInfo contact;
		ASSERT_TRUE(Tree.CheckForContact(&contact, {c.Start, c.Direction, 30}, mover));
		EXPECT_NEAR(contact.Location.x, c.ContactX, 1e-4f);
		EXPECT_NEAR(contact.Distance, std::fabs(c.ContactX - c.Start.x), 1e-4f);
	}
	Collide::ContactInfo contact;
	EXPECT_FALSE(Tree.CheckForContact(&contact, {{-10, 50, 10}, XAxis, 30}, mover)) << "passes above both";
}

// Objects that reach outside the world square grow the root's box: a viewer next to
// one still draws it and a mover still hits it.
TEST_F(QuadTreeTest, ObjectsOutsideTheWorldSquareAreStillDrawnAndHit)
{
	const vec3 locations[] = {{-33000, 0, 0}, {32767.5f, 0, 10}, {0, 0, 40000}, {-32768.5f, 0, 100}, {-40000, 0, -40000}};
	for (const vec3& location : locations) {
		SCOPED_TRACE(testing::Message() << "object at " << location);
		// With a tree of its own, each object has to stretch the root's box by itself.
		StaticQuadTree tree;
		auto* probe = new Probe(location, 1, Cylinder(1, 4));
		tree.Add(probe);
		EXPECT_LE(tree.GetMinX(), location.x - 1);
		EXPECT_GE(tree.GetMaxX(), location.x + 1);
		EXPECT_LE(tree.GetMinZ(), location.z - 1);
		EXPECT_GE(tree.GetMaxZ(), location.z + 1);

		ViewState view = MakeTestView(location - vec3(20, 0, 0), XAxis);
		const std::vector<Plane> planes = WorldPlanes(view);
		Probe::Log.clear();
		tree.Render(view, planes.data());
		ASSERT_EQ(Probe::Log.size(), 1u);
		EXPECT_EQ(Probe::Log[0].Object, probe);

		Collide::ContactInfo contact;
		ASSERT_TRUE(tree.CheckForContact(&contact, {location - vec3(10, 0, 0), XAxis, 20}, MDynamic::MOVER_CYLINDER));
		// The path starts 10 units before the axis and contact comes 2 units short of it, leaving
		// 8. Floats near 33000 are about 0.004 apart, so the tolerance is wider than in the tests
		// near the origin.
		EXPECT_NEAR(contact.Distance, 8, 1e-2f);
	}
}

} // namespace
