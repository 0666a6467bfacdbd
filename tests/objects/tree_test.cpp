/*
 * Checks how stamp trees are gathered into clumps, and how clumps are bounded, drawn and tested
 * for contact. The first fixture writes a small mountain to memory and loads it through the
 * registry: stamp trees inside the grid join clumps in its cells, which InitTreeClump::PostLoad
 * then puts into the store, while other trees go to the store directly. The later tests build
 * TreeClump objects by hand around a 2 by 4 stamp. A recording sink takes the place of the
 * renderer, so drawing is judged by the batches it has noted.
 */
#include "objects/tree.h"

#include "math/vec3_expect.h"
#include "objects/gstamp.h"
#include "objects/gstampsink.h"
#include "objects/objectfixture.h"
#include "objects/quadtreeprobe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

// Lets stamps load without a graphics context. The unused flags have to stay, since the signature
// must match the function type that SetTextureMaker takes.
Render::Texture* MakeFakeTexture(bitmap32* image, bool, bool, bool, bool)
{
	return new FakeTexture("stamp", image->PixelCount());
}

// Model indices of the mountain the fixture writes.
constexpr int PINE = 1, FIR = 2, HUT = 3; // two stamps and a mesh
// Both sets of indices follow the order in which Mountain writes its records, so reordering those
// means renumbering here. Counting starts at 1 because 0 means no model or no solid.
constexpr int THIN = 1, THICK = 2;        // two cylinder solids

// The registry with the tree, stamp and solid loaders, a recording store and a
// recording stamp sink; Load reads a mountain of the given tree records.
class TreeFixture : public ModelFixture {
protected:
	// The pictures and the hut mesh have to be on disk before Load runs, as the mountain's model
	// records refer to them by file name.
	void SetUp() override
	{
		ModelFixture::SetUp();
		InitTreeClump::Init();
		InitGStamp::Init();
		InitGStamp::SetTextureMaker(&MakeFakeTexture);
		Stamp::SetSink(&Sink);
		InitTreeClump::DataInit();
		WriteFileAtomically("pine.psd", StampPicture(72u << 16));
		WriteFileAtomically("fir.psd", StampPicture(0));
		VMMFile hut;
		hut.Blocks.resize(1);
		hut.Blocks[0].Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
		hut.Blocks[0].UVs = {{0, 0}, {1, 0}, {0, 1}};
		VMMFace face;
		// Corner 0 keeps its initial index; with corners 1 and 2 set the hut is a single triangle,
		// enough for a model that is not a stamp.
		face.Vertex[1] = face.UV[1] = 1;
		face.Vertex[2] = face.UV[2] = 2;
		face.Texture = "wall.psd";
		hut.Blocks[0].Faces = {face};
		VMM::WriteFile("hut.vmm", hut);
	}

	// The sink has to be detached here because it is a member of the fixture: the pointer given to
	// Stamp::SetSink would otherwise outlive it. The grid is cleared before the base fixture is
	// torn down.
	void TearDown() override
	{
		InitTreeClump::DataClear();
		ModelFixture::TearDown();
		Stamp::SetSink(nullptr);
		InitGStamp::SetTextureMaker(nullptr);
	}

	// The defaults let a test give only a position: {{10, 100, 20}} is a pine with the thin solid.
	struct TreeRecord {
		vec3 World;
		int Visual = PINE;
		int Solid = THIN;
	};

	// The three sections: models, solids, then the given trees between two oriented
	// statics; a sentinel follows.
	static BinaryWriter Mountain(const std::vector<TreeRecord>& trees)
	{
		BinaryWriter out;
		Model::SectionWriter models(out);
		Stamp::ModelRecord("pine.psd").Write(models.Record());
		Stamp::ModelRecord("fir.psd").Write(models.Record());
		Model::GModelRecord{"hut", "hut.vmm", ""}.Write(models.Record());
		models.Finish();

		Model::SectionWriter solids(out);
		Model::SModelHeader{"thin", "", SCylinder::TYPE}.Write(solids.Record());
		// Record() is called once per solid, for its header; the cylinder's own data then follows
		// directly in out.
		SCylinder::WriteRecord(out, 0.5f, 6);
		Model::SModelHeader{"thick", "", SCylinder::TYPE}.Write(solids.Record());
		SCylinder::WriteRecord(out, 1.5f, 6);
		solids.Finish();

		Model::SectionWriter objects(out);
		// Placed on both sides of the trees, so that a tree record read too short or too long puts
		// the reader out of step for the static behind it.
		const auto statics = [&] {
			Model::WriteObjectType(objects.Record(), OrientedStatic::TYPE_ID);
			OrientedStatic::WriteRecord(out, LocationRecord::FromWorld({5000, 0, 5000}, HUT, 0), {45});
		};
		statics();
		for (const TreeRecord& t : trees) {
			Model::WriteObjectType(objects.Record(), Tree::TYPE_ID);
			Tree::WriteRecord(out, LocationRecord::FromWorld(t.World, t.Visual, t.Solid));
		}
		statics();
		objects.Finish();
		out.U32(SENTINEL);
		return out;
	}

	// Reads the sections in the order Mountain wrote them, with the objects last because they
	// refer to models and solids by index. With postLoad false the clumps stay in the grid alone
	// and are not in the store. A failed ASSERT leaves only this function, so the calling test
	// still runs on.
	void Load(const std::vector<TreeRecord>& trees, bool postLoad = true)
	{
		const BinaryWriter mountain = Mountain(trees);
		BinaryReader in = Reader(mountain);
		Model::LoadGModels(in);
		Model::LoadSModels(in);
		Model::LoadObjects(in);
		ASSERT_EQ(in.U32(), SENTINEL);
		ASSERT_TRUE(in.AtEnd());
		if (postLoad) InitTreeClump::PostLoad();
	}

	// The pointers are borrowed from the store, in store order, and hold good only until it is
	// cleared.
	std::vector<Tree*> IndividualTrees() const
	{
		std::vector<Tree*> trees;
		for (const auto& object : Store.Objects) {
			if (auto* tree = dynamic_cast<Tree*>(object.get())) trees.push_back(tree);
		}
		return trees;
	}

	std::vector<TreeClump*> PlacedClumps() const
	{
		std::vector<TreeClump*> clumps;
		for (const auto& object : Store.Objects) {
			if (auto* clump = dynamic_cast<TreeClump*>(object.get())) clumps.push_back(clump);
		}
		return clumps;
	}

	static constexpr uint32_t SENTINEL = 0x5E471E1u;
	RecordingStampSink Sink;
};

TEST_F(TreeFixture, RecordsRoundTripThroughTheObjectSection)
{
	// A cell index is the coordinate / 50 + 60, cut to a whole number. The first two trees give
	// 60.2 to 60.42 on both axes and share cell 60, 60; 4000 gives 140, outside the cells 0 to
	// 119, so that tree stands alone.
	const std::vector<TreeRecord> trees = {
		{{10, 100, 20}}, {{12.5f, 101, 21}}, {{-2999, 50, 2999}, FIR, THICK}, {{4000, 7, -4000}}, {{30, 1, 30}, HUT, 0}};
	Load(trees);
	// Two oriented statics, the tree outside the grid, the mesh tree, and one clump
	// per (cell, stamp, solid).
	EXPECT_EQ(Store.Objects.size(), 2u + 2u + 2u);
	const std::vector<Tree*> individual = IndividualTrees();
	ASSERT_EQ(individual.size(), 2u);
	EXPECT_TRUE(Near(individual[0]->Location, {4000, 7, -4000}));
	EXPECT_EQ(individual[0]->Visual, Model::GetGModel(PINE));
	EXPECT_EQ(individual[0]->Solid, Model::GetSModel(THIN));
	EXPECT_TRUE(Near(individual[1]->Location, {30, 1, 30}));
	EXPECT_EQ(individual[1]->Visual, Model::GetGModel(HUT));
	EXPECT_EQ(individual[1]->Solid, nullptr);

	const TreeClump* pair = InitTreeClump::GetCell(60, 60)[0];
	ASSERT_EQ(pair->GetTreeCount(), 2);
	EXPECT_TRUE(Near(pair->GetPositions()[0], {10, 100, 20}));
	EXPECT_TRUE(Near(pair->GetPositions()[1], {12.5f, 101, 21}));
	EXPECT_EQ(pair->Stamp, Model::GetGModel(PINE));
	EXPECT_EQ(pair->TreeSolid, Model::GetSModel(THIN));
	// GetCell takes the z index first: z 2999 gives 119.98, so 119, and x -2999 gives 0.02, so 0.
	const TreeClump* corner = InitTreeClump::GetCell(119, 0)[0];
	EXPECT_EQ(corner->Stamp, Model::GetGModel(FIR));
	EXPECT_EQ(corner->TreeSolid, Model::GetSModel(THICK));
}

TEST_F(TreeFixture, StampTreesJoinTheCellTheirLocationTruncatesTo)
{
	struct Case {
		vec3 World;
		int Iz, Ix; // -1: an individual tree
	};
	// Cutting goes towards zero, so cell 0 also takes in coordinates down to just above -3050:
	// -3049 gives -0.98 and lands in 0, while -3050.5 gives -1.01 and is outside. At the other end
	// 3000 gives exactly 120, one past the last cell.
	const Case cases[] = {
		{{-3000, 5, -3000}, 0, 0},
		{{3000, 0, 0}, -1, -1},        // x cell 120
		{{0, 0, 3000}, -1, -1},
		{{-3020, 0, 0}, 60, 0},        // -0.4 truncates to cell 0
		{{0, 0, -3049}, 0, 60},
		{{-3050.5f, 0, 0}, -1, -1},    // -1.01 is outside
		{{2999.9f, 0, 2999.9f}, 119, 119},
		{{0, 0, 0}, 60, 60},
		{{49.9f, 0, -0.1f}, 59, 60},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "tree at " << c.World);
		// Both are cleared for each case, or the counts below would include trees of the case
		// before.
		InitTreeClump::DataClear();
		Model::Clear();
		// Stops before PostLoad, because computing the bounds would move Location from the cell's
		// centre to the centre of the trees.
		Load({{c.World}}, false);
		if (c.Iz < 0) {
			ASSERT_EQ(IndividualTrees().size(), 1u);
			EXPECT_TRUE(Near(IndividualTrees()[0]->Location, c.World));
			continue;
		}
		EXPECT_TRUE(IndividualTrees().empty());
		ASSERT_EQ(InitTreeClump::GetCell(c.Iz, c.Ix).size(), 1u);
		const TreeClump* clump = InitTreeClump::GetCell(c.Iz, c.Ix)[0];
		EXPECT_EQ(clump->GetTreeCount(), 1);
		// Cell 60 covers 0 to 50, and 60 * 50 - 2975 gives its middle, 25.
		const vec3 cellCentre(c.Ix * 50 - 2975.0f, 0, c.Iz * 50 - 2975.0f);
		EXPECT_TRUE(Near(clump->Location, cellCentre)) << "before the bounds are computed";
	}
}

TEST_F(TreeFixture, TreesWithoutAStampStandAlone)
{
	// A mesh, then three indices with no model behind them: none, negative, and one past the three
	// models loaded. The tree is kept in each case, with its solid, even where its visual is null.
	const int visuals[] = {HUT, 0, -1, 4};
	for (int visual : visuals) {
		SCOPED_TRACE(testing::Message() << "visual index " << visual);
		InitTreeClump::DataClear();
		Model::Clear();
		Load({{{10, 0, 10}, visual, THICK}});
		ASSERT_EQ(IndividualTrees().size(), 1u);
		const Tree* tree = IndividualTrees()[0];
		EXPECT_EQ(tree->Visual, visual == HUT ? Model::GetGModel(HUT) : nullptr);
		EXPECT_EQ(tree->Solid, Model::GetSModel(THICK));
		EXPECT_TRUE(PlacedClumps().empty());
	}
}

TEST_F(TreeFixture, OneClumpPerCellStampAndSolid)
{
	// The last record matches the first in cell, stamp and solid, so it joins that clump although
	// others were started in between. That leaves four clumps in cell 60, 60 and one in the cell
	// at x 61, as 60 / 50 + 60 is 61.2.
	Load({
		{{10, 0, 10}, PINE, THIN},
		{{20, 0, 20}, PINE, THICK}, // another solid
		{{30, 0, 30}, PINE, 0},     // no solid
		{{40, 0, 40}, FIR, THIN},   // another stamp
		{{60, 0, 10}, PINE, THIN},  // the neighbouring cell
		{{11, 0, 12}, PINE, THIN},
	});
	EXPECT_EQ(InitTreeClump::GetCell(60, 60).size(), 4u);
	EXPECT_EQ(InitTreeClump::GetCell(60, 61).size(), 1u);
	EXPECT_EQ(PlacedClumps().size(), 5u);
	EXPECT_TRUE(IndividualTrees().empty());
	EXPECT_EQ(InitTreeClump::GetCell(60, 60)[0]->GetTreeCount(), 2);
	for (const TreeClump* clump : PlacedClumps()) {
		EXPECT_EQ(clump->Solid != nullptr, clump->TreeSolid != nullptr);
	}
}

TEST_F(TreeFixture, ManyTreesOfOneClumpKeepTheirOrder)
{
	std::vector<TreeRecord> trees;
	// x runs from 1 to 23, within the 50 units of one cell, and the differing heights make a
	// swapped pair show up.
	for (int i = 0; i < 23; i++) trees.push_back({{1.0f + i, float(i), 2.0f}});
	Load(trees);
	ASSERT_EQ(PlacedClumps().size(), 1u);
	const TreeClump* clump = PlacedClumps()[0];
	ASSERT_EQ(clump->GetTreeCount(), 23);
	for (int i = 0; i < 23; i++) EXPECT_TRUE(Near(clump->GetPositions()[i], trees[i].World)) << i;
}

TEST_F(TreeFixture, PostLoadPlacesEachClumpOnceWithItsBounds)
{
	Load({{{10, 0, 10}}, {{20, 3, 30}}});
	InitTreeClump::PostLoad(); // a second call adds nothing
	ASSERT_EQ(PlacedClumps().size(), 1u);
	const TreeClump* clump = PlacedClumps()[0];
	const float w = clump->TreeWidth, h = clump->TreeHeight;
	EXPECT_EQ(w, static_cast<GStamp*>(Model::GetGModel(PINE))->GetWidth());
	// The box runs from the lowest base, 0, to the highest top, 3 + h, so its centre and half
	// height are both (3 + h) / 2. On x and z it is the spread of the bases, 10 to 20 and 10 to
	// 30, widened by w / 2 on both axes, since the stamps turn with the viewer.
	EXPECT_TRUE(Near(clump->Location, {15, (3 + h) / 2, 20}, 1e-4f));
	EXPECT_TRUE(Near(clump->HalfSize, {5 + w / 2, (3 + h) / 2, 10 + w / 2}, 1e-4f));
	EXPECT_FLOAT_EQ(clump->GetRadius(), std::max(clump->Visual->Radius, clump->Solid->Radius));
}

// A load that fails before its post-load step leaves clumps that only the grid knows:
// clearing destroys them (the leak checker of the sanitised build watches this).
TEST_F(TreeFixture, ClearingAfterAFailedLoadDestroysTheUnplacedClumps)
{
	Load({{{10, 0, 10}}, {{500, 0, 500}}}, false);
	EXPECT_EQ(InitTreeClump::GetCell(60, 60).size(), 1u);
	InitTreeClump::DataClear();
	EXPECT_TRUE(InitTreeClump::GetCell(60, 60).empty());
	EXPECT_TRUE(PlacedClumps().empty());
	// The same for a load that starts over without a clear.
	Load({{{10, 0, 10}}}, false);
	// DataInit on a grid that is still filled has to empty it too, not just set up a new one.
	InitTreeClump::DataInit();
	EXPECT_TRUE(InitTreeClump::GetCell(60, 60).empty());
}

TEST(TreeClumpBounds, SingleTreeOfA2By4Stamp)
{
	// Solid and stamp are locals that the clump only points to, so they are declared first and
	// outlive it.
	SCylinder solid(0.5f, 6);
	GStampImp stamp(new FakeTexture("stamp", 16), 2, 4);
	TreeClump clump({25, 0, 25}, &stamp, &solid);
	const vec3 p(10, 7, -3);
	clump.AddTree(p);
	clump.ComputeBounds();
	EXPECT_TRUE(Near(clump.Location, p + vec3(0, 2, 0)));
	EXPECT_TRUE(Near(clump.HalfSize, {1, 2, 1}));
	// The half sizes 1, 2 and 1 give a radius of sqrt(1 + 4 + 1). The solid's radius is the 2
	// units from the box centre down to the tree's base, plus the radius of the tree's own solid.
	EXPECT_FLOAT_EQ(clump.Visual->Radius, std::sqrt(6.0f));
	EXPECT_FLOAT_EQ(clump.Solid->Radius, 2 + solid.Radius);
	Collide::ContactInfo contact;
	EXPECT_FALSE(clump.Solid->CheckForContact(&contact, {{0, 0, 0}, XAxis, 100}, MDynamic::MOVER_CYLINDER));
}

// With no trees there is nothing to enclose, so Location stays as given to the constructor and the
// extent is zero. The segment below passes right through that point and still finds no contact.
TEST(TreeClumpBounds, EmptyClumpKeepsItsCellCentreAndHasNoExtent)
{
	GStampImp stamp(new FakeTexture("stamp", 16), 2, 4);
	TreeClump clump({25, 0, 75}, &stamp, nullptr);
	clump.ComputeBounds();
	EXPECT_TRUE(Near(clump.Location, {25, 0, 75}));
	EXPECT_TRUE(Near(clump.HalfSize, ZeroVector));
	EXPECT_EQ(clump.GetRadius(), 0);
	EXPECT_EQ(clump.Solid, nullptr);
	Collide::ContactInfo contact;
	EXPECT_FALSE(clump.CheckForContact(&contact, {{25, 0, 0}, ZAxis, 100}, MDynamic::MOVER_CYLINDER));
}

class TreeClumpScene : public testing::Test {
protected:
	void SetUp() override
	{
		Stamp::SetSink(&Sink);
		// The count is global and adds up over draws, so it has to start from zero for the exact
		// figures below.
		Model::ResetTriangleCount();
	}
	void TearDown() override { Stamp::SetSink(nullptr); }

	// The returned reference stays good when further clumps are made: the vector may move its
	// pointers, but not the clumps they own.
	TreeClump& Clump(const std::vector<vec3>& positions)
	{
		Clumps.push_back(std::make_unique<TreeClump>(vec3(25, 0, 25), &Picture, &Solid));
		for (const vec3& p : positions) Clumps.back()->AddTree(p);
		Clumps.back()->ComputeBounds();
		return *Clumps.back();
	}

	RecordingStampSink Sink;
	GStampImp Picture{new FakeTexture("stamp", 16), 2, 4};
	SCylinder Solid{0.5f, 6};
	// Declared last so that the clumps are destroyed before the picture and the solid they point
	// to.
	std::vector<std::unique_ptr<TreeClump>> Clumps;
};

TEST_F(TreeClumpScene, DrawsAllTreesAsOneBatchFacingTheViewer)
{
	const std::vector<vec3> positions = {{10, 0, 10}, {14, 1, 12}, {11, 2, 30}};
	TreeClump& clump = Clump(positions);
	ViewState view = MakeTestView({-50, 5, 20}, {1, 0, 0.2f}, 1000, 92001);
	clump.Render(view, 0);
	ASSERT_EQ(Sink.Batches.size(), 1u);
	const RecordingStampSink::Batch& batch = Sink.Batches[0];
	EXPECT_EQ(batch.Picture, Picture.GetTexture());
	ASSERT_EQ(batch.Offsets.size(), positions.size());
	for (size_t i = 0; i < positions.size(); i++) EXPECT_TRUE(Near(batch.Offsets[i], positions[i])) << "tree " << i;
	EXPECT_TRUE(batch.Ended);
	// One quad, turned to the camera, serves the whole batch; each tree contributes only its base
	// position as an offset. Three trees of two triangles make the 6 counted below.
	const StampQuad expected = Stamp::MakeQuad(Stamp::Facing(view.CameraMatrix), 2, 4);
	for (int i = 0; i < 4; i++) EXPECT_TRUE(Near(batch.Quad.Corners[i], expected.Corners[i])) << "corner " << i;
	EXPECT_EQ(Model::GetRenderedTriangleCount(), 6);
}

TEST_F(TreeClumpScene, AClumpOutOfViewDrawsNothingUnlessTheFlagsSayAllInside)
{
	TreeClump& clump = Clump({{10, 0, 10}, {12, 0, 12}});
	// The viewer stands at x -50 and looks towards -x, so the trees at x 10 and 12 are behind it.
	ViewState away = MakeTestView({-50, 5, 10}, -XAxis, 1000, 92002);
	clump.Render(away, 0);
	EXPECT_TRUE(Sink.Batches.empty());
	EXPECT_EQ(Model::GetRenderedTriangleCount(), 0);
	clump.Render(away, Clip::ALL_INSIDE); // the caller vouches for it
	EXPECT_EQ(Sink.Batches.size(), 1u);
	EXPECT_EQ(Model::GetRenderedTriangleCount(), 4);
	Clump({}).Render(away, Clip::ALL_INSIDE);
	EXPECT_EQ(Sink.Batches.size(), 1u) << "an empty clump draws nothing";
}

TEST_F(TreeClumpScene, ContactIsWithTheTreeNearerToTheSegmentsStart)
{
	// The trees are added out of order along x, so neither the first nor the last added is the
	// right answer for the forward segment. The contact point lies 1.5 in front of the tree's
	// base: 10.5 when coming from 0, 31.5 when coming from 40. A length of 10 therefore just
	// misses.
	TreeClump& clump = Clump({{20, 0, 10}, {12, 0, 10}, {30, 0, 10}});
	Collide::ContactInfo contact;
	ASSERT_TRUE(clump.CheckForContact(&contact, {{0, 0, 10}, XAxis, 40}, MDynamic::MOVER_CYLINDER));
	EXPECT_NEAR(contact.Location.x, 12 - 1.5f, 1e-4f) << "in world coordinates";
	EXPECT_NEAR(contact.Distance, 10.5f, 1e-4f);
	ASSERT_TRUE(clump.CheckForContact(&contact, {{40, 0, 10}, -XAxis, 40}, MDynamic::MOVER_CYLINDER));
	EXPECT_NEAR(contact.Location.x, 31.5f, 1e-4f);
	EXPECT_FALSE(clump.CheckForContact(&contact, {{0, 0, 10}, XAxis, 10}, MDynamic::MOVER_CYLINDER)) << "too short";
	EXPECT_FALSE(clump.CheckForContact(&contact, {{0, 20, 10}, XAxis, 40}, MDynamic::MOVER_CYLINDER)) << "above";
}

// The clump's answer equals testing each of its trees as an individual Tree.
TEST_F(TreeClumpScene, ContactEqualsTestingEveryTreeOnItsOwn)
{
	// The fixed seed repeats the same run on a given build. Standard libraries may turn the same
	// random bits into different floats, so the test must not depend on exact values.
	std::mt19937 random(5);
	std::uniform_real_distribution<float> inCell(0, 50), height(0, 8), unit(0, 1);
	std::vector<vec3> positions;
	for (int i = 0; i < 40; i++) positions.push_back({inCell(random), height(random), inCell(random)});
	TreeClump& clump = Clump(positions);
	std::vector<std::unique_ptr<Tree>> trees;
	for (const vec3& p : positions) {
		trees.push_back(std::make_unique<Tree>());
		trees.back()->Location = p;
		trees.back()->Solid = &Solid;
	}
	int hits = 0;
	for (int s = 0; s < 2000; s++) {
		vec3 direction(unit(random) - 0.5f, (unit(random) - 0.5f) * 0.4f, unit(random) - 0.5f);
		direction.normalize();
		// Starts range from -10 to 60 on x and z and from -2 to 10 in height, so segments begin
		// outside the cell as well as among the trees.
		const Collide::SegmentInfo segment = {
			{inCell(random) * 1.4f - 10, height(random) * 1.5f - 2, inCell(random) * 1.4f - 10}, direction,
			unit(random) * 30};
		Collide::ContactInfo fromClump, fromTrees;
		const bool clumpHit = clump.CheckForContact(&fromClump, segment, MDynamic::MOVER_CYLINDER);
		Collide::SegmentInfo remaining = segment;
		bool treeHit = false;
		for (auto& tree : trees) {
			if (tree->CheckForContact(&fromTrees, remaining, MDynamic::MOVER_CYLINDER)) {
				treeHit = true;
				// Shortening the segment to the hit just found means a later tree counts only if
				// it is nearer: after a hit at 20, one at 25 is out of reach. When the loop ends
				// fromTrees holds the nearest hit, which relies on a miss leaving it untouched.
				remaining.Length = fromTrees.Distance;
			}
		}
		ASSERT_EQ(clumpHit, treeHit) << "segment " << s;
		if (!clumpHit) continue;
		hits++;
		EXPECT_EQ(fromClump.Distance, fromTrees.Distance);
		// At distance 0 more than one tree may touch the start, so the locations are compared only
		// for hits further along.
		if (fromClump.Distance > 0) {
			EXPECT_TRUE(Near(fromClump.Location, fromTrees.Location, 1e-4f));
		}
	}
	// Without a good number of hits the loop could pass on agreed misses alone.
	EXPECT_GT(hits, 200);
}

} // namespace
