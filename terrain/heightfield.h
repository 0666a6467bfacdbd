#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class BinaryReader;
class BinaryWriter;

// The heightfield section of the mountain file: the terrain quadtree written
// depth-first from the root, with no header or length; the next section follows
// directly. TerrainMesh::Load reads it into the node heap; the mountain builder
// writes it from a Heightfield::Tree.
namespace Heightfield {

// One node: its own three heights (1/16 m) and which child records follow. North and
// west heights are not stored; they are the south and east heights of neighbours.
struct NodeRecord {
	uint16_t Center = 0;
	uint16_t East = 0;
	uint16_t South = 0;
	uint8_t ChildMask = 0; // bit i: a record for child quadrant i follows
};

constexpr int NODE_RECORD_BYTES = 7;
constexpr uint8_t CHILD_MASK_BITS = 0x0F;
// Children are written NW, NE, SW, SE, so the north and west siblings of every node
// are read before it.
constexpr int CHILD_ORDER[4] = {1, 0, 2, 3};

// Throws Error on a truncated record or a mask with bits beyond the four quadrants.
NodeRecord ReadNodeRecord(BinaryReader& reader);
void WriteNodeRecord(BinaryWriter& writer, const NodeRecord& record);

// The section's check code, 32-bit unsigned: each node contributes its heights and
// 16 x mask, and each child's code enters its parent as (parentLevel << 4 x quadrant)
// XOR code. The loader reports the low 16 bits.
uint32_t RecordCheckCode(const NodeRecord& record);
uint32_t ChildCheckTerm(int parentLevel, int quadrant, uint32_t childCode);

// A tree in memory for writing: Nodes[0] is the root (level 15); Child holds indices
// into Nodes, -1 where there is no child.
struct Node {
	uint16_t Center = 0;
	uint16_t East = 0;
	uint16_t South = 0;
	int32_t Child[4] = {-1, -1, -1, -1};
};

struct Tree {
	std::vector<Node> Nodes;
};

// Writes the section. Throws Error for a tree it could not be read back as: an
// empty tree, a child index out of range, a node reached twice, or children below
// level 0.
void WriteHeightfield(BinaryWriter& writer, const Tree& tree);
// Its check code, as the loader computes it (low 16 bits are what Load returns).
uint32_t ComputeCheckCode(const Tree& tree);

// Builder input: where a prospective node lies. It spans 2^(Level + 1) m from its
// west edge OriginX and north edge OriginZ (world metres, -32768 .. 32768).
struct NodeBox {
	int Level = 0;
	int OriginX = 0;
	int OriginZ = 0;
};

// Height (1/16 m) of the terrain at a whole-metre world point.
using HeightSampler = std::function<uint16_t(int x, int z)>;
// Whether the node `box` exists: asked for each quadrant of each existing node
// above level 0, so a node is subdivided exactly where the builder wants detail.
using SubdivideDecision = std::function<bool(const NodeBox& box)>;

// Builds an adaptive tree from samples. Each node's centre is sampled; its east and
// south midpoints are sampled where the node across that edge exists, and otherwise
// are the mean of the edge's corners, so the stored surface has no steps where a fine
// node meets a coarse one. Throws Error when the tree would exceed the terrain heap.
Tree BuildTree(const HeightSampler& height, const SubdivideDecision& subdivide);

} // namespace Heightfield
