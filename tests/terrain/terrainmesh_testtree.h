#pragma once

#include "core/binaryreader.h"
#include "terrain/heightfield.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshinternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

// Small terrains for the quadtree tests, built with the section writer.
namespace TestTree {

inline std::vector<uint8_t> SectionBytes(const Heightfield::Tree& tree)
{
	BinaryWriter writer;
	Heightfield::WriteHeightfield(writer, tree);
	return writer.Data();
}

inline int LoadBytes(const std::vector<uint8_t>& bytes)
{
	BinaryReader reader(bytes, "test.vhf");
	return TerrainMesh::Load(reader);
}

inline int LoadTree(const Heightfield::Tree& tree)
{
	return LoadBytes(SectionBytes(tree));
}

// Rolling hills, 20 m high, a few hundred metres across: enough relief that a step
// between fine and coarse nodes would show.
inline uint16_t Hills(int x, int z)
{
	const double h = 1000 + 20 * std::sin(x / 37.0) * std::cos(z / 53.0);
	return static_cast<uint16_t>(std::lround(h * 16));
}

// Integer hash noise in 1/16 m: every height differs, so a height read from the
// wrong node or the wrong side shows.
inline uint16_t Noise(int x, int z)
{
	uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(z) * 19349663u;
	h ^= h >> 13;
	h *= 0x5bd1e995u;
	h ^= h >> 15;
	return static_cast<uint16_t>(8000 + h % 8000);
}

inline bool Near(const Heightfield::NodeBox& box, int x, int z, int reach)
{
	const int whole = 2 << box.Level;
	return x >= box.OriginX - reach && x <= box.OriginX + whole + reach && z >= box.OriginZ - reach &&
		z <= box.OriginZ + whole + reach;
}

// Down to level 0 around one point, level 6 over a patchy square around it, and
// coarse elsewhere: fine and coarse nodes meet along many edges.
inline bool MixedDetail(const Heightfield::NodeBox& box)
{
	if (Near(box, 100, -300, 4)) return true;
	if (box.Level < 6) return false;
	if (!Near(box, 0, 0, 512)) return box.Level >= 12;
	// Leave out some quadrants so that coarse gaps sit between fine ones.
	return ((box.OriginX / 128 + box.OriginZ / 128) & 3) != 0 || box.Level >= 9;
}

inline Heightfield::Tree MixedTree(const Heightfield::HeightSampler& height = Noise)
{
	return Heightfield::BuildTree(height, MixedDetail);
}

// Calls visit for every node of the loaded tree with its corner data; the parent's
// corner data stays alive during the call, as GetNeighbor needs.
inline void ForEachNode(const std::function<void(const TerrainMesh::quadcornerdata&)>& visit)
{
	std::function<void(const TerrainMesh::quadcornerdata&)> walk = [&](const TerrainMesh::quadcornerdata& cd) {
		visit(cd);
		if (cd.Level == 0) return;
		for (int i = 0; i < 4; i++) {
			TerrainMesh::quadcornerdata child;
			cd.Square->SetupCornerData(&child, cd, i);
			if (child.Square) walk(child);
		}
	};
	if (TerrainMesh::Root) walk(TerrainMesh::RootCornerData);
}

// Terrain state is module-wide: every test starts and ends with an empty heap.
class TerrainTest : public ::testing::Test {
protected:
	void SetUp() override { TerrainMesh::Clear(); }
	void TearDown() override
	{
		TerrainMesh::SetLoadingTickCallback(nullptr);
		TerrainMesh::Clear();
	}
};

} // namespace TestTree
