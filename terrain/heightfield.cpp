/*
 * Reads and writes single records of the terrain quadtree, and builds, checks and writes whole
 * trees held in memory. One recursive walk serves both the section writer and the check code, so
 * the two go through the records in the same order and refuse the same trees. Building takes two
 * passes over the boxes: the first decides which nodes exist and notes each in a set, the second
 * hands heights down from parent to child and looks up neighbours in that set.
 */
#include "terrain/heightfield.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshinternal.h"

#include <unordered_set>

namespace Heightfield {

NodeRecord ReadNodeRecord(BinaryReader& reader)
{
	NodeRecord record;
	record.Center = reader.U16();
	record.East = reader.U16();
	record.South = reader.U16();
	record.ChildMask = reader.U8();
	if (record.ChildMask & ~CHILD_MASK_BITS) {
		throw Error::Format("%s: heightfield node has child mask 0x%02X (at offset %zu)", reader.Name().c_str(),
			record.ChildMask, reader.Tell() - 1);
	}
	return record;
}

void WriteNodeRecord(BinaryWriter& writer, const NodeRecord& record)
{
	writer.U16(record.Center);
	writer.U16(record.East);
	writer.U16(record.South);
	writer.U8(record.ChildMask);
}

uint32_t RecordCheckCode(const NodeRecord& record)
{
	// Heights 100, 50 and 25 with mask 3 give 175 + 48 = 223.
	return uint32_t(record.Center) + record.East + record.South + 16u * record.ChildMask;
}

uint32_t ChildCheckTerm(int parentLevel, int quadrant, uint32_t childCode)
{
	// The shifted level makes the code depend on which quadrant a child sits in: a child code of
	// 223 in quadrant 2 of a level 15 parent gives 0xF00 ^ 0xDF = 0xFDF.
	return (uint32_t(parentLevel) << (4 * quadrant)) ^ childCode;
}

namespace {

// Walks the tree as the loader will, refusing what it could not read back.
class TreeWalker {
public:
	explicit TreeWalker(const Tree& tree) : Nodes(tree.Nodes), Seen(tree.Nodes.size(), false)
	{
		if (Nodes.empty()) throw Error("Heightfield tree has no root node");
	}

	// Visits the record of node index at level, then its children in file order;
	// returns the subtree's check code.
	template <typename Visit>
	uint32_t Walk(int32_t index, int level, Visit& visit)
	{
		// A node may have one parent only; a shared child would otherwise be written once for each
		// link to it.
		if (Seen[index]) throw Error::Format("Heightfield tree reaches node %d twice", index);
		Seen[index] = true;
		const Node& node = Nodes[index];
		NodeRecord record{node.Center, node.East, node.South, 0};
		for (int i = 0; i < 4; i++) {
			if (node.Child[i] < 0) continue;
			if (node.Child[i] >= static_cast<int32_t>(Nodes.size())) {
				throw Error::Format("Heightfield node %d has child %d out of range", index, node.Child[i]);
			}
			if (level == 0) throw Error::Format("Heightfield node %d has children below level 0", index);
			record.ChildMask |= uint8_t(1 << i);
		}
		visit(record);
		uint32_t code = RecordCheckCode(record);
		for (int quadrant : CHILD_ORDER) {
			if (node.Child[quadrant] >= 0)
				code += ChildCheckTerm(level, quadrant, Walk(node.Child[quadrant], level - 1, visit));
		}
		return code;
	}

private:
	const std::vector<Node>& Nodes;
	std::vector<bool> Seen;
};

} // namespace

void WriteHeightfield(BinaryWriter& writer, const Tree& tree)
{
	TreeWalker walker(tree);
	auto write = [&writer](const NodeRecord& record) { WriteNodeRecord(writer, record); };
	walker.Walk(0, TerrainMesh::ROOT_LEVEL, write);
}

uint32_t ComputeCheckCode(const Tree& tree)
{
	TreeWalker walker(tree);
	auto ignore = [](const NodeRecord&) {};
	return walker.Walk(0, TerrainMesh::ROOT_LEVEL, ignore);
}

namespace {

// Packs level, x and z into separate bit fields. Adding 65536 keeps origins inside the world
// positive (-32768 becomes 32768), and the mask stops a negative sum, as in the probe west of the
// root, from spilling into the field above.
uint64_t BoxKey(int level, int originX, int originZ)
{
	return (uint64_t(uint32_t(level)) << 48) | (uint64_t(uint32_t(originX + 65536) & 0xFFFFFF) << 24) |
		uint64_t(uint32_t(originZ + 65536) & 0xFFFFFF);
}

class Builder {
public:
	Builder(const HeightSampler& height, const SubdivideDecision& subdivide) : Height(height), Subdivide(subdivide) {}

	Tree Build()
	{
		const NodeBox root{TerrainMesh::ROOT_LEVEL, -TerrainMesh::WORLD_HALF_SIZE, -TerrainMesh::WORLD_HALF_SIZE};
		// Must finish before any height is assigned, since the choice between sampling and
		// averaging depends on which neighbours exist.
		AddStructure(root);
		const uint16_t corners[4] = {0, 0, 0, 0}; // the root's corners, as the loader assumes
		AssignHeights(0, root, corners);
		// Moves the tree out of the member, so a Builder is good for one Build.
		return std::move(Result);
	}

private:
	static NodeBox ChildBox(const NodeBox& box, int quadrant)
	{
		const int half = 1 << box.Level;
		return NodeBox{box.Level - 1, box.OriginX + TerrainMesh::QuadrantOffsetX(quadrant) * half,
			box.OriginZ + TerrainMesh::QuadrantOffsetZ(quadrant) * half};
	}

	int32_t AddStructure(const NodeBox& box)
	{
		if (static_cast<int>(Result.Nodes.size()) >= TerrainMesh::MAX_SQUARES) {
			throw Error::Format("Heightfield tree needs more than %d nodes", TerrainMesh::MAX_SQUARES);
		}
		const int32_t index = static_cast<int32_t>(Result.Nodes.size());
		Result.Nodes.emplace_back();
		Existing.insert(BoxKey(box.Level, box.OriginX, box.OriginZ));
		if (box.Level == 0) return index;
		for (int quadrant = 0; quadrant < 4; quadrant++) {
			const NodeBox child = ChildBox(box, quadrant);
			if (Subdivide(child)) {
				const int32_t childIndex = AddStructure(child);
				// Indexed afresh, because the recursive call may have reallocated Nodes and a
				// reference taken before it would dangle.
				Result.Nodes[index].Child[quadrant] = childIndex;
			}
		}
		return index;
	}

	bool Exists(int level, int originX, int originZ) const
	{
		return Existing.count(BoxKey(level, originX, originZ)) != 0;
	}

	// corners: NE, NW, SW, SE of the node, already fixed by its ancestors.
	void AssignHeights(int32_t index, const NodeBox& box, const uint16_t corners[4])
	{
		const int half = 1 << box.Level;
		const int whole = 2 * half;
		Node& node = Result.Nodes[index];
		node.Center = Height(box.OriginX + half, box.OriginZ + half);
		// With no node of the same level across the edge the midpoint is averaged, rounding down:
		// corners 100 and 103 give 101.
		node.East = Exists(box.Level, box.OriginX + whole, box.OriginZ)
			? Height(box.OriginX + whole, box.OriginZ + half)
			: uint16_t((corners[TerrainMesh::NE] + corners[TerrainMesh::SE]) / 2);
		node.South = Exists(box.Level, box.OriginX, box.OriginZ + whole)
			? Height(box.OriginX + half, box.OriginZ + whole)
			: uint16_t((corners[TerrainMesh::SW] + corners[TerrainMesh::SE]) / 2);
		// North and west as the loader will see them: the south and east of the
		// neighbours, which take the same rule.
		const uint16_t north = Exists(box.Level, box.OriginX, box.OriginZ - whole)
			? Height(box.OriginX + half, box.OriginZ)
			: uint16_t((corners[TerrainMesh::NE] + corners[TerrainMesh::NW]) / 2);
		// This is the very point the western neighbour samples for its own east height, so both
		// sides agree on the shared edge.
		const uint16_t west = Exists(box.Level, box.OriginX - whole, box.OriginZ)
			? Height(box.OriginX, box.OriginZ + half)
			: uint16_t((corners[TerrainMesh::NW] + corners[TerrainMesh::SW]) / 2);
		// These midpoints and the node's corners supply the corners of its children, so a parent's
		// heights have to be settled before the descent.
		const uint16_t heights[5] = {node.Center, node.East, north, west, node.South};
		for (int quadrant = 0; quadrant < 4; quadrant++) {
			const int32_t child = Result.Nodes[index].Child[quadrant];
			if (child < 0) continue;
			uint16_t childCorners[4];
			TerrainMesh::QuadrantCorners(heights, corners, quadrant, childCorners);
			AssignHeights(child, ChildBox(box, quadrant), childCorners);
		}
	}

	const HeightSampler& Height;
	const SubdivideDecision& Subdivide;
	Tree Result;
	std::unordered_set<uint64_t> Existing;
};

} // namespace

Tree BuildTree(const HeightSampler& height, const SubdivideDecision& subdivide)
{
	return Builder(height, subdivide).Build();
}

} // namespace Heightfield
