#include "core/binaryreader.h"
#include "core/error.h"
#include "terrain/heightfield.h"
#include "terrain/heightfieldfile.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshinternal.h"
#include "tests/support/tempdir.h"
#include "tests/terrain/terrainmesh_testtree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Heightfield::Node;
using Heightfield::NodeRecord;
using Heightfield::Tree;
using TestTree::TerrainTest;

namespace {

constexpr uint32_t SENTINEL = 0x5EC71011;

class HeightfieldTest : public TerrainTest {};

// Walks the loaded tree beside the written one: same shape, same stored heights.
void ExpectSameTree(const Tree& tree, int32_t index, const TerrainMesh::quadcornerdata& cd)
{
	const Node& node = tree.Nodes[index];
	const TerrainMesh::qsquare* s = cd.Square;
	ASSERT_TRUE(s);
	EXPECT_EQ(s->Height[0], node.Center) << "node " << index;
	EXPECT_EQ(s->Height[1 + TerrainMesh::EAST], node.East) << "node " << index;
	EXPECT_EQ(s->Height[1 + TerrainMesh::SOUTH], node.South) << "node " << index;
	EXPECT_TRUE(s->IsStatic());
	for (int i = 0; i < 4; i++) {
		TerrainMesh::quadcornerdata child;
		s->SetupCornerData(&child, cd, i);
		ASSERT_EQ(child.Square != nullptr, node.Child[i] >= 0) << "node " << index << " quadrant " << i;
		if (child.Square) ExpectSameTree(tree, node.Child[i], child);
	}
}

TEST_F(HeightfieldTest, WrittenTreeLoadsBackExactlyAndStopsAtTheNextSection)
{
	const Tree tree = TestTree::MixedTree();
	ASSERT_GT(tree.Nodes.size(), 100u);
	BinaryWriter writer;
	Heightfield::WriteHeightfield(writer, tree);
	EXPECT_EQ(writer.Size(), tree.Nodes.size() * Heightfield::NODE_RECORD_BYTES);
	writer.U32(SENTINEL);

	BinaryReader reader(writer.Data(), "round.vhf");
	const int code = TerrainMesh::Load(reader);
	EXPECT_EQ(code, static_cast<int>(Heightfield::ComputeCheckCode(tree) & 0xFFFF));
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), static_cast<int>(tree.Nodes.size()));
	EXPECT_EQ(reader.U32(), SENTINEL);
	EXPECT_TRUE(reader.AtEnd());
	ExpectSameTree(tree, 0, TerrainMesh::RootCornerData);
}

// The section written twice gives the same bytes: the writer depends on the tree only.
TEST_F(HeightfieldTest, BuilderIsDeterministic)
{
	EXPECT_EQ(TestTree::SectionBytes(TestTree::MixedTree()), TestTree::SectionBytes(TestTree::MixedTree()));
}

std::vector<uint8_t> Records(const std::vector<NodeRecord>& records)
{
	BinaryWriter writer;
	for (const NodeRecord& r : records) Heightfield::WriteNodeRecord(writer, r);
	return writer.Data();
}

struct CheckCodeCase {
	const char* Name;
	std::vector<NodeRecord> Records;
	uint32_t Expected;
};

TEST_F(HeightfieldTest, CheckCodeOfHandWrittenSections)
{
	const CheckCodeCase cases[] = {
		{"root alone", {{100, 200, 300, 0}}, 600},
		// The root's code, then (15 << 0) XOR the NE child's own code.
		{"root with NE child", {{100, 200, 300, 1}, {7, 8, 9, 0}}, 100 + 200 + 300 + 16 + (15u ^ 24u)},
		// Children in file order NW, NE; the NW child's term shifts the level by 4.
		{"root with NW and NE",
			{{1, 2, 3, 3}, {10, 20, 30, 0}, {4, 5, 6, 0}},
			1 + 2 + 3 + 16 * 3 + ((15u << 4) ^ 60u) + (15u ^ 15u)},
		// Codes past 16 bits: only the low 16 bits are returned.
		{"large heights", {{65535, 65535, 65535, 0}}, 3u * 65535u},
	};
	for (const CheckCodeCase& c : cases) {
		SCOPED_TRACE(c.Name);
		EXPECT_EQ(TestTree::LoadBytes(Records(c.Records)), static_cast<int>(c.Expected & 0xFFFF));
		EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), static_cast<int>(c.Records.size()));
	}
}

TEST_F(HeightfieldTest, CheckCodeOfWriterMatchesLoader)
{
	// A tree deep enough that the 32-bit sum wraps past 16 bits many times.
	const Tree tree = Heightfield::BuildTree(TestTree::Noise, [](const Heightfield::NodeBox& box) {
		return box.Level >= 11 || TestTree::Near(box, -5000, 7000, 2);
	});
	EXPECT_EQ(TestTree::LoadTree(tree), static_cast<int>(Heightfield::ComputeCheckCode(tree) & 0xFFFF));
}

TEST_F(HeightfieldTest, EveryPrefixOfASectionIsAnError)
{
	const std::vector<uint8_t> whole = TestTree::SectionBytes(Heightfield::BuildTree(TestTree::Noise,
		[](const Heightfield::NodeBox& box) { return TestTree::Near(box, 1000, 1000, 0) && box.Level >= 11; }));
	ASSERT_GT(whole.size(), 20u);
	for (size_t length = 0; length < whole.size(); length++) {
		SCOPED_TRACE(length);
		const std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<long>(length));
		EXPECT_THROW(TestTree::LoadBytes(prefix), Error);
		// A failed load leaves no half tree behind.
		EXPECT_EQ(TerrainMesh::Root, nullptr);
		EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), 0);
		EXPECT_EQ(TerrainMesh::GetHeight(1000, 1000), 0.0f);
	}
	EXPECT_NO_THROW(TestTree::LoadBytes(whole));
}

// A chain of records from the root down to level `deepest`, the last with mask.
std::vector<uint8_t> Chain(int deepest, uint8_t lastMask)
{
	std::vector<NodeRecord> records;
	for (int level = TerrainMesh::ROOT_LEVEL; level > deepest; level--) records.push_back({500, 500, 500, 1});
	records.push_back({500, 500, 500, lastMask});
	return Records(records);
}

struct MalformedCase {
	const char* Name;
	std::vector<uint8_t> Bytes;
	const char* MessagePart;
};

TEST_F(HeightfieldTest, MalformedSectionsAreErrors)
{
	const MalformedCase cases[] = {
		{"children below level 0", Chain(0, 1), "finest level"},
		{"all children below level 0", Chain(0, 0x0F), "finest level"},
		{"mask bits beyond the quadrants", Records({{1, 2, 3, 0x10}}), "child mask 0x10"},
		{"stray mask bit deep down", Chain(5, 0x80), "child mask 0x80"},
	};
	for (const MalformedCase& c : cases) {
		SCOPED_TRACE(c.Name);
		try {
			TestTree::LoadBytes(c.Bytes);
			ADD_FAILURE() << "loaded";
		} catch (const Error& e) {
			EXPECT_NE(std::strstr(e.GetMessage(), c.MessagePart), nullptr) << e.GetMessage();
			EXPECT_NE(std::strstr(e.GetMessage(), "test.vhf"), nullptr) << e.GetMessage();
		}
		EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), 0);
	}
	// The deepest legal chain loads: 16 levels, the last a leaf.
	EXPECT_NO_THROW(TestTree::LoadBytes(Chain(0, 0)));
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), 16);
}

struct BadTreeCase {
	const char* Name;
	std::function<Tree()> Make;
};

TEST_F(HeightfieldTest, WriterRefusesTreesTheLoaderCouldNotRead)
{
	const BadTreeCase cases[] = {
		{"empty", [] { return Tree{}; }},
		{"child out of range",
			[] {
				Tree t{{Node{}}};
				t.Nodes[0].Child[2] = 5;
				return t;
			}},
		{"cycle",
			[] {
				Tree t{{Node{}, Node{}}};
				t.Nodes[0].Child[0] = 1;
				t.Nodes[1].Child[3] = 0;
				return t;
			}},
		{"shared child",
			[] {
				Tree t{{Node{}, Node{}}};
				t.Nodes[0].Child[0] = 1;
				t.Nodes[0].Child[1] = 1;
				return t;
			}},
		{"too deep",
			[] {
				Tree t;
				for (int i = 0; i < 17; i++) {
					t.Nodes.emplace_back();
					if (i > 0) t.Nodes[i - 1].Child[0] = i;
				}
				return t;
			}},
	};
	for (const BadTreeCase& c : cases) {
		SCOPED_TRACE(c.Name);
		BinaryWriter writer;
		EXPECT_THROW(Heightfield::WriteHeightfield(writer, c.Make()), Error);
	}
}

// Where the builder put full detail, the surface is the samples themselves.
TEST_F(HeightfieldTest, BuiltSurfaceMatchesSamplesWhereFullyRefined)
{
	auto subdivide = [](const Heightfield::NodeBox& box) { return TestTree::Near(box, 2000, -1000, 40); };
	TestTree::LoadTree(Heightfield::BuildTree(TestTree::Noise, subdivide));
	for (int x = 1990; x <= 2010; x++) {
		for (int z = -1010; z <= -990; z++)
			ASSERT_EQ(TerrainMesh::GetHeight(float(x), float(z)), TestTree::Noise(x, z) * 0.0625f) << x << ", " << z;
	}
}

// Where fine nodes meet coarse ones the stored surface has no steps: crossing any
// edge changes the height by no more than the slope allows (plus the half unit of
// integer midpoints).
TEST_F(HeightfieldTest, BuiltSurfaceIsContinuousWhereDetailChanges)
{
	TestTree::LoadTree(TestTree::MixedTree(TestTree::Hills));
	constexpr float STEP = 1.0f / 64;
	float worst = 0;
	for (int line = -700; line <= 700; line += 37) {
		for (float edge = -700; edge < 700; edge += 0.5f) {
			// Straddling every whole and half metre, along x and along z: node edges
			// lie on whole metres.
			const float a = edge - STEP / 2, b = edge + STEP / 2;
			worst = std::max(worst, std::fabs(TerrainMesh::GetHeight(a, float(line)) -
				TerrainMesh::GetHeight(b, float(line))));
			worst = std::max(worst, std::fabs(TerrainMesh::GetHeight(float(line), a) -
				TerrainMesh::GetHeight(float(line), b)));
		}
	}
	// Slopes of the hills stay below 1; a step would be metres.
	EXPECT_LT(worst, STEP * 1.5f + 1.0f / 32);
}

TEST_F(HeightfieldTest, BuilderStopsAtHeapCapacity)
{
	try {
		Heightfield::BuildTree([](int, int) { return uint16_t(0); },
			[](const Heightfield::NodeBox& box) { return box.Level >= 5; });
		ADD_FAILURE() << "built";
	} catch (const Error& e) {
		EXPECT_NE(std::strstr(e.GetMessage(), "930295"), nullptr) << e.GetMessage();
	}
}

TEST_F(HeightfieldTest, StandaloneSectionFileIsDescribedOrRefused)
{
	TempDir dir;
	const std::vector<uint8_t> section = TestTree::SectionBytes(Heightfield::BuildTree(
		[](int, int) { return uint16_t(1600); }, [](const Heightfield::NodeBox& b) { return TestTree::Near(b, 0, 0, 0); }));
	const std::string good = dir / "good.vhf";
	WriteFileAtomically(good, section);
	// 1 + 4 nodes per level down to 0; the flat 100 m plateau falls to 0 at the edges.
	EXPECT_EQ(Heightfield::DescribeSectionFile(good),
		"heightfield section, 61 nodes, finest level 0, heights 0 to 112 m, check code " +
			std::to_string(TerrainMesh::Load(*std::make_unique<BinaryReader>(section, "again"))));

	std::vector<uint8_t> longer = section;
	longer.push_back(0);
	const std::string trailing = dir / "trailing.vhf";
	WriteFileAtomically(trailing, longer);
	try {
		Heightfield::DescribeSectionFile(trailing);
		ADD_FAILURE() << "accepted";
	} catch (const Error& e) {
		EXPECT_NE(std::strstr(e.GetMessage(), "1 bytes follow"), nullptr) << e.GetMessage();
	}
	EXPECT_EQ(TerrainMesh::GetNodesTotalCount(), 0);

	const std::string cut = dir / "cut.vhf";
	WriteFileAtomically(cut, std::vector<uint8_t>(section.begin(), section.end() - 1));
	EXPECT_THROW(Heightfield::DescribeSectionFile(cut), Error);
}

} // namespace
