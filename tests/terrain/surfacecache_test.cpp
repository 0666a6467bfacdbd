// The surface texture cache: tile keys and levels, the build budget with its
// fallback to coarser tiles, eviction, the texture pool and the diagnostics, over a
// fake texture factory.
#include "math/noise.h"
#include "terrain/surface.h"
#include "terrain/surfacecache.h"
#include "terrain/surfaceshader.h"
#include "terrain/terrainmodel.h"
#include "tests/support/tempdir.h"
#include "tests/terrain/surfacecache_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

using CacheCheck::FakeTexture;
using CacheCheck::SurfaceCacheTest;

namespace {

std::vector<uint32_t> DirectTileImage(int x, int z, int level)
{
	static uint16_t noise[64][64];
	static uint8_t light[64][64], type[64][64];
	const int tx = (x * 63) >> 4, tz = (z * 63) >> 4, L = level + 2;
	Surface::GenerateNoise(noise, tx, tz, L);
	TerrainModel::GetMaps(light, type, tx, tz, L, noise);
	bitmap32 image(64, 64);
	Surface::GenerateTexture(&image, tx, tz, L, light, type, noise);
	return std::vector<uint32_t>(image.data, image.data + image.PixelCount());
}

// A level-4 tile key whose probes start at slot.
std::pair<int, int> KeyForSlot(int slot)
{
	for (int b = 0;; b++) {
		const int a = ((slot - 772 - 97 * b) % 8192 + 8192) % 8192;
		if (a < 4096) return {16 * a, 16 * b};
	}
}

TEST_F(SurfaceCacheTest, LevelsBelowFourAnswerWithTheSixteenMetreTile)
{
	const Answer a = Request(37, 21, 3, 1);
	EXPECT_EQ(a.Level, 4);
	EXPECT_EQ(a.X, 32);
	EXPECT_EQ(a.Z, 16);
	const Answer b = Request(47, 31, 0, 1);
	EXPECT_EQ(b.Texture, a.Texture);
	EXPECT_EQ(Factory.Created, 1);
	EXPECT_EQ(Surface::GetNodesBuilt(), 1);
}

TEST_F(SurfaceCacheTest, ATileIsBuiltOnceFromItsOwnTexelsAndFoundAgainInLaterFrames)
{
	const Answer a = Request(4096, 8192, 6, 1);
	ASSERT_NE(a.Texture, nullptr);
	EXPECT_EQ(a.Level, 6);
	// The image for map metres (4096, 8192) at 64 m: texel units x 63 / 16, L = 8.
	EXPECT_EQ(static_cast<FakeTexture*>(a.Texture)->Pixels, DirectTileImage(4096, 8192, 6));
	EXPECT_EQ(Surface::GetActiveNodeCount(), 1);
	EXPECT_EQ(Surface::GetTexelCount(), 5461);

	for (int frame = 2; frame < 5; frame++) {
		EXPECT_EQ(Request(4096, 8192, 6, frame).Texture, a.Texture);
		EXPECT_EQ(Surface::GetNodesBuilt(), 0);
	}
	EXPECT_EQ(Factory.Created, 1);
	EXPECT_EQ(Factory.Replaced, 0);
	// Another level at the same corner is another tile.
	EXPECT_NE(Request(4096, 8192, 7, 5).Texture, a.Texture);
}

// With the budget of 4 spent, the fifth new tile of a frame is answered by the
// nearest cached ancestor up to three levels up; with none, the coarsest one tried
// is built.
TEST_F(SurfaceCacheTest, SpentBudgetFallsBackToTheNearestCachedAncestor)
{
	const struct {
		const char* Name;
		std::vector<int> CachedLevelsAbove; // built in an earlier frame
		int AnsweredLevelsAbove;
		bool Builds;
	} cases[] = {
		{"parent", {1}, 1, false},
		{"parent and grandparent", {1, 2}, 1, false},
		{"grandparent", {2}, 2, false},
		{"great-grandparent", {3}, 3, false},
		{"too far up", {4}, 3, true},
		{"nothing", {}, 3, true},
	};
	int frame = 10;
	for (const auto& c : cases) {
		Surface::FlushCache();
		const int x = 20016, z = 30000, level = 4; // odd multiples of 16: on no coarser corner
		for (int up : c.CachedLevelsAbove) {
			const int size = 1 << (level + up);
			Request(x / size * size, z / size * size, level + up, frame);
		}
		frame++;
		for (int i = 0; i < 4; i++) Request(1024 * i, 60000, 4, frame); // the budget
		const int before = Surface::GetNodesBuilt();
		const Answer a = Request(x, z, level, frame);
		const int size = 1 << (level + c.AnsweredLevelsAbove);
		EXPECT_EQ(a.Level, level + c.AnsweredLevelsAbove) << c.Name;
		EXPECT_EQ(a.X, x / size * size) << c.Name;
		EXPECT_EQ(a.Z, z / size * size) << c.Name;
		EXPECT_EQ(Surface::GetNodesBuilt() - before, c.Builds ? 1 : 0) << c.Name;
		// The next frame has a budget again and builds the tile asked for.
		frame++;
		EXPECT_EQ(Request(x, z, level, frame).Level, level) << c.Name;
		frame++;
	}
}

TEST_F(SurfaceCacheTest, TheBudgetFollowsTheSettingAtEachNewFrame)
{
	Config::SetInt("SurfaceNodeBuildLimit", 2);
	for (int i = 0; i < 3; i++) Request(512 * i, 0, 4, 1);
	EXPECT_EQ(Surface::GetNodesBuilt(), 3); // the third found no ancestor and was built coarser
	EXPECT_EQ(Request(512 * 2, 0, 4, 1).Level, 7);
	Config::SetInt("SurfaceNodeBuildLimit", 10);
	for (int i = 0; i < 8; i++) EXPECT_EQ(Request(512 * i, 4096, 4, 2).Level, 4);
}

// Eviction starts with more than 732 live tiles and empties down to 696, taking
// tiles unused for more than 50 frames first, then more recently used ones in steps
// of 10 frames; never one used in the current frame.
TEST_F(SurfaceCacheTest, EvictionTakesTheOldestTilesDownTo696)
{
	const struct {
		const char* Name;
		std::vector<std::pair<int, int>> Batches; // (tiles, frame of their last use)
		int RequestFrame;
		std::vector<int> EvictedPerBatch;
	} cases[] = {
		{"enough old tiles", {{100, 1}, {633, 100}}, 120, {37, 0}},
		{"few old tiles, then by age", {{10, 1}, {400, 90}, {323, 115}}, 120, {10, 27, 0}},
		{"all used this frame", {{733, 120}}, 120, {0}},
		{"not above the limit", {{732, 1}}, 120, {0}},
	};
	Config::SetInt("SurfaceNodeBuildLimit", 100000);
	for (const auto& c : cases) {
		Surface::FlushCache();
		std::vector<std::vector<std::pair<int, int>>> keys;
		int next = 0;
		// Each tile probes from its own slot, 11 apart: no probe finds its slots all taken.
		for (const auto& [count, frame] : c.Batches) {
			keys.emplace_back();
			for (int i = 0; i < count; i++, next++) {
				const auto [x, z] = KeyForSlot(11 * next);
				Request(x, z, 4, frame);
				keys.back().push_back({x, z});
			}
		}
		const int live = Surface::GetActiveNodeCount();
		const int pooled = Surface::GetPooledTextureCount();
		const int replaced = Factory.Replaced;
		const auto [x, z] = KeyForSlot(8100); // probes past every other tile's
		Request(x, z, 4, c.RequestFrame);

		// Which tiles are left: a key still cached is found without a build.
		std::map<std::pair<int, int>, bool> cached;
		for (int slot = 0; slot < Surface::CACHE_SIZE; slot++) {
			const Surface::CacheNode& n = Surface::GetCacheSlot(slot);
			if (!n.IsEmpty()) cached[{n.TileX, n.TileZ}] = true;
		}
		int evictedTotal = 0;
		for (size_t b = 0; b < keys.size(); b++) {
			int evicted = 0;
			for (const auto& key : keys[b]) evicted += !cached.count(key);
			EXPECT_EQ(evicted, c.EvictedPerBatch[b]) << c.Name << ", batch " << b;
			evictedTotal += evicted;
		}
		EXPECT_EQ(Surface::GetActiveNodeCount(), live - evictedTotal + 1) << c.Name;
		// The new tile's texture came from the pool the eviction filled.
		EXPECT_EQ(Surface::GetPooledTextureCount(), pooled + evictedTotal - (pooled + evictedTotal > 0)) << c.Name;
		EXPECT_EQ(Factory.Replaced - replaced, pooled + evictedTotal > 0 ? 1 : 0) << c.Name;
	}
}

TEST_F(SurfaceCacheTest, FlushedTilesAreRebuiltIntoPooledTextures)
{
	std::vector<Render::Texture*> first;
	for (int i = 0; i < 10; i++) first.push_back(Request(1024 * i, 512, 5, 1).Texture);
	Surface::FlushCache();
	EXPECT_EQ(Surface::GetActiveNodeCount(), 0);
	EXPECT_EQ(Surface::GetPooledTextureCount(), 10);
	for (int i = 0; i < 10; i++) {
		const Answer a = Request(1024 * i, 512, 5, 2);
		EXPECT_EQ(static_cast<FakeTexture*>(a.Texture)->Pixels, DirectTileImage(1024 * i, 512, 5)) << i;
	}
	EXPECT_EQ(Factory.Created, 10);
	EXPECT_EQ(Factory.Replaced, 10);
	EXPECT_EQ(Surface::GetPooledTextureCount(), 0);
	// A change of shades flushes through the shader's hook.
	uint8_t shades[256][3];
	Surface::GetShadeTable(shades);
	shades[7][0] ^= 1;
	Request(0, 0, 4, 3);
	Surface::SetShadeTable(shades);
	EXPECT_EQ(Surface::GetActiveNodeCount(), 0);
	shades[7][0] ^= 1;
	Surface::SetShadeTable(shades);
}

TEST_F(SurfaceCacheTest, ThePoolKeepsAtMost768TexturesAndDestroysTheRest)
{
	Config::SetInt("SurfaceNodeBuildLimit", 100000);
	// All in one frame: nothing can be evicted.
	for (int i = 0; i < 800; i++) {
		const auto [x, z] = KeyForSlot(10 * i);
		Request(x, z, 4, 1);
	}
	EXPECT_EQ(Surface::GetActiveNodeCount(), 800);
	EXPECT_EQ(Surface::GetTexelCount(), 800 * 5461);
	Surface::FlushCache();
	EXPECT_EQ(Surface::GetPooledTextureCount(), Surface::MAX_POOLED_TEXTURES);
	EXPECT_EQ(Factory.Destroyed, 800 - Surface::MAX_POOLED_TEXTURES);
	EXPECT_EQ(Surface::GetTexelCount(), Surface::MAX_POOLED_TEXTURES * 5461);
}

// Sixteen and more tiles wanted in one frame whose probes start at the same slot:
// the sixteenth goes just past the probed slots, and later ones push out a tile of
// this frame, counted as thrash. The answers stay right for their keys.
TEST_F(SurfaceCacheTest, AFullNeighbourhoodThrashesATileOfTheSameFrame)
{
	std::vector<std::pair<int, int>> keys; // level 4: hash = x / 16 + z / 16 x 97 + 772
	for (int b = 0; b < 18; b++) keys.push_back({16 * (2000 - 97 * b), 16 * b});
	for (const auto& [x, z] : keys) ASSERT_EQ(Surface::HashFunction(x, z, 4), Surface::HashFunction(keys[0].first, 0, 4));
	Config::SetInt("SurfaceNodeBuildLimit", 100);

	for (int i = 0; i < 15; i++) Request(keys[i].first, keys[i].second, 4, 1);
	EXPECT_EQ(Surface::GetThrashCount(), 0);
	const Answer sixteenth = Request(keys[15].first, keys[15].second, 4, 1);
	EXPECT_EQ(Surface::GetThrashCount(), 1);
	const Answer seventeenth = Request(keys[16].first, keys[16].second, 4, 1);
	EXPECT_EQ(Surface::GetThrashCount(), 2);
	// The sixteenth tile's texture was recycled for the seventeenth.
	EXPECT_EQ(seventeenth.Texture, sixteenth.Texture);
	EXPECT_EQ(static_cast<FakeTexture*>(seventeenth.Texture)->Pixels,
		DirectTileImage(keys[16].first, keys[16].second, 4));
	EXPECT_EQ(Surface::GetActiveNodeCount(), 16);
	// A later frame finds the first fifteen where they were.
	const int built = Factory.Created + Factory.Replaced;
	for (int i = 0; i < 15; i++) Request(keys[i].first, keys[i].second, 4, 2);
	EXPECT_EQ(Factory.Created + Factory.Replaced, built);
}

TEST_F(SurfaceCacheTest, AFailedUploadLosesNoTextureAndTheTileIsBuiltNextTime)
{
	const Answer a = Request(0, 0, 4, 1);
	Surface::FlushCache();
	ASSERT_EQ(Surface::GetPooledTextureCount(), 1);
	Factory.FailNext = true;
	EXPECT_THROW(Request(4096, 4096, 4, 2), Render::RenderError);
	EXPECT_EQ(Surface::GetPooledTextureCount(), 1);
	EXPECT_EQ(Surface::GetActiveNodeCount(), 1); // claimed, without a texture yet
	const Answer b = Request(4096, 4096, 4, 2);
	EXPECT_EQ(b.Texture, a.Texture);
	EXPECT_EQ(Surface::GetActiveNodeCount(), 1);

	Factory.FailNext = true;
	EXPECT_THROW(Request(8192, 4096, 4, 3), Render::RenderError);
	EXPECT_NE(Request(8192, 4096, 4, 3).Texture, nullptr);
	EXPECT_EQ(Surface::GetActiveNodeCount(), 2);
}

TEST_F(SurfaceCacheTest, RequestsOutsideTheTerrainSquareAreRefused)
{
	for (const auto& [x, z, level] : {std::tuple{-16, 0, 4}, {0, 65536, 4}, {0, 0, 17}}) {
		EXPECT_THROW(Request(x, z, level, 1), Error) << x << "," << z << "," << level;
	}
	EXPECT_EQ(Surface::GetActiveNodeCount(), 0);
}

TEST_F(SurfaceCacheTest, HashKeysAreWrittenOnceAfterTheFirstFrameWithoutBuilds)
{
	for (int frame = 1; frame <= 101; frame++) Request(256 * frame, 512, 4, frame);
	Request(256, 512, 4, 102); // found: frame 102 builds nothing
	EXPECT_FALSE(std::filesystem::exists(Dir / "hash_keys.txt"));
	Request(256, 512, 4, 103);
	std::ifstream in(Dir / "hash_keys.txt");
	std::multiset<std::string> lines;
	for (std::string line; std::getline(in, line);) lines.insert(line);
	EXPECT_EQ(lines.size(), 101u);
	EXPECT_EQ(lines.count("256 512 4"), 1u);
	EXPECT_EQ(lines.count("25856 512 4"), 1u);

	std::filesystem::remove(Dir / "hash_keys.txt");
	Request(256, 512, 4, 104);
	Request(256, 512, 4, 105);
	EXPECT_FALSE(std::filesystem::exists(Dir / "hash_keys.txt")) << "written twice";
}

TEST_F(SurfaceCacheTest, CacheUsageShowsEachNodesAgeAsGrey)
{
	const int ages[] = {0, 1, 200, 254, 255, 400};
	for (int age : ages) Request(1024 * (age + 1) % 65536, 0, 4, 1000 - age);
	bitmap32 image(Surface::CACHE_USAGE_WIDTH, Surface::CACHE_USAGE_HEIGHT);
	Surface::DrawCacheUsage(&image, 1000);
	std::map<int, int> greyByAge;
	int empty = 0;
	for (int slot = 0; slot < Surface::CACHE_SIZE; slot++) {
		const Surface::CacheNode& n = Surface::GetCacheSlot(slot);
		const uint32_t p = image.data[slot];
		if (n.IsEmpty()) {
			empty += p == 0;
			continue;
		}
		EXPECT_EQ(PixelChannel(p, 3), 255u);
		EXPECT_EQ(PixelChannel(p, 0), PixelChannel(p, 2));
		greyByAge[1000 - n.LastUsed] = int(PixelChannel(p, 1));
	}
	EXPECT_EQ(empty, Surface::CACHE_SIZE - 6);
	const std::map<int, int> expected = {{0, 255}, {1, 254}, {200, 55}, {254, 1}, {255, 0}, {400, 0}};
	EXPECT_EQ(greyByAge, expected);
}

} // namespace
