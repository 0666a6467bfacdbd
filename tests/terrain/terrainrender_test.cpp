// Terrain rendering without a window: the fans of a node, the tile levels and their
// mapping, culling and the cull-box passes, recorded through the vertex sink.
#include "math/clip.h"
#include "terrain/surface.h"
#include "terrain/surfacecache.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmeshinternal.h"
#include "terrain/terrainmeshrender.h"
#include "terrain/terrainmodel.h"
#include "tests/math/view_fixture.h"
#include "tests/terrain/surfacecache_fixture.h"
#include "tests/terrain/terrainlod_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using CacheCheck::FakeTexture;
using LodCheck::RecordingSink;
using LodCheck::Triangle;
using LodCheck::Vertex;
using TerrainMesh::qsquare;
using TerrainMesh::quadcornerdata;

namespace {

constexpr int H = TerrainMesh::WORLD_HALF_SIZE;

// A loaded terrain and an open texture cache on the fake factory.
class TerrainRenderTest : public CacheCheck::SurfaceCacheTest {
protected:
	void SetUp() override
	{
		TerrainMesh::Clear();
		CacheCheck::SurfaceCacheTest::SetUp();
		TerrainMesh::Stats.Triangles = 0;
		TerrainMesh::TextureDetailDivisor = 6;
		TerrainMesh::ForgetSurfaceTexture();
	}
	void TearDown() override
	{
		TerrainMesh::Clear();
		CacheCheck::SurfaceCacheTest::TearDown();
	}

	static void LoadRootOnly()
	{
		BinaryWriter writer;
		Heightfield::WriteNodeRecord(writer, {16000, 12000, 9000, 0});
		TestTree::LoadBytes(writer.Data());
	}
};

Vertex Centre() { return {0, TerrainMesh::Root->Height[0], 0}; }
Vertex EdgeVertex(int k)
{
	const int dx[4] = {H, 0, -H, 0}, dz[4] = {0, -H, 0, H};
	return {dx[k], TerrainMesh::Root->Height[k + 1], dz[k]};
}
Vertex CornerVertex(int k)
{
	const int dx[4] = {H, -H, -H, H}, dz[4] = {-H, -H, H, H};
	return {dx[k], 0, dz[k]};
}

// The root's own fans (those around its centre), as vertex lists.
std::vector<std::vector<Vertex>> RootFans(const std::vector<Triangle>& triangles)
{
	std::vector<std::vector<Vertex>> fans;
	for (const Triangle& t : triangles) {
		if (!(t.V[0] == Centre())) continue;
		// Triangles of one fan follow each other sharing an edge.
		if (!fans.empty() && fans.back().back() == t.V[1]) fans.back().push_back(t.V[2]);
		else fans.push_back({t.V[0], t.V[1], t.V[2]});
	}
	return fans;
}

TEST_F(TerrainRenderTest, ANodeDrawsFansOverTheQuadrantsItsChildrenLeaveOpen)
{
	enum { E0, E1, E2, E3, C0, C1, C2, C3, C };
	const struct {
		const char* Name;
		std::vector<int> Children;
		int ExtraEdges; // edge bits set besides those the children need
		std::vector<std::vector<int>> Fans;
	} cases[] = {
		{"no child", {}, 0, {{C, C0, C1, C2, C3, C0}}},
		{"no child, east and north vertices", {}, 0b0011, {{C, C0, E1, C1, C2, C3, E0, C0}}},
		{"NE and SW", {TerrainMesh::NE, TerrainMesh::SW}, 0, {{C, E1, C1, E2}, {C, E3, C3, E0}}},
		{"NW and SE", {TerrainMesh::NW, TerrainMesh::SE}, 0, {{C, E0, C0, E1}, {C, E2, C2, E3}}},
		{"SE only", {TerrainMesh::SE}, 0, {{C, E0, C0, C1, C2, E3}}},
		{"SE only, north vertex", {TerrainMesh::SE}, 0b0010, {{C, E0, C0, E1, C1, C2, E3}}},
		{"NW only", {TerrainMesh::NW}, 0, {{C, E2, C2, C3, C0, E1}}},
		{"all but SW", {TerrainMesh::NE, TerrainMesh::NW, TerrainMesh::SE}, 0, {{C, E2, C2, E3}}},
		{"all four", {0, 1, 2, 3}, 0, {}},
	};
	for (const auto& c : cases) {
		TerrainMesh::Clear();
		LoadRootOnly();
		for (int child : c.Children) ASSERT_TRUE(TerrainMesh::Root->EnableChild(child, TerrainMesh::RootCornerData));
		TerrainMesh::Root->EnabledMask |= uint8_t(c.ExtraEdges);
		TerrainMesh::Stats.Triangles = 0;
		const std::vector<Triangle> triangles = LodCheck::DrawWholeMesh();
		std::vector<std::vector<Vertex>> expected;
		for (const auto& fan : c.Fans) {
			expected.emplace_back();
			for (int v : fan) expected.back().push_back(v == C ? Centre() : v >= C0 ? CornerVertex(v - C0) : EdgeVertex(v));
		}
		EXPECT_EQ(RootFans(triangles), expected) << c.Name;
		EXPECT_EQ(TerrainMesh::GetRenderedTriangleCount(), int(triangles.size())) << c.Name;
		EXPECT_EQ(LodCheck::WatertightProblems(triangles), "") << c.Name;
	}
}

TEST_F(TerrainRenderTest, Log2CountsSignificantBitsOfItsClampedArgument)
{
	const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {1023, 10}, {1024, 11}, {2047, 11},
		{5000, 11}, {-3, 0}};
	for (const auto& [in, out] : cases) EXPECT_EQ(TerrainMesh::Log2(in), out) << in;
}

TEST_F(TerrainRenderTest, TileLevelGrowsWithDistanceAndIsOneForAWholeSquareOnlyWhenBothEdgesAgree)
{
	LoadRootOnly();
	const struct {
		int ViewerX, ViewerZ, Divisor;
		int X, Z, NodeLevel;
		int Level;
		bool Uniform;
	} cases[] = {
		{0, 0, 6, -8, -8, 4, 4, false},    // viewer inside
		{16, 16, 6, 0, 0, 4, 4, false},    // on the corner: inside
		{0, 0, 6, 64, 0, 4, 4, true},      // 64 .. 80 m: (10 >> 4, 13 >> 4) = (0, 0)
		{0, 0, 6, 80, 0, 4, 4, false},     // 80 .. 96 m: 96 / 6 = 16, one bit
		{0, 0, 6, 100, 0, 4, 5, true},     // 100 .. 116 m
		{0, 0, 6, 80, 0, 5, 4, false},     // 80 .. 112 m
		{0, 0, 6, 0, 150, 7, 5, false},    // along z: 150 .. 278 m
		{0, 0, 6, 0, 300, 6, 6, true},     // along z: 300 .. 364 m
		{0, 0, 1, 100, 0, 4, 7, true},     // divisor 1: 100 >> 4 = 6 and 116 >> 4 = 7, three bits each
		{0, 0, 10, 100, 0, 4, 4, true},
		{-200000, 0, 6, 30000, 0, 4, 15, true}, // the distance clamped
	};
	for (const auto& c : cases) {
		LodCheck::UpdateAt(float(c.ViewerX), float(c.ViewerZ));
		TerrainMesh::TextureDetailDivisor = c.Divisor;
		int level = -1;
		const bool uniform = TerrainMesh::ComputeDesiredBlockScaleLevel(&level, c.X, c.Z, c.NodeLevel);
		EXPECT_EQ(level, c.Level) << c.X << "," << c.Z << " level " << c.NodeLevel;
		EXPECT_EQ(uniform, c.Uniform) << c.X << "," << c.Z << " level " << c.NodeLevel;
	}
}

TEST_F(TerrainRenderTest, TexGenPutsTheFirstAndLastTexelCentresOnTheTileEdges)
{
	float s[4], t[4];
	TerrainMesh::TileTexGenPlanes(-1024, 2048, 6, s, t);
	const auto at = [](const float* p, float x, float z) { return p[0] * x + p[2] * z + p[3]; };
	EXPECT_NEAR(at(s, -1024, 0), 0.5f / 64, 1e-6f);
	EXPECT_NEAR(at(s, -1024 + 64, 0), 63.5f / 64, 1e-6f);
	EXPECT_NEAR(at(t, 0, 2048), 0.5f / 64, 1e-6f);
	EXPECT_NEAR(at(t, 0, 2048 + 64), 63.5f / 64, 1e-6f);
	EXPECT_EQ(s[1], 0.0f);
	EXPECT_EQ(s[2], 0.0f);
	EXPECT_EQ(t[0], 0.0f);
}

// The tile image each fan is drawn with, checked when it is drawn: the texture bound
// must hold the image of the tile mapped, and the fan must lie inside that tile.
class TileCheckingSink : public RecordingSink {
public:
	void EndFan() override
	{
		const size_t first = Triangles.size();
		RecordingSink::EndFan();
		for (size_t i = first; i < Triangles.size(); i++) Check(Triangles[i]);
	}
	int Problems = 0;

private:
	void Check(const Triangle& t)
	{
		const int size = 1 << t.Mapped.Level;
		for (const LodCheck::Vertex& v : t.V) {
			if (t.Mapped.Level < 4 || v.X < t.Mapped.X || v.X > t.Mapped.X + size || v.Z < t.Mapped.Z ||
				v.Z > t.Mapped.Z + size) {
				if (Problems++ < 3) ADD_FAILURE() << "vertex " << v.X << "," << v.Z << " outside tile " << t.Mapped.X << ","
												  << t.Mapped.Z << " level " << t.Mapped.Level;
			}
		}
		const auto* texture = static_cast<const FakeTexture*>(t.Texture);
		if (!texture) {
			if (Problems++ < 3) ADD_FAILURE() << "no texture bound";
			return;
		}
		if (texture->Pixels != ImageOf(t.Mapped) && Problems++ < 3) {
			ADD_FAILURE() << "bound texture holds another tile than " << t.Mapped.X << "," << t.Mapped.Z << " level "
						  << t.Mapped.Level;
		}
	}
	const std::vector<uint32_t>& ImageOf(const LodCheck::Tile& tile)
	{
		auto& image = Images[tile];
		if (image.empty()) {
			static uint16_t noise[64][64];
			static uint8_t light[64][64], type[64][64];
			const int tx = ((tile.X + H) * 63) >> 4, tz = ((tile.Z + H) * 63) >> 4, L = tile.Level + 2;
			Surface::GenerateNoise(noise, tx, tz, L);
			TerrainModel::GetMaps(light, type, tx, tz, L, noise);
			bitmap32 b(64, 64);
			Surface::GenerateTexture(&b, tx, tz, L, light, type, noise);
			image.assign(b.data, b.data + b.PixelCount());
		}
		return image;
	}
	std::map<LodCheck::Tile, std::vector<uint32_t>> Images;
};

// Frames of a walk over the mixed tree, drawn textured with budgets from starved to
// ample: coarser stand-ins, recycled textures and thrash all happen along the way.
TEST_F(TerrainRenderTest, EveryFanIsDrawnWithTheImageOfATileThatContainsIt)
{
	TestTree::LoadTree(TestTree::MixedTree(TestTree::Hills));
	for (const auto& [budget, steps] : {std::pair{1, 5}, {4, 5}, {5000, 2}}) {
		Config::SetInt("SurfaceNodeBuildLimit", budget);
		Surface::FlushCache();
		for (int step = 0; step < steps; step++) {
			const float x = 100 + 61.0f * step, z = -300 + 23.0f * step * (step % 3);
			LodCheck::UpdateAt(x, z);
			TerrainMesh::ForgetSurfaceTexture();
			TileCheckingSink sink;
			TerrainMesh::DrawPass(TerrainMesh::MAIN_PASS, Clip::ALL_INSIDE, false, sink);
			ASSERT_EQ(sink.Problems, 0) << "budget " << budget << ", step " << step;
			// Around the viewer the tiles are the finest.
			for (const Triangle& t : sink.Triangles) {
				const int minX = std::min({t.V[0].X, t.V[1].X, t.V[2].X}), maxX = std::max({t.V[0].X, t.V[1].X, t.V[2].X});
				const int minZ = std::min({t.V[0].Z, t.V[1].Z, t.V[2].Z}), maxZ = std::max({t.V[0].Z, t.V[1].Z, t.V[2].Z});
				if (budget == 5000 && minX <= TerrainMesh::ViewX && maxX >= TerrainMesh::ViewX &&
					minZ <= TerrainMesh::ViewZ && maxZ >= TerrainMesh::ViewZ && maxX - minX <= 16) {
					EXPECT_EQ(t.Mapped.Level, 4) << step;
				}
			}
		}
	}
	EXPECT_GT(Factory.Replaced, 0) << "no texture was recycled";
}

TEST_F(TerrainRenderTest, TilesAreMappedByKeyAndBoundByTexture)
{
	LoadRootOnly();
	LodCheck::UpdateAt(0, 0);
	RecordingSink sink;
	TerrainMesh::RequestAndSetTexture(-1024, 512, 6, sink);
	EXPECT_EQ(sink.Binds, 1);
	EXPECT_EQ(sink.Maps, 1);
	EXPECT_EQ(sink.Mapped, (LodCheck::Tile{-1024, 512, 6}));
	Render::Texture* first = sink.Bound;
	TerrainMesh::RequestAndSetTexture(-1024, 512, 6, sink);
	EXPECT_EQ(sink.Binds, 1) << "the same tile again changes nothing";
	EXPECT_EQ(sink.Maps, 1);

	// The flush pools the texture and the next tile gets it: the same texture, another
	// tile, so the mapping must follow while the binding may stay.
	Surface::FlushCache();
	TerrainMesh::RequestAndSetTexture(2048, -4096, 6, sink);
	EXPECT_EQ(sink.Bound, first);
	EXPECT_EQ(sink.Mapped, (LodCheck::Tile{2048, -4096, 6}));
	EXPECT_EQ(sink.Maps, 2);

	// A new render call forgets what was bound: the same tile binds and maps again.
	TerrainMesh::ForgetSurfaceTexture();
	TerrainMesh::RequestAndSetTexture(2048, -4096, 6, sink);
	EXPECT_EQ(sink.Binds, 2);
	EXPECT_EQ(sink.Maps, 3);
}

TEST_F(TerrainRenderTest, UntexturedDrawingAsksForNoTiles)
{
	TestTree::LoadTree(TestTree::MixedTree());
	LodCheck::UpdateAt(100, -300);
	RecordingSink sink;
	TerrainMesh::DrawPass(TerrainMesh::MAIN_PASS, 0, true, sink);
	EXPECT_GT(sink.Triangles.size(), 100u);
	EXPECT_EQ(sink.Binds + sink.Maps, 0);
	EXPECT_EQ(Surface::GetActiveNodeCount(), 0);
}

bool InsideFrustum(const vec3& p)
{
	for (const Plane& plane : TerrainMesh::Frustum)
		if (plane.Normal.dot(p) <= plane.D) return false;
	return true;
}

vec3 Metres(const Vertex& v)
{
	return vec3(float(v.X), float(v.Height) * TerrainMesh::HEIGHT_TO_METERS_FACTOR, float(v.Z));
}

// Culling drops nodes out of view but never a triangle with a corner in view.
TEST_F(TerrainRenderTest, CullingKeepsEveryTriangleInViewAndDropsMostOthers)
{
	TestTree::LoadTree(TestTree::MixedTree(TestTree::Hills));
	const struct {
		vec3 Eye, Dir;
	} views[] = {
		{vec3(100, 1010, -300), vec3(0, -0.3f, 1)}, {vec3(100, 1030, -300), vec3(1, -0.6f, 0)},
		{vec3(-200, 1100, 300), vec3(0.2f, -0.9f, -0.3f)}, {vec3(0, 1000, 0), vec3(-1, 0, -1)}};
	for (const auto& v : views) {
		vec3 dir = v.Dir;
		dir.normalize();
		vec3 up = dir.cross(YAxis).cross(dir);
		up.normalize();
		ViewState view = MakeView(v.Eye, dir, up);
		view.ClipPlane[5].D = -3000; // far plane at 3 km
		LodCheck::UpdateAt(v.Eye.x, v.Eye.z, v.Eye.y);
		const std::vector<Triangle> all = LodCheck::DrawWholeMesh();
		TerrainMesh::SetFrustum(view);
		RecordingSink sink;
		TerrainMesh::DrawPass(TerrainMesh::MAIN_PASS, 0, true, sink);
		std::set<std::tuple<Vertex, Vertex, Vertex>> drawn;
		for (const Triangle& t : sink.Triangles) drawn.insert({t.V[0], t.V[1], t.V[2]});
		int inView = 0;
		for (const Triangle& t : all) {
			const bool visible = InsideFrustum(Metres(t.V[0])) || InsideFrustum(Metres(t.V[1])) || InsideFrustum(Metres(t.V[2]));
			inView += visible;
			if (visible) {
				ASSERT_TRUE(drawn.count({t.V[0], t.V[1], t.V[2]})) << "a triangle in view was culled";
			}
		}
		EXPECT_GT(inView, 0);
		EXPECT_LT(sink.Triangles.size(), all.size() / 2);
	}
}

// The detail and shadow passes draw the nodes round their centre that the last main
// pass saw, whatever an earlier main pass culled.
TEST_F(TerrainRenderTest, CullBoxPassesDrawTheNodesRoundTheirCentre)
{
	TestTree::LoadTree(TestTree::MixedTree());
	LodCheck::UpdateAt(100, -300);
	// First a view facing away north, then everything in view.
	TerrainMesh::SetFrustum(MakeView(vec3(100, 1000, -300), vec3(0, 0, -1)));
	RecordingSink away;
	TerrainMesh::DrawPass(TerrainMesh::MAIN_PASS, 0, true, away);
	const std::vector<Triangle> all = LodCheck::DrawWholeMesh();

	for (const auto& [pass, extent] : {std::pair{TerrainMesh::DETAIL_PASS, 100}, {TerrainMesh::SHADOW_PASS, 7}}) {
		TerrainMesh::CullBoxX = 100;
		TerrainMesh::CullBoxZ = -300 + 40;
		TerrainMesh::CullBoxExtent = extent;
		RecordingSink sink;
		TerrainMesh::DrawPass(pass, 0, false, sink);
		EXPECT_EQ(sink.Binds + sink.Maps, 0);
		std::set<std::tuple<Vertex, Vertex, Vertex>> drawn;
		for (const Triangle& t : sink.Triangles) drawn.insert({t.V[0], t.V[1], t.V[2]});
		int wanted = 0;
		for (const Triangle& t : all) {
			bool near = false;
			for (const Vertex& v : t.V)
				near |= std::abs(v.X - TerrainMesh::CullBoxX) <= extent && std::abs(v.Z - TerrainMesh::CullBoxZ) <= extent;
			wanted += near;
			if (near) {
				ASSERT_TRUE(drawn.count({t.V[0], t.V[1], t.V[2]})) << "pass " << pass << " left out a triangle";
			}
		}
		EXPECT_GT(wanted, 0);
		// And nothing of nodes away from the box: a triangle is at most half its node.
		for (const Triangle& t : sink.Triangles) {
			int nearest = INT_MAX, minX = INT_MAX, maxX = INT_MIN;
			for (const Vertex& v : t.V) {
				nearest = std::min(nearest,
					std::max(std::abs(v.X - TerrainMesh::CullBoxX), std::abs(v.Z - TerrainMesh::CullBoxZ)));
				minX = std::min(minX, v.X);
				maxX = std::max(maxX, v.X);
			}
			ASSERT_LE(nearest, extent + 2 * std::max(maxX - minX, 1)) << "pass " << pass;
		}
		EXPECT_LT(sink.Triangles.size(), all.size());
	}
}

TEST_F(TerrainRenderTest, DamagedHeapBlocksAreReportedWithTheirGuardWords)
{
	LoadRootOnly();
	static std::vector<std::string> reports;
	reports.clear();
	TerrainMesh::SetHeapDamageReporter([](const char* text) { reports.push_back(text); });
	EXPECT_EQ(TerrainMesh::CheckHeapGuards(), 0);
	qsquare::HeapBlock[0]->SecondGuard = 0x1234ABCD;
	EXPECT_EQ(TerrainMesh::CheckHeapGuards(), 1);
	qsquare::HeapBlock[0]->SecondGuard = TerrainMesh::HEAP_GUARD;
	TerrainMesh::SetHeapDamageReporter(nullptr);
	EXPECT_EQ(reports, std::vector<std::string>{"0: xDEADBEEF x1234ABCD"});
}

} // namespace
