#pragma once

#include "core/config.h"
#include "math/view.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshinternal.h"
#include "terrain/terrainmeshrender.h"
#include "terrain/vertexsink.h"
#include "tests/terrain/terrainmesh_testtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// Checks of the level-of-detail mesh: what the renderer draws, recorded through the
// vertex sink, and the tree's own bookkeeping, each recomputed from scratch.
namespace LodCheck {

using TerrainMesh::qsquare;
using TerrainMesh::quadcornerdata;

struct Vertex {
	int X = 0, Height = 0, Z = 0;
	auto operator<=>(const Vertex&) const = default;
};

struct Tile {
	int X = 0, Z = 0, Level = -1;
	auto operator<=>(const Tile&) const = default;
};

struct Triangle {
	Vertex V[3];
	Render::Texture* Texture = nullptr;
	Tile Mapped; // the tile the texture coordinates were generated for
};

// Twice the area on the horizontal plane, positive when counter-clockwise seen
// from above (+y, with x east and z south).
inline int64_t TwiceArea(const Triangle& t)
{
	const int64_t ax = t.V[0].X, az = t.V[0].Z;
	return (int64_t(t.V[1].Z) - az) * (int64_t(t.V[2].X) - ax) - (int64_t(t.V[1].X) - ax) * (int64_t(t.V[2].Z) - az);
}

class RecordingSink : public TerrainMesh::VertexSink {
public:
	void BindTexture(Render::Texture* texture) override
	{
		Bound = texture;
		Binds++;
	}
	void MapTile(int x0, int z0, int level) override
	{
		Mapped = {x0, z0, level};
		Maps++;
	}
	void BeginFan() override
	{
		EXPECT_FALSE(InFan) << "fan begun inside a fan";
		InFan = true;
		Fan.clear();
	}
	void Vertex(int x, int height, int z) override
	{
		EXPECT_TRUE(InFan) << "vertex outside a fan";
		Fan.push_back({x, height, z});
	}
	void EndFan() override
	{
		EXPECT_TRUE(InFan);
		InFan = false;
		EXPECT_GE(Fan.size(), 3u) << "a fan of fewer than three vertices";
		Fans++;
		for (size_t i = 2; i < Fan.size(); i++) Triangles.push_back({{Fan[0], Fan[i - 1], Fan[i]}, Bound, Mapped});
	}

	std::vector<Triangle> Triangles;
	Render::Texture* Bound = nullptr;
	Tile Mapped;
	int Binds = 0, Maps = 0, Fans = 0;

private:
	bool InFan = false;
	std::vector<LodCheck::Vertex> Fan;
};

// Everything the main pass draws, unculled and untextured.
inline std::vector<Triangle> DrawWholeMesh()
{
	RecordingSink sink;
	TerrainMesh::DrawPass(TerrainMesh::MAIN_PASS, 63, true, sink);
	return sink.Triangles;
}

inline bool OnWorldBoundary(const Vertex& a, const Vertex& b)
{
	constexpr int H = TerrainMesh::WORLD_HALF_SIZE;
	return (a.X == b.X && (a.X == -H || a.X == H)) || (a.Z == b.Z && (a.Z == -H || a.Z == H));
}

// Problems of a mesh that should tile the terrain square: a triangle that is not
// counter-clockwise, an edge not matched by its reverse (a crack or T-junction, also
// a height that differs across it), an edge used twice the same way, or an area other
// than the square's. Empty when watertight.
inline std::string WatertightProblems(const std::vector<Triangle>& triangles)
{
	std::ostringstream out;
	std::map<std::pair<Vertex, Vertex>, int> edges;
	int64_t twiceArea = 0;
	int reported = 0;
	for (const Triangle& t : triangles) {
		const int64_t a = TwiceArea(t);
		if (a <= 0 && reported++ < 5) {
			out << "not counter-clockwise: (" << t.V[0].X << "," << t.V[0].Z << ") (" << t.V[1].X << "," << t.V[1].Z
				<< ") (" << t.V[2].X << "," << t.V[2].Z << ")\n";
		}
		twiceArea += a;
		for (int i = 0; i < 3; i++) edges[{t.V[i], t.V[(i + 1) % 3]}]++;
	}
	for (const auto& [edge, count] : edges) {
		const auto reverse = edges.find({edge.second, edge.first});
		const int reverseCount = reverse == edges.end() ? 0 : reverse->second;
		const int expected = OnWorldBoundary(edge.first, edge.second) ? 0 : 1;
		if ((count != 1 || reverseCount != expected) && reported++ < 5) {
			out << "edge (" << edge.first.X << "," << edge.first.Height << "," << edge.first.Z << ")-(" << edge.second.X
				<< "," << edge.second.Height << "," << edge.second.Z << ") used " << count << " times, reverse "
				<< reverseCount << "\n";
		}
	}
	const int64_t square = int64_t(2 * TerrainMesh::WORLD_HALF_SIZE) * (2 * TerrainMesh::WORLD_HALF_SIZE);
	if (twiceArea != 2 * square) out << "area " << twiceArea / 2.0 << " instead of " << square << "\n";
	return out.str();
}

inline int EastReferences(const qsquare* s) { return s->RefBits & TerrainMesh::REF_EAST_MASK; }
inline int SouthReferences(const qsquare* s) { return (s->RefBits & TerrainMesh::REF_SOUTH_MASK) >> 3; }
inline bool ChildEnabled(const qsquare* s, int i) { return s && (s->EnabledMask & (16 << i)); }
inline bool EdgeEnabled(const qsquare* s, int k) { return s && (s->EnabledMask & (1 << k)); }

// Problems of the tree's bookkeeping, for every node reachable from the root:
// reference counts against the enabled children that need each vertex, vertices
// enabled on one side of an edge only, an enabled child without its two edge
// vertices, an on-demand node that is not enabled, and nodes the heap counts but the
// tree does not hold. Empty when consistent.
inline std::string TreeProblems()
{
	std::ostringstream out;
	int reported = 0;
	int reachable = 0;
	const auto report = [&](const quadcornerdata& cd, const char* what) {
		if (reported++ < 5) out << what << " at level " << cd.Level << " (" << cd.OriginX << ", " << cd.OriginZ << ")\n";
	};
	TestTree::ForEachNode([&](const quadcornerdata& cd) {
		const qsquare* s = cd.Square;
		reachable++;
		const qsquare* east = qsquare::GetNeighbor(TerrainMesh::EAST, cd);
		const qsquare* south = qsquare::GetNeighbor(TerrainMesh::SOUTH, cd);
		// East: this node's NE and SE children and the east neighbour's NW and SW.
		const int eastNeeded = ChildEnabled(s, 0) + ChildEnabled(s, 3) + ChildEnabled(east, 1) + ChildEnabled(east, 2);
		const int southNeeded =
			ChildEnabled(s, 2) + ChildEnabled(s, 3) + ChildEnabled(south, 0) + ChildEnabled(south, 1);
		const bool enabled = !cd.Parent || ChildEnabled(cd.Parent->Square, cd.ChildIndex);
		if (enabled && EastReferences(s) != eastNeeded) report(cd, "east reference count wrong");
		if (enabled && SouthReferences(s) != southNeeded) report(cd, "south reference count wrong");
		if (!enabled && (s->EnabledMask || (s->RefBits & 0x3F))) {
			report(cd, "a node that is not enabled has enabled parts or references");
		}
		if (!enabled && !s->IsStatic()) report(cd, "an on-demand node that is not enabled");
		for (int k = 0; k < 4; k++) {
			if (!EdgeEnabled(s, k)) continue;
			if (const qsquare* n = qsquare::GetNeighbor(k, cd)) {
				if (!EdgeEnabled(n, k ^ 2)) report(cd, "edge vertex enabled on one side only");
			} else if (!((k == TerrainMesh::EAST && cd.OriginX + (2 << cd.Level) == TerrainMesh::WORLD_HALF_SIZE) ||
						   (k == TerrainMesh::SOUTH && cd.OriginZ + (2 << cd.Level) == TerrainMesh::WORLD_HALF_SIZE) ||
						   (k == TerrainMesh::WEST && cd.OriginX == -TerrainMesh::WORLD_HALF_SIZE) ||
						   (k == TerrainMesh::NORTH && cd.OriginZ == -TerrainMesh::WORLD_HALF_SIZE))) {
				report(cd, "edge vertex enabled without a node across the edge");
			}
		}
		for (int i = 0; i < 4; i++) {
			if (ChildEnabled(s, i) && !(EdgeEnabled(s, i) && EdgeEnabled(s, (i + 1) & 3))) {
				report(cd, "enabled child without its edge vertices");
			}
		}
	});
	if (reachable != TerrainMesh::GetNodesTotalCount()) {
		out << "heap counts " << TerrainMesh::GetNodesTotalCount() << " nodes, the tree holds " << reachable << "\n";
	}
	return out.str();
}

inline int CountStaticNodes()
{
	int count = 0;
	TestTree::ForEachNode([&](const quadcornerdata& cd) { count += cd.Square->IsStatic(); });
	return count;
}

// The update of one frame for a viewer at (x, height, z).
inline void UpdateAt(float x, float z, float height = 1100)
{
	static int frame = 0;
	ViewState view;
	view.FrameNumber = ++frame;
	view.Viewpoint = vec3(x, height, z);
	TerrainMesh::Update(view);
}

// Updates at one point until the node count has not changed for three frames.
inline void SettleAt(float x, float z)
{
	int last = -1, same = 0;
	for (int i = 0; i < 60 && same < 3; i++) {
		UpdateAt(x, z);
		same = TerrainMesh::GetNodesTotalCount() == last ? same + 1 : 0;
		last = TerrainMesh::GetNodesTotalCount();
	}
}

// A loaded terrain, the configuration at its defaults.
class LodTest : public TestTree::TerrainTest {
protected:
	void SetUp() override
	{
		TestTree::TerrainTest::SetUp();
		Config::Open();
		Config::SetDefaults();
	}
	void TearDown() override
	{
		Config::Close();
		TerrainMesh::DetailNudge = TerrainMesh::LastNudge = 1.0f;
		TerrainMesh::InitVertexTestLUTs();
		TestTree::TerrainTest::TearDown();
	}
};

} // namespace LodCheck
