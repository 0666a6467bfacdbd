#include "core/binaryreader.h"
#include "core/config.h"
#include "core/console.h"
#include "core/error.h"
#include "core/scripthost.h"
#include "terrain/heightfield.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshinternal.h"
#include "tests/math/vec3_expect.h"
#include "tests/support/tempdir.h"
#include "tests/terrain/terrainmesh_testtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using TerrainMesh::qsquare;
using TerrainMesh::quadcornerdata;
using TestTree::TerrainTest;

namespace {

class TerrainMeshTest : public TerrainTest {};

std::vector<uint8_t> Records(const std::vector<Heightfield::NodeRecord>& records)
{
	BinaryWriter writer;
	for (const Heightfield::NodeRecord& r : records) Heightfield::WriteNodeRecord(writer, r);
	return writer.Data();
}

int64_t FullTreeSize(int level)
{
	return ((int64_t(1) << (2 * (level + 1))) - 1) / 3;
}

// A section of exactly `count` records: each node hands out what is left to its
// children in file order, each child taking at most a full subtree.
void WriteTreeOfSize(BinaryWriter& writer, int level, int64_t count)
{
	int64_t share[4] = {};
	int64_t left = count - 1;
	uint8_t mask = 0;
	for (int i = 0; i < 4 && level > 0; i++) {
		share[i] = std::min(left, FullTreeSize(level - 1));
		left -= share[i];
		if (share[i]) mask |= uint8_t(1 << Heightfield::CHILD_ORDER[i]);
	}
	Heightfield::WriteNodeRecord(writer, {1, 2, 3, mask});
	for (int i = 0; i < 4; i++) {
		if (share[i]) WriteTreeOfSize(writer, level - 1, share[i]);
	}
}

std::vector<uint8_t> TreeOfSize(int count)
{
	BinaryWriter writer;
	WriteTreeOfSize(writer, TerrainMesh::ROOT_LEVEL, count);
	return writer.Data();
}

TEST_F(TerrainMeshTest, NothingLoadedAnswersZeroAndNoHit)
{
	EXPECT_EQ(TerrainMesh::GetHeight(10, -20), 0.0f);
	EXPECT_EQ(TerrainMesh::CheckForRayHit(vec3(0, 100, 0), vec3(0, -1, 0)), -1.0f);
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), 0);
	EXPECT_EQ(TerrainMesh::GetHeightToMetersFactor(), 0.0625f);
}

TEST_F(TerrainMeshTest, HeapHandsOutLowestRecordFirstAndReusesFreedOnes)
{
	const TerrainMesh::NodeIndex a = qsquare::Allocate();
	const TerrainMesh::NodeIndex b = qsquare::Allocate();
	EXPECT_EQ(qsquare::At(a), &qsquare::HeapBlock[0]->Record[0]);
	EXPECT_EQ(qsquare::At(b), &qsquare::HeapBlock[0]->Record[1]);
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), 2);
	qsquare::Free(a);
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), 1);
	EXPECT_EQ(qsquare::Allocate(), a);
	uint32_t first = 0, second = 0;
	ASSERT_TRUE(TerrainMesh::GetHeapBlockGuards(0, &first, &second));
	EXPECT_EQ(first, TerrainMesh::HEAP_GUARD);
	EXPECT_EQ(second, TerrainMesh::HEAP_GUARD);
	EXPECT_FALSE(TerrainMesh::GetHeapBlockGuards(1, &first, &second));
}

TEST_F(TerrainMeshTest, FullHeapThrowsOrReportsAndRecoversAfterAFree)
{
	TerrainMesh::NodeIndex last = 0;
	for (int i = 0; i < TerrainMesh::MAX_SQUARES; i++) last = qsquare::Allocate();
	EXPECT_EQ(qsquare::HeapBlockCount, TerrainMesh::MQHBLOCKS);
	EXPECT_EQ(qsquare::At(last), &qsquare::HeapBlock[TerrainMesh::MQHBLOCKS - 1]->Record[TerrainMesh::SQUARES_PER_BLOCK - 1]);
	try {
		qsquare::Allocate();
		ADD_FAILURE() << "allocated past the capacity";
	} catch (const Error& e) {
		EXPECT_STREQ(e.GetMessage(), "TerrainMesh::qsquare::new() -- heap is full.");
	}
	EXPECT_EQ(qsquare::TryAllocate(), 0u);
	qsquare::Free(last);
	EXPECT_EQ(qsquare::TryAllocate(), last);
	for (int i = 0; i < TerrainMesh::MQHBLOCKS; i++) {
		uint32_t first = 0, second = 0;
		ASSERT_TRUE(TerrainMesh::GetHeapBlockGuards(i, &first, &second));
		ASSERT_EQ(first, TerrainMesh::HEAP_GUARD);
		ASSERT_EQ(second, TerrainMesh::HEAP_GUARD);
	}
}

TEST_F(TerrainMeshTest, LoadingMoreNodesThanTheHeapHoldsIsTheHeapFullError)
{
	EXPECT_NO_THROW(TestTree::LoadBytes(TreeOfSize(TerrainMesh::MAX_SQUARES)));
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), TerrainMesh::MAX_SQUARES);
	try {
		TestTree::LoadBytes(TreeOfSize(TerrainMesh::MAX_SQUARES + 1));
		ADD_FAILURE() << "loaded";
	} catch (const Error& e) {
		EXPECT_STREQ(e.GetMessage(), "TerrainMesh::qsquare::new() -- heap is full.");
	}
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), 0);
	EXPECT_EQ(TerrainMesh::Root, nullptr);
}

TEST_F(TerrainMeshTest, SecondLoadCountsOnlyTheNewTree)
{
	const Heightfield::Tree big = TestTree::MixedTree();
	const Heightfield::Tree small =
		Heightfield::BuildTree(TestTree::Noise, [](const Heightfield::NodeBox& b) { return b.Level >= 13; });
	TestTree::LoadTree(big);
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), static_cast<int>(big.Nodes.size()));
	TestTree::LoadTree(small);
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), static_cast<int>(small.Nodes.size()));
	EXPECT_EQ(qsquare::HeapBlockCount, 1);
	TerrainMesh::Clear();
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), 0);
	EXPECT_EQ(TerrainMesh::Root, nullptr);
	EXPECT_EQ(TerrainMesh::GetHeight(0, 0), 0.0f);
}

TEST_F(TerrainMeshTest, LoadFromFileLeavesTheFileAtTheNextSection)
{
	TempDir dir;
	const std::string path = dir / "mountain.vmt";
	BinaryWriter writer;
	writer.U32(0x11111111); // stands in for the file header
	const std::vector<uint8_t> section = TestTree::SectionBytes(TestTree::MixedTree());
	writer.Write(section.data(), section.size());
	writer.U32(0x22222222);
	WriteFileAtomically(path, writer.Data());

	FILE* f = std::fopen(path.c_str(), "rb");
	ASSERT_TRUE(f);
	ASSERT_EQ(std::fseek(f, 4, SEEK_SET), 0);
	EXPECT_NO_THROW(TerrainMesh::Load(f));
	uint8_t next[4] = {};
	EXPECT_EQ(std::fread(next, 1, 4, f), 4u);
	EXPECT_EQ(next[0], 0x22);
	EXPECT_EQ(next[3], 0x22);
	std::fclose(f);
}

TEST_F(TerrainMeshTest, LoadingTicksTheLoadingScreen)
{
	static int ticks;
	ticks = 0;
	TerrainMesh::SetLoadingTickCallback([] { ticks++; });
	TestTree::LoadBytes(TreeOfSize(40000));
	// 40000 node loads tick every 8192, 40000 activation passes every 4096.
	EXPECT_GE(ticks, 4 + 9);
	EXPECT_LE(ticks, 5 + 10);
}

using BoxKey = std::tuple<int, int, int>;

std::map<BoxKey, qsquare*> NodesByBox()
{
	std::map<BoxKey, qsquare*> nodes;
	TestTree::ForEachNode([&](const quadcornerdata& cd) { nodes[{cd.Level, cd.OriginX, cd.OriginZ}] = cd.Square; });
	return nodes;
}

qsquare* Find(const std::map<BoxKey, qsquare*>& nodes, int level, int x, int z)
{
	const auto it = nodes.find({level, x, z});
	return it == nodes.end() ? nullptr : it->second;
}

constexpr int DIR_X[4] = {1, 0, -1, 0};
constexpr int DIR_Z[4] = {0, -1, 0, 1};

TEST_F(TerrainMeshTest, GetNeighborAgreesWithCoordinates)
{
	TestTree::LoadTree(TestTree::MixedTree());
	const auto nodes = NodesByBox();
	int found = 0;
	TestTree::ForEachNode([&](const quadcornerdata& cd) {
		const int whole = 2 << cd.Level;
		for (int dir = 0; dir < 4; dir++) {
			qsquare* expected = Find(nodes, cd.Level, cd.OriginX + DIR_X[dir] * whole, cd.OriginZ + DIR_Z[dir] * whole);
			ASSERT_EQ(qsquare::GetNeighbor(dir, cd), expected)
				<< "level " << cd.Level << " at " << cd.OriginX << ", " << cd.OriginZ << " dir " << dir;
			found += expected != nullptr;
		}
	});
	EXPECT_GT(found, 100);
}

// The north and west heights are not stored: they are the neighbours' south and east,
// or the midpoint of the edge where there is no neighbour.
TEST_F(TerrainMeshTest, NorthAndWestHeightsComeFromNeighbours)
{
	TestTree::LoadTree(TestTree::MixedTree());
	const auto nodes = NodesByBox();
	int boundary = 0;
	TestTree::ForEachNode([&](const quadcornerdata& cd) {
		const int whole = 2 << cd.Level;
		const qsquare* s = cd.Square;
		const qsquare* north = Find(nodes, cd.Level, cd.OriginX, cd.OriginZ - whole);
		const qsquare* west = Find(nodes, cd.Level, cd.OriginX - whole, cd.OriginZ);
		const int expectedNorth = north ? north->Height[1 + TerrainMesh::SOUTH]
			: (cd.Corner[TerrainMesh::NE] + cd.Corner[TerrainMesh::NW]) / 2;
		const int expectedWest = west ? west->Height[1 + TerrainMesh::EAST]
			: (cd.Corner[TerrainMesh::NW] + cd.Corner[TerrainMesh::SW]) / 2;
		ASSERT_EQ(s->Height[1 + TerrainMesh::NORTH], expectedNorth) << cd.OriginX << ", " << cd.OriginZ;
		ASSERT_EQ(s->Height[1 + TerrainMesh::WEST], expectedWest) << cd.OriginX << ", " << cd.OriginZ;
		boundary += !north;
	});
	EXPECT_GT(boundary, 10);
}

TEST_F(TerrainMeshTest, HeightBoundsCoverEverySubtree)
{
	// Heights near the top of the range exercise the clamping of the bounds.
	TestTree::LoadTree(TestTree::MixedTree([](int x, int z) { return uint16_t(TestTree::Noise(x, z) * 4 + 3); }));
	std::function<void(const quadcornerdata&, int*, int*)> check = [&](const quadcornerdata& cd, int* lo, int* hi) {
		const qsquare* s = cd.Square;
		*lo = 65535;
		*hi = 0;
		for (int h : s->Height) *lo = std::min(*lo, h), *hi = std::max(*hi, h);
		for (int h : cd.Corner) *lo = std::min(*lo, h), *hi = std::max(*hi, h);
		for (int i = 0; i < 4 && cd.Level > 0; i++) {
			quadcornerdata child;
			s->SetupCornerData(&child, cd, i);
			if (!child.Square) continue;
			int childLo, childHi;
			check(child, &childLo, &childHi);
			*lo = std::min(*lo, childLo);
			*hi = std::max(*hi, childHi);
		}
		ASSERT_LE(s->MinHeight * 256, *lo);
		ASSERT_GE(std::min(s->MaxHeight * 256, 65280), std::min(*hi, 65280));
		ASSERT_LE(s->MaxHeight - s->MinHeight, (*hi + 255) / 256 - *lo / 256);
	};
	int lo, hi;
	check(TerrainMesh::RootCornerData, &lo, &hi);
}

TEST_F(TerrainMeshTest, ActivationIndexEncodesDistanceLogarithmically)
{
	const std::pair<float, int> cases[] = {
		{0.0f, 0}, {-5.0f, 0}, {1.0f, 16}, {1.7182817f, 24}, {3200.0f, 192}, {1e9f, 255},
	};
	for (const auto& [distance, index] : cases) EXPECT_EQ(TerrainMesh::ADToIndex(distance), index) << distance;
	EXPECT_EQ(TerrainMesh::ActivationDistance(16), 128.0f);
}

TEST_F(TerrainMeshTest, ActivationOfALoneRootComesFromItsMissingChildren)
{
	// Centre 100 m over corners at 0: each quadrant's bilinear centre (25 m) is 25 m
	// below its diagonal midpoint (50 m): 400 units x 8 = 3200 m.
	TestTree::LoadBytes(Records({{1600, 0, 0, 0}}));
	for (int i = 0; i < 4; i++) EXPECT_EQ(TerrainMesh::Root->ChildActivation[i], 192) << i;
	EXPECT_EQ(TerrainMesh::Root->EdgeActivation[0], 0);
	EXPECT_EQ(TerrainMesh::Root->EdgeActivation[1], 0);
}

TEST_F(TerrainMeshTest, MissingDescendantRaisesAncestorsFromFarEnoughAway)
{
	// Root and its NE child flat; NE's SW child G has a 50 m centre and no children.
	TestTree::LoadBytes(Records({{0, 0, 0, 1 << TerrainMesh::NE}, {0, 0, 0, 1 << TerrainMesh::SW}, {800, 0, 0, 0}}));
	const qsquare* root = TerrainMesh::Root;
	const qsquare* ne = root->GetChild(TerrainMesh::NE);
	ASSERT_TRUE(ne);
	const qsquare* g = ne->GetChild(TerrainMesh::SW);
	ASSERT_TRUE(g);
	// G's missing children: bilinear centre 200 against diagonal midpoint 400, 1600 m.
	for (int i = 0; i < 4; i++) EXPECT_EQ(g->ChildActivation[i], TerrainMesh::ADToIndex(1600)) << i;
	// G's own entry: its half size 8192 m beats its centre error 6400 m, and the walk
	// from its children (5793 m + 1600 m) does not raise it.
	EXPECT_EQ(ne->ChildActivation[TerrainMesh::SW], TerrainMesh::ADToIndex(8192));
	// NE's own entry would be its half size, 16384 m; G's farthest missing child,
	// centred at (4096, -4096), is 12288 x sqrt 2 m from NE's centre and raises it.
	const uint8_t raised = TerrainMesh::ADToIndex(12288 * 1.4142135f + 1600);
	EXPECT_GT(raised, TerrainMesh::ADToIndex(16384));
	EXPECT_EQ(root->ChildActivation[TerrainMesh::NE], raised);
	// The root's missing flat quadrants have no error at all.
	EXPECT_EQ(root->ChildActivation[TerrainMesh::SW], 0);
}

TEST_F(TerrainMeshTest, HeightIsBilinearInsideAQuadrant)
{
	// Root alone: centre 100 m, east 40 m, south 20 m; north and west interpolate the
	// zero corners.
	TestTree::LoadBytes(Records({{1600, 640, 320, 0}}));
	struct Case {
		float X, Z, Expected;
	};
	const Case cases[] = {
		{0, 0, 100},                 // centre vertex
		{32768, 0, 40},              // east midpoint
		{0, 32768, 20},              // south midpoint
		{0, -32768, 0},              // north midpoint
		{-32768, -32768, 0},         // corner
		{16384, -16384, (100 + 40) / 4.0f},
		{16384, 16384, (100 + 40 + 20) / 4.0f},
		{-16384, 16384, (100 + 20) / 4.0f},
		{8192, 0, 100 * 0.75f + 40 * 0.25f},
	};
	for (const Case& c : cases) EXPECT_NEAR(TerrainMesh::GetHeight(c.X, c.Z), c.Expected, 1e-4) << c.X << ", " << c.Z;
}

TEST_F(TerrainMeshTest, PointsOnCentreLinesGetOneHeightFromEitherSide)
{
	// Uniform detail around the origin, so every line below is shared by nodes of one
	// level: the centre lines of nodes of levels 4 to 15, and one that is none.
	TestTree::LoadTree(Heightfield::BuildTree(TestTree::Noise, [](const Heightfield::NodeBox& b) {
		return b.Level >= 4 && TestTree::Near(b, 0, 0, 700);
	}));
	for (int line : {0, 128, -256, 16, -48, 101}) {
		for (float along = -600.3f; along < 600; along += 13.7f) {
			const float x = float(line);
			const float on = TerrainMesh::GetHeight(x, along);
			EXPECT_NEAR(TerrainMesh::GetHeight(std::nextafter(x, -1e6f), along), on, 1e-3) << line << ", " << along;
			EXPECT_NEAR(TerrainMesh::GetHeight(std::nextafter(x, 1e6f), along), on, 1e-3) << line << ", " << along;
			EXPECT_NEAR(TerrainMesh::GetHeight(along, std::nextafter(x, 1e6f)), TerrainMesh::GetHeight(along, x), 1e-3);
		}
	}
}

// Nodes the level-of-detail update creates (not Static) must not change physics:
// queries answer from the loaded tree only, whatever any view has refined.
TEST_F(TerrainMeshTest, OnDemandNodesDoNotChangeQueries)
{
	TestTree::LoadTree(TestTree::MixedTree());
	const std::vector<std::pair<float, float>> points = {{100.3f, -300.2f}, {-2000, 1500}, {20000.5f, -9000}, {3, 4}};
	std::vector<float> before;
	for (auto [x, z] : points) before.push_back(TerrainMesh::GetHeight(x, z));
	const vec3 origin(-2500, 2000, 1800), dir = vec3(1, -0.3f, -0.4f).normalize();
	const float hitBefore = TerrainMesh::CheckForRayHit(origin, dir);

	// Fill every empty quadrant with an on-demand child, as a view close by would, with heights a
	// refinement that rounds differently could produce.
	std::vector<std::pair<qsquare*, quadcornerdata>> open;
	TestTree::ForEachNode([&](const quadcornerdata& cd) {
		if (cd.Level > 0) open.push_back({cd.Square, cd});
	});
	for (auto& [s, cd] : open) {
		for (int i = 0; i < 4; i++) {
			if (s->Child[i]) continue;
			quadcornerdata q;
			s->SetupCornerData(&q, cd, i);
			s->Child[i] = qsquare::Allocate();
			q.Square = qsquare::At(s->Child[i]);
			q.Square->InitFromCorners(q);
			q.Square->Height[0] += 300;
		}
	}
	for (size_t i = 0; i < points.size(); i++)
		EXPECT_EQ(TerrainMesh::GetHeight(points[i].first, points[i].second), before[i]) << i;
	EXPECT_EQ(TerrainMesh::CheckForRayHit(origin, dir), hitBefore);
}

TEST_F(TerrainMeshTest, NormalOfAPlaneIsItsNormal)
{
	// 1/16 m rise per metre east and 1/8 m per metre south, refined around the probes.
	auto plane = [](int x, int z) { return uint16_t(std::clamp(10000 + x + 2 * z, 0, 65535)); };
	TestTree::LoadTree(Heightfield::BuildTree(plane, [](const Heightfield::NodeBox& b) {
		return TestTree::Near(b, 0, 0, 300) && b.Level >= 3;
	}));
	const vec3 expected = vec3(-0.0625f, 1, -0.125f).normalize();
	for (auto [x, z] : {std::pair{0.0f, 0.0f}, {17.3f, -40.1f}, {-100.5f, 99.5f}}) {
		vec3 normal;
		const float height = TerrainMesh::GetHeightAndNormal(x, z, &normal);
		EXPECT_NEAR(height, (10000 + x + 2 * z) / 16, 1.0 / 32) << x << ", " << z;
		EXPECT_NEAR(normal.x, expected.x, 1e-3);
		EXPECT_NEAR(normal.y, expected.y, 1e-3);
		EXPECT_NEAR(normal.z, expected.z, 1e-3);
		EXPECT_NEAR(normal.magnitude(), 1, 1e-5);
	}
}

// The reference: the first parameter at which the ray is below the surface, by steps
// of `step` and then bisection, within the terrain square; -1 when there is none.
float MarchRay(const vec3& origin, const vec3& dir, float step, float maxT)
{
	auto below = [&](float t) {
		const vec3 p = origin + dir * t;
		return TerrainMesh::GetHeight(p.x, p.z) > p.y;
	};
	if (below(0)) return 0;
	for (float t = step; t <= maxT; t += step) {
		const vec3 p = origin + dir * t;
		if (std::fabs(p.x) > 32768 || std::fabs(p.z) > 32768) return -1;
		if (!below(t)) continue;
		float above = t - step;
		for (int i = 0; i < 40; i++) {
			const float middle = (above + t) / 2;
			(below(middle) ? t : above) = middle;
		}
		return t;
	}
	return -1;
}

struct RayCase {
	const char* Name;
	vec3 Origin;
	vec3 Dir;
	float Step;       // of the reference march
	float MaxT;       // beyond it the ray is above everything or outside the square
	bool SingleCrossing;
};

void ExpectRayAgreesWithMarch(const RayCase& c)
{
	SCOPED_TRACE(c.Name);
	const vec3 dir = vec3(c.Dir).normalize();
	const float marched = MarchRay(c.Origin, dir, c.Step, c.MaxT);
	const float t = TerrainMesh::CheckForRayHit(c.Origin, dir);
	ASSERT_EQ(t >= 0, marched >= 0) << "ray test " << t << ", march " << marched;
	if (t < 0) return;
	const vec3 p = c.Origin + dir * t;
	EXPECT_NEAR(p.y, TerrainMesh::GetHeight(p.x, p.z), 2e-3 * std::max(1.0f, t / 1000)) << "t " << t;
	if (c.SingleCrossing) {
		EXPECT_NEAR(t, marched, c.Step * 1.01f);
	}
}

TEST_F(TerrainMeshTest, RayTestAgreesWithDenseMarch)
{
	// A plateau at 1100 m over the middle of the map, above hills of 980 to 1020 m.
	auto plateau = [](int x, int z) {
		return std::abs(x) <= 2048 && std::abs(z) <= 2048 ? uint16_t(17600) : TestTree::Hills(x, z);
	};
	TestTree::LoadTree(Heightfield::BuildTree(plateau, [](const Heightfield::NodeBox& b) {
		return b.Level >= 6 && TestTree::Near(b, 0, 0, 3000);
	}));
	const RayCase cases[] = {
		{"flat, steep", vec3(100, 1150, 100), vec3(1, -1, 0.5f), 0.1f, 200, true},
		// Shallower rays than this are limited by the float precision of the ray itself.
		{"flat, grazing down", vec3(-1500, 1100.5f, 300), vec3(1, -1e-3f, 0.2f), 0.5f, 3000, true},
		{"flat, grazing up", vec3(-1500, 1100.001f, 300), vec3(1, 1e-4f, 0.2f), 0.5f, 6000, false},
		{"vertical down", vec3(1000.3f, 1500, -700.7f), vec3(0, -1, 0), 0.1f, 500, true},
		// Starts inside: the march stops at once, the ray test finds the way out.
		{"vertical up from below", vec3(-333, 1050, 444), vec3(0, 1, 0), 0.1f, 100, false},
		{"vertical up from above", vec3(-333, 1150, 444), vec3(0, 1, 0), 0.1f, 4000, false},
		{"off the plateau into the hills", vec3(1800, 1160, -1900), vec3(1, -0.05f, -0.3f), 0.1f, 10000, false},
		{"over the hills", vec3(2100, 1030, 2100), vec3(1, 0.01f, 1), 0.5f, 10000, false},
	};
	for (const RayCase& c : cases) ExpectRayAgreesWithMarch(c);
	EXPECT_EQ(TerrainMesh::CheckForRayHit(vec3(NAN, 1000, 0), vec3(0, -1, 0)), -1);
}

TEST_F(TerrainMeshTest, RayTestOnLargeTwistedPatches)
{
	// A lone root with a 100 m centre: every quadrant is a 32 km patch with one raised
	// corner, twisted so gently that its quadratic term is tiny per metre.
	TestTree::LoadBytes(Records({{1600, 0, 0, 0}}));
	const RayCase cases[] = {
		{"shallow across NW", vec3(-32000, 60, -20000), vec3(1, -0.001f, 0.3f), 0.5f, 70000, true},
		{"shallow across SE", vec3(30000, 70, 31000), vec3(-1, -0.002f, -0.9f), 0.5f, 70000, true},
		{"rising from inside", vec3(-20000, 10, -20000), vec3(1, 0.004f, 1), 0.5f, 70000, false},
		{"diagonal", vec3(-32000, 30, -32000), vec3(1, 0.0005f, 1), 0.5f, 70000, false},
	};
	for (const RayCase& c : cases) ExpectRayAgreesWithMarch(c);
}

TEST_F(TerrainMeshTest, RayReportsTheFirstQuadrantInOrderNotTheNearestHit)
{
	// Two 100 m bumps: the NW child's and the NE child's centres. A level ray from the
	// west meets the NW bump first, but NE is tested first.
	TestTree::LoadBytes(Records({{0, 0, 0, 3}, {1600, 0, 0, 0}, {1600, 0, 0, 0}}));
	const vec3 origin(-31000, 50, -16000), dir(1, 0, 0);
	const float nearest = MarchRay(origin, dir, 1, 64000);
	ASSERT_GT(nearest, 0);
	ASSERT_LT(nearest, 10000);
	const float t = TerrainMesh::CheckForRayHit(origin, dir);
	EXPECT_GT(t, 31000); // east of x = 0
	EXPECT_NEAR(TerrainMesh::GetHeight(origin.x + t, origin.z), 50, 1e-2);
}

struct PatchCase {
	const char* Name;
	uint16_t Corners[4];
	vec3 Origin;
	vec3 Dir;
	float Expected; // -1 for a miss
};

TEST_F(TerrainMeshTest, RayAgainstOneBilinearPatch)
{
	// Patch [10, 20] x [30, 40]; corners NE, NW, SW, SE in 1/16 m.
	const PatchCase cases[] = {
		{"flat, straight down", {160, 160, 160, 160}, vec3(15, 30, 35), vec3(0, -1, 0), 20},
		{"flat, up from below", {160, 160, 160, 160}, vec3(15, 4, 35), vec3(0, 1, 0), 6},
		{"flat, pointing away", {160, 160, 160, 160}, vec3(15, 30, 35), vec3(0, 1, 0), -1},
		{"flat, level ray", {160, 160, 160, 160}, vec3(0, 30, 35), vec3(1, 0, 0), -1},
		{"flat, lands outside", {160, 160, 160, 160}, vec3(15, 30, 35), vec3(0.6f, -0.8f, 0), -1},
		{"flat, on the edge", {160, 160, 160, 160}, vec3(10, 30, 40), vec3(0, -1, 0), 20},
		// h = 20 u: 20 - 0.8 t = 1.2 t.
		{"slope, oblique", {320, 0, 0, 320}, vec3(10, 20, 35), vec3(0.6f, -0.8f, 0), 10},
		// h = 2 u v: along the diagonal u = v = s the ray is at 3 - 2 s, meeting
		// 2 s^2 at s = 0.82; checked on the surface.
		{"twisted, diagonal", {0, 0, 0, 32}, vec3(10, 3, 30), vec3(1, -0.2f, 1), -2},
	};
	for (const PatchCase& c : cases) {
		SCOPED_TRACE(c.Name);
		const vec3 dir = vec3(c.Dir).normalize();
		const float t = TerrainMesh::CheckRayAgainstBilinearPatch(10, 30, 10, c.Corners, c.Origin, dir);
		if (c.Expected == -1) {
			EXPECT_EQ(t, -1);
		} else if (c.Expected >= 0) {
			EXPECT_NEAR(t, c.Expected, 1e-4);
		} else {
			ASSERT_GE(t, 0);
			const vec3 p = c.Origin + dir * t;
			const float u = (p.x - 10) / 10, v = (p.z - 30) / 10;
			EXPECT_NEAR(p.y, 2 * u * v, 1e-5);
		}
	}
}

TEST_F(TerrainMeshTest, CoarseMarchFindsThePointOnTheSurface)
{
	TestTree::LoadTree(TestTree::MixedTree(TestTree::Hills));
	struct Case {
		const char* Name;
		vec3 Start;
		vec3 Dir;
	};
	const Case cases[] = {
		{"oblique", vec3(-400, 1200, 200), vec3(1, -0.5f, 0.2f)},
		{"shallow", vec3(-600, 1040, -600), vec3(1, -0.05f, 0.7f)},
		// Nearly straight down: the horizontal step is still 1 m, so the point found is
		// within a metre of the true one, not a hundred metres off.
		{"steep", vec3(50, 1500, 50), vec3(0.01f, -1, 0.0f)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.Name);
		const vec3 dir = vec3(c.Dir).normalize();
		vec3 out;
		ASSERT_TRUE(TerrainMesh::FindIntersectionCoarse(&out, c.Start, dir));
		EXPECT_EQ(out.y, TerrainMesh::GetHeight(out.x, out.z));
		const float t = MarchRay(c.Start, dir, 0.1f, 5000);
		ASSERT_GE(t, 0);
		const vec3 truth = c.Start + dir * t;
		EXPECT_LE(std::hypot(out.x - truth.x, out.z - truth.z), 1.01f) << out << " vs " << truth;
	}
}

TEST_F(TerrainMeshTest, CoarseMarchVerticalAndMissingRays)
{
	TestTree::LoadTree(TestTree::MixedTree(TestTree::Hills));
	vec3 out;
	ASSERT_TRUE(TerrainMesh::FindIntersectionCoarse(&out, vec3(123.4f, 5000, -56.7f), vec3(0, -1, 0)));
	EXPECT_EQ(out.x, 123.4f);
	EXPECT_EQ(out.z, -56.7f);
	EXPECT_EQ(out.y, TerrainMesh::GetHeight(123.4f, -56.7f));
	EXPECT_FALSE(TerrainMesh::FindIntersectionCoarse(&out, vec3(0, 1200, 0), vec3(1, 0.1f, 0).normalize()));
}

class TerrainMeshScriptTest : public TerrainMeshTest {
protected:
	void SetUp() override
	{
		TerrainMeshTest::SetUp();
		Config::Close();
		Config::SetLocalScope(nullptr);
		Config::SetConfigFilePath(nullptr);
		Console::Open();
	}
	void TearDown() override
	{
		TerrainMeshTest::TearDown();
		Console::Close();
		Config::Close();
	}
};

TEST_F(TerrainMeshScriptTest, HeapInfoPrintsThreeLines)
{
	TerrainMesh::Open();
	EXPECT_TRUE(Script::IsRegistered("qsquare_heap_info"));
	TestTree::LoadBytes(Records({{1, 2, 3, 1}, {4, 5, 6, 0}}));
	ASSERT_TRUE(Script::RunString("qsquare_heap_info()", "=test"));
	EXPECT_STREQ(Console::GetLine(3), "HeapBlockCount = 1, MQHBLOCKS = 335");
	EXPECT_STREQ(Console::GetLine(2), "SquareCount = 2, QHBSIZE = 100000");
	EXPECT_STREQ(Console::GetLine(1), "sizeof(qsquare) = 36");
	TerrainMesh::Close();
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), 0);
}

} // namespace
