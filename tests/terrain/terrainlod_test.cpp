// The view-dependent level-of-detail update: thresholds and distance tests, the
// enabling operations, and random viewer walks checked against recomputed counts and
// a watertight drawn mesh, also with the node heap running out.
#include "core/console.h"
#include "core/config.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshinternal.h"
#include "tests/terrain/terrainlod_fixture.h"
#include "tests/terrain/terrainmesh_testtree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using LodCheck::LodTest;
using TerrainMesh::qsquare;
using TerrainMesh::quadcornerdata;

namespace {

// Beyond the largest threshold from every node of the terrain square.
constexpr float FAR_AWAY = 200000;

// A terrain of the root alone: everything finer is made on demand.
void LoadRootOnly()
{
	BinaryWriter writer;
	Heightfield::WriteNodeRecord(writer, {16000, 12000, 9000, 0});
	TestTree::LoadBytes(writer.Data());
}

TEST_F(LodTest, NudgeFollowsTheSliderWithinItsLimits)
{
	const struct {
		float Slider;
		float Nudge;
	} cases[] = {{6, 1.0f}, {1, 0.5f}, {0, 0.4f}, {-1, 0.333f}, {-50, 0.333f}, {26, 3.0f}, {100, 3.0f}, {NAN, 0.333f}};
	for (const auto& c : cases) EXPECT_NEAR(TerrainMesh::NudgeFromSlider(c.Slider), c.Nudge, 1e-6f) << c.Slider;

	LoadRootOnly();
	Config::SetFloat("TerrainMeshSlider", 26);
	LodCheck::UpdateAt(0, 0);
	EXPECT_EQ(TerrainMesh::GetDetailNudge(), 3.0f);
	EXPECT_EQ(TerrainMesh::ThresholdDistance[0], 3);
	EXPECT_EQ(TerrainMesh::ThresholdDistance[100], std::lround(std::exp(100 * 0.042132482) * 3));
	Config::SetFloat("TerrainMeshSlider", 6);
	LodCheck::UpdateAt(0, 0);
	EXPECT_EQ(TerrainMesh::ThresholdDistance[0], 1);
	EXPECT_EQ(TerrainMesh::ThresholdDistance[100], std::lround(std::exp(100 * 0.042132482)));
}

TEST_F(LodTest, VertexTestsMeasureOctagonallyAndBoxTestsFromTheEdge)
{
	LoadRootOnly();
	LodCheck::UpdateAt(0, 0);
	// The first indices whose thresholds are 11 and 12 metres.
	int eleven = 0, twelve = 0;
	while (TerrainMesh::ThresholdDistance[eleven] < 11) eleven++;
	while (TerrainMesh::ThresholdDistance[twelve] < 12) twelve++;
	ASSERT_EQ(TerrainMesh::ThresholdDistance[eleven], 11);
	ASSERT_EQ(TerrainMesh::ThresholdDistance[twelve], 12);

	// dx 10, dz 3: 10 + (21 >> 4) = 11, not below 11 but below 12, from any side.
	for (const auto& [x, z] : {std::pair{10, 3}, {-10, 3}, {3, -10}, {-3, -10}}) {
		EXPECT_FALSE(TerrainMesh::VertexTest(x, z, uint8_t(eleven))) << x << "," << z;
		EXPECT_TRUE(TerrainMesh::VertexTest(x, z, uint8_t(twelve))) << x << "," << z;
	}
	// A box: the larger distance to its centre less its half size.
	EXPECT_TRUE(TerrainMesh::BoxTest(20, 5, 9, uint8_t(twelve)));   // 20 - 9 = 11
	EXPECT_FALSE(TerrainMesh::BoxTest(20, 5, 9, uint8_t(eleven)));
	// A viewer inside a box passes for any positive threshold.
	EXPECT_TRUE(TerrainMesh::BoxTest(500, -300, 1024, 0));
}

TEST_F(LodTest, EnablingAChildEnablesItsVerticesAndTheirAliasesAcrossTheEdges)
{
	LoadRootOnly();
	qsquare* root = TerrainMesh::Root;
	// The root's SW quadrant, then its NE child: that child's east and north vertices
	// have aliases in the SE quadrant (west vertex) and in the NW quadrant (south).
	ASSERT_TRUE(root->EnableChild(TerrainMesh::SW, TerrainMesh::RootCornerData));
	quadcornerdata sw;
	root->SetupCornerData(&sw, TerrainMesh::RootCornerData, TerrainMesh::SW);
	ASSERT_TRUE(sw.Square->EnableChild(TerrainMesh::NE, sw));

	EXPECT_TRUE(LodCheck::EdgeEnabled(sw.Square, TerrainMesh::EAST));
	EXPECT_TRUE(LodCheck::EdgeEnabled(sw.Square, TerrainMesh::NORTH));
	EXPECT_EQ(LodCheck::EastReferences(sw.Square), 1);
	// The neighbours were created and enabled down from the root.
	const qsquare* nw = root->GetChild(TerrainMesh::NW);
	const qsquare* se = root->GetChild(TerrainMesh::SE);
	ASSERT_NE(nw, nullptr);
	ASSERT_NE(se, nullptr);
	EXPECT_TRUE(LodCheck::ChildEnabled(root, TerrainMesh::NW));
	EXPECT_TRUE(LodCheck::ChildEnabled(root, TerrainMesh::SE));
	EXPECT_TRUE(LodCheck::EdgeEnabled(se, TerrainMesh::WEST));
	EXPECT_TRUE(LodCheck::EdgeEnabled(nw, TerrainMesh::SOUTH));
	EXPECT_EQ(LodCheck::SouthReferences(nw), 1);
	EXPECT_FALSE(se->IsStatic());
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), 1 + 3 + 1);
	EXPECT_EQ(LodCheck::TreeProblems(), "");
	EXPECT_EQ(LodCheck::WatertightProblems(LodCheck::DrawWholeMesh()), "");

	// Enabling a deep descendant on the other side of the tree's centre lines builds
	// same-level neighbours all the way.
	quadcornerdata ne;
	sw.Square->SetupCornerData(&ne, sw, TerrainMesh::NE);
	std::vector<quadcornerdata> chain{ne};
	chain.reserve(8);
	for (int level = 0; level < 6; level++) {
		const quadcornerdata& cd = chain.back();
		ASSERT_TRUE(cd.Square->EnableChild(TerrainMesh::NE, cd));
		quadcornerdata child;
		cd.Square->SetupCornerData(&child, cd, TerrainMesh::NE);
		chain.push_back(child);
	}
	EXPECT_EQ(LodCheck::TreeProblems(), "");
	EXPECT_EQ(LodCheck::WatertightProblems(LodCheck::DrawWholeMesh()), "");
}

struct WalkCase {
	const char* Terrain;
	uint32_t Seed;
};

class LodWalkTest : public LodTest, public testing::WithParamInterface<WalkCase> {
protected:
	void LoadTerrain()
	{
		if (std::string(GetParam().Terrain) == "root only") LoadRootOnly();
		else TestTree::LoadTree(TestTree::MixedTree(std::string(GetParam().Terrain) == "hills" ? TestTree::Hills
																									  : TestTree::Noise));
	}
};

// Steps of 1 to 300 m in random directions, now and then a jump, over the detailed
// part of the mixed tree; after every update the counts and the mesh are checked.
TEST_P(LodWalkTest, RandomWalksKeepTheMeshWatertightAndTheCountsExact)
{
	LoadTerrain();
	std::mt19937 random(GetParam().Seed);
	std::uniform_real_distribution<float> unit(0, 1);
	float x = -200 + 500 * unit(random), z = -600 + 800 * unit(random);
	for (int step = 0; step < 40; step++) {
		if (unit(random) < 0.1f) {
			x = -1000 + 2000 * unit(random);
			z = -1000 + 2000 * unit(random);
		} else {
			const float angle = 6.2831853f * unit(random), distance = 1 + 299 * unit(random) * unit(random);
			x = std::clamp(x + distance * std::cos(angle), -32768.0f, 32768.0f);
			z = std::clamp(z + distance * std::sin(angle), -32768.0f, 32768.0f);
		}
		LodCheck::UpdateAt(x, z);
		ASSERT_EQ(LodCheck::TreeProblems(), "") << "step " << step << " at " << x << ", " << z;
		ASSERT_EQ(LodCheck::WatertightProblems(LodCheck::DrawWholeMesh()), "") << "step " << step;
	}
	EXPECT_GT(TerrainMesh::GetNodesActiveCount(), 1);
}

TEST_P(LodWalkTest, WalkingAwayAndBackRestoresTheMesh)
{
	LoadTerrain();
	const int staticNodes = LodCheck::CountStaticNodes();
	std::mt19937 random(GetParam().Seed);
	std::uniform_real_distribution<float> near(-400, 400);
	const float x = near(random), z = near(random) - 200;

	LodCheck::SettleAt(x, z);
	const int nodes = TerrainMesh::GetNodesTotalCount();
	const std::vector<LodCheck::Triangle> mesh = LodCheck::DrawWholeMesh();
	EXPECT_GT(nodes, staticNodes == 1 ? 16 : staticNodes) << "no node was made on demand";

	// Far outside the terrain square only the Static nodes stay, with nothing below the
	// root enabled.
	for (float t = 0; t <= 1; t += 0.125f) LodCheck::UpdateAt(x + t * FAR_AWAY, z);
	LodCheck::SettleAt(FAR_AWAY, z);
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), staticNodes);
	EXPECT_EQ(LodCheck::TreeProblems(), "");
	TestTree::ForEachNode([](const quadcornerdata& cd) {
		if (cd.Parent) {
			EXPECT_FALSE(LodCheck::ChildEnabled(cd.Parent->Square, cd.ChildIndex)) << cd.Level;
		}
	});

	for (float t = 1; t >= 0; t -= 0.125f) LodCheck::UpdateAt(x + t * FAR_AWAY, z);
	LodCheck::SettleAt(x, z);
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), nodes);
	const std::vector<LodCheck::Triangle> again = LodCheck::DrawWholeMesh();
	ASSERT_EQ(again.size(), mesh.size());
	for (size_t i = 0; i < mesh.size(); i++) {
		ASSERT_EQ(std::make_tuple(again[i].V[0], again[i].V[1], again[i].V[2]),
			std::make_tuple(mesh[i].V[0], mesh[i].V[1], mesh[i].V[2])) << "triangle " << i;
	}
}

INSTANTIATE_TEST_SUITE_P(Terrains, LodWalkTest,
	testing::Values(WalkCase{"noise", 1}, WalkCase{"noise", 2}, WalkCase{"hills", 3}, WalkCase{"root only", 4},
		WalkCase{"root only", 5}),
	[](const testing::TestParamInfo<WalkCase>& info) {
		std::string name = info.param.Terrain;
		std::replace(name.begin(), name.end(), ' ', '_');
		return name + "_" + std::to_string(info.param.Seed);
	});

// Takes every free record of the heap but `spare`; gives them back on destruction.
class HeapSqueeze {
public:
	explicit HeapSqueeze(int spare)
	{
		while (const TerrainMesh::NodeIndex n = qsquare::TryAllocate()) Taken.push_back(n);
		for (int i = 0; i < spare && !Taken.empty(); i++) {
			qsquare::Free(Taken.back());
			Taken.pop_back();
		}
	}
	~HeapSqueeze()
	{
		for (TerrainMesh::NodeIndex n : Taken) qsquare::Free(n);
	}
	int Count() const { return int(Taken.size()); }

private:
	std::vector<TerrainMesh::NodeIndex> Taken;
};

// With only a few nodes to spare, refinement stops part of the way at any point:
// the update neither throws nor leaves a crack or a wrong count, and once nodes are
// free again the mesh grows to what an unconstrained heap gives.
TEST_F(LodTest, AFullHeapStopsRefinementWithoutBreakingTheMesh)
{
	LoadRootOnly();
	LodCheck::SettleAt(123, -456);
	const int unconstrained = TerrainMesh::GetNodesTotalCount();
	const std::vector<LodCheck::Triangle> unconstrainedMesh = LodCheck::DrawWholeMesh();
	LodCheck::SettleAt(FAR_AWAY, FAR_AWAY);
	ASSERT_EQ(TerrainMesh::GetNodesTotalCount(), 1);

	for (int spare : {0, 1, 2, 3, 5, 8, 13, 40, 101}) {
		{
			HeapSqueeze squeeze(spare);
			for (int frame = 0; frame < 3; frame++) {
				ASSERT_NO_THROW(LodCheck::UpdateAt(123, -456)) << spare;
				const std::string problems = LodCheck::TreeProblems();
				// The squeeze's records are outside the tree.
				ASSERT_TRUE(problems.empty() || problems.find("heap counts") == 0) << spare << ": " << problems;
				ASSERT_EQ(LodCheck::WatertightProblems(LodCheck::DrawWholeMesh()), "") << spare;
			}
			EXPECT_GT(TerrainMesh::GetStatistics().NodesRefused, 0) << spare;
			EXPECT_LE(TerrainMesh::GetNodesTotalCount() - squeeze.Count(), 1 + spare);
		}
		LodCheck::SettleAt(123, -456);
		EXPECT_EQ(TerrainMesh::GetStatistics().NodesRefused, 0);
		EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), unconstrained) << spare;
		EXPECT_EQ(LodCheck::DrawWholeMesh().size(), unconstrainedMesh.size()) << spare;
		EXPECT_EQ(LodCheck::TreeProblems(), "");
		LodCheck::SettleAt(FAR_AWAY, FAR_AWAY);
	}
}

// A full heap is said once per terrain on the console, while the statistics count the
// refusals of every update.
TEST_F(LodTest, AFullHeapIsReportedOncePerTerrain)
{
	Console::Open();
	auto heapLines = [] {
		int lines = 0;
		for (int back = 1; back < 20; back++) {
			if (std::string(Console::GetLine(back)).rfind("Terrain heap full: ", 0) == 0) lines++;
		}
		return lines;
	};
	for (int terrain = 1; terrain <= 2; terrain++) {
		LoadRootOnly();
		EXPECT_EQ(heapLines(), terrain - 1);
		{
			HeapSqueeze squeeze(3);
			for (int frame = 0; frame < 4; frame++) {
				LodCheck::UpdateAt(123, -456);
				EXPECT_GT(TerrainMesh::GetStatistics().NodesRefused, 0);
			}
			EXPECT_EQ(heapLines(), terrain) << Console::GetLine(1);
		}
		LodCheck::SettleAt(123, -456);
		EXPECT_EQ(TerrainMesh::GetStatistics().NodesRefused, 0);
		EXPECT_EQ(heapLines(), terrain);
	}
	EXPECT_NE(std::string(Console::GetLine(1)).find("refinements refused"), std::string::npos) << Console::GetLine(1);
	Console::Close();
}

} // namespace
