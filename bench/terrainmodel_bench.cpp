/*
 * Times surface type lookups, the lighting pass and the maps of one texture tile over a synthetic
 * mountain. Heights and grids are serialised in memory and loaded through the same readers as real
 * sections. The loaded terrain is global and outlives each benchmark, so the loaders return early
 * when data is already there. The lighting benchmark needs just the heights, and lights a separate
 * copy of one grid into its own buffer.
 */
#include "core/binaryreader.h"
#include "math/noise.h"
#include "terrain/heightfield.h"
#include "terrain/terraingrid.h"
#include "terrain/terraingridlayout.h"
#include "terrain/terraingridlight.h"
#include "terrain/terrainmesh.h"
#include "terrain/terrainmodel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A mountain: an 8 km square of heightfield detail down to 16 m nodes in the middle
// of the terrain, coarse nodes around it.
constexpr int MOUNTAIN_HALF = 4096;

uint16_t MountainHeight(int x, int z)
{
	const double ridge = 1800 - 0.2 * std::hypot(double(x), double(z));
	const double bumps = 30 * std::sin(x / 71.0) * std::cos(z / 97.0) + 4 * std::sin((x + 3 * z) / 13.0);
	// Heights are stored in sixteenths. The clamp keeps far slopes, where the ridge falls below
	// zero beyond 9000 m, from going negative before the unsigned cast. The top is at most (1800 +
	// 34) * 16 = 29344, which fits 16 bits.
	return static_cast<uint16_t>(std::lround(std::max(0.0, ridge + bumps) * 16));
}

bool MountainDetail(const Heightfield::NodeBox& box)
{
	const int whole = 2 << box.Level;
	const bool inside = box.OriginX + whole > -MOUNTAIN_HALF && box.OriginX < MOUNTAIN_HALF &&
		box.OriginZ + whole > -MOUNTAIN_HALF && box.OriginZ < MOUNTAIN_HALF;
	// A box is 2 << Level metres wide, so detail goes down to 16 m inside the square (level 3) and
	// stops at 4096 m outside it (level 11).
	return inside ? box.Level >= 3 : box.Level >= 11;
}

void LoadMountainHeights()
{
	// The bytes are kept, so a reload after the tree has been cleared skips the costly build.
	static const std::vector<uint8_t> bytes = [] {
		BinaryWriter writer;
		Heightfield::WriteHeightfield(writer, Heightfield::BuildTree(MountainHeight, MountainDetail));
		return writer.Data();
	}();
	if (TerrainMesh::GetNodesTotalCount() > 0) return;
	BinaryReader reader(bytes, "bench.vhf");
	TerrainMesh::Load(reader);
}

// The mountain's grids: 64 m cells over the whole terrain, 8 m cells over the
// mountain (about a million map samples), 2 m cells along two runs.
std::vector<TerrainModel::GridCells> MountainGrids()
{
	// The fixed seed gives the same grids on each call. All grids draw from this one generator, so
	// reordering the calls to blocks changes their contents.
	std::mt19937 random(3);
	auto blocks = [&](TerrainModel::GridCells& g, int block) {
		for (int z = 0; z < g.Header.Height; z += block)
			for (int x = 0; x < g.Header.Width; x += block) g.Fill(x, z, x + block, z + block, uint8_t(random() % 9));
	};
	TerrainModel::GridCells whole(1024, 1024, 0, 0, 6);
	blocks(whole, 8);
	// Origins are in cells, counted from a corner 32768 m below the heightfield's centre: (32768 -
	// 4096) >> 3 = 3584. The last argument is the shift of the cell size, and 1024 cells of 8 m
	// cover the 8192 m square.
	TerrainModel::GridCells mountain(1024, 1024, (32768 - MOUNTAIN_HALF) >> 3, (32768 - MOUNTAIN_HALF) >> 3, 3);
	blocks(mountain, 6);
	// BM_MountainLightmap picks the mountain by index 1, so this order matters.
	std::vector<TerrainModel::GridCells> grids = {whole, mountain};
	for (int run = 0; run < 2; run++) {
		TerrainModel::GridCells fine(200, 2000, (30000 + 2000 * run) >> 1, 30000 >> 1, 1);
		blocks(fine, 5);
		grids.push_back(fine);
	}
	return grids;
}

} // namespace

// Also used by the tile benchmark of surfaceshader_bench.cpp.
namespace TerrainModelBench {
// The qualified definition below needs an earlier declaration. The function sits outside the
// unnamed namespace so that another source can link to it.
void LoadMountainGrids();
}
using TerrainModelBench::LoadMountainGrids;

void TerrainModelBench::LoadMountainGrids()
{
	if (TerrainModel::GetGridCount() > 0) return;
	LoadMountainHeights();
	BinaryWriter writer;
	TerrainModel::WriteGridSection(writer, MountainGrids());
	BinaryReader reader(writer.Data(), "bench.vgd");
	TerrainModel::Load(reader, nullptr);
}

namespace {

void BM_GetType(benchmark::State& state)
{
	LoadMountainGrids();
	std::mt19937 random(9);
	std::uniform_real_distribution<float> coordinate(-MOUNTAIN_HALF, MOUNTAIN_HALF);
	std::vector<vec3> points;
	for (int i = 0; i < 4096; i++) points.emplace_back(coordinate(random), 0.0f, coordinate(random));
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(TerrainModel::GetType(points[i]));
		i = (i + 1) & 4095;
	}
}
BENCHMARK(BM_GetType);

// The lighting pass over the 8 m mountain grid, with terrain shadows (1) or without (0).
void BM_MountainLightmap(benchmark::State& state)
{
	LoadMountainHeights();
	const TerrainModel::GridCells grid = MountainGrids()[1];
	const TerrainModel::GridLayout layout = TerrainModel::MakeGridLayout(grid.Header);
	TerrainModel::LightingSettings settings;
	settings.TerrainShadow = state.range(0) != 0;
	// The vector (-2, -2, 1) has length 3, so the scale makes it a unit vector.
	settings.Sun = vec3(-2, -2, 1) * (1.0f / 3.0f);
	std::vector<uint8_t> light(size_t(layout.SampleCount()));
	for (auto _ : state) {
		TerrainModel::ComputeLightmap(layout, settings, TerrainModel::LoadedTerrain(), light.data());
		benchmark::DoNotOptimize(light.data());
	}
	state.counters["samples"] = layout.SampleCount();
	// This counter kind multiplies by the iterations and divides by the elapsed time, so the value
	// given is for one pass.
	state.counters["samples_per_s"] =
		benchmark::Counter(double(layout.SampleCount()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MountainLightmap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The maps of one texture tile over the mountain grids, at 16 m (level 4) and 256 m.
void BM_GetMaps(benchmark::State& state)
{
	LoadMountainGrids();
	const int level = int(state.range(0)), L = level + 2;
	// The masks snap the corner to a multiple of the tile size: at level 4, x = 30040 becomes
	// 30032.
	const int x = (30000 + 40) & ~((1 << level) - 1), z = 31000 & ~((1 << level) - 1);
	// A 16 m tile spans 63 units, the gaps between its 64 samples. With x = 30032 this gives 1877
	// * 63 = 118251, with no remainder.
	const int tx = (x * 63) >> 4, tz = (z * 63) >> 4;
	static uint8_t light[64][64], type[64][64];
	static uint16_t noise[64][64];
	Surface::GenerateNoise(noise, tx, tz, L);
	for (auto _ : state) {
		TerrainModel::GetMaps(light, type, tx, tz, L, noise);
		benchmark::DoNotOptimize(light);
	}
}
BENCHMARK(BM_GetMaps)->Arg(4)->Arg(8)->Arg(12);

} // namespace
