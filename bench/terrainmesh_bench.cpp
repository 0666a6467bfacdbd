#include "core/binaryreader.h"
#include "terrain/heightfield.h"
#include "terrain/terrainmesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// A mountain-sized terrain: an 8 km square of detail down to 16 m nodes, with runs of
// 2 m nodes winding down it, coarse nodes around. About half a million nodes.
constexpr int MOUNTAIN_HALF = 4096;

uint16_t MountainHeight(int x, int z)
{
	const double ridge = 1800 - 0.2 * std::hypot(double(x), double(z));
	const double bumps = 30 * std::sin(x / 71.0) * std::cos(z / 97.0) + 4 * std::sin((x + 3 * z) / 13.0);
	return static_cast<uint16_t>(std::lround(std::max(0.0, ridge + bumps) * 16));
}

bool NearRun(const Heightfield::NodeBox& box)
{
	const int whole = 2 << box.Level;
	const double cx = box.OriginX + whole / 2.0, cz = box.OriginZ + whole / 2.0;
	// Four runs down the fall line, swinging from side to side.
	for (int run = 0; run < 4; run++) {
		const double line = -3000 + 2000 * run + 300 * std::sin(cz / 400.0);
		if (std::fabs(cx - line) < 8 + whole) return true;
	}
	return false;
}

bool MountainDetail(const Heightfield::NodeBox& box)
{
	const int whole = 2 << box.Level;
	const bool inside = box.OriginX + whole > -MOUNTAIN_HALF && box.OriginX < MOUNTAIN_HALF &&
		box.OriginZ + whole > -MOUNTAIN_HALF && box.OriginZ < MOUNTAIN_HALF;
	if (!inside) return box.Level >= 11;
	return box.Level >= 3 || NearRun(box);
}

const std::vector<uint8_t>& MountainSection()
{
	static const std::vector<uint8_t> bytes = [] {
		BinaryWriter writer;
		Heightfield::WriteHeightfield(writer, Heightfield::BuildTree(MountainHeight, MountainDetail));
		return writer.Data();
	}();
	return bytes;
}

void LoadMountain()
{
	BinaryReader reader(MountainSection(), "bench.vhf");
	TerrainMesh::Load(reader);
}

void BM_LoadHeightfield(benchmark::State& state)
{
	const std::vector<uint8_t>& bytes = MountainSection();
	for (auto _ : state) {
		state.PauseTiming();
		BinaryReader reader(bytes, "bench.vhf");
		state.ResumeTiming();
		benchmark::DoNotOptimize(TerrainMesh::Load(reader));
	}
	state.counters["nodes"] = TerrainMesh::GetNodesTotalCount();
	state.counters["bytes"] = static_cast<double>(bytes.size());
	TerrainMesh::Clear();
}
BENCHMARK(BM_LoadHeightfield)->Unit(benchmark::kMillisecond);

std::vector<vec3> RandomPoints(int count, float half)
{
	std::mt19937 random(7);
	std::uniform_real_distribution<float> coordinate(-half, half);
	std::vector<vec3> points(count);
	for (vec3& p : points) p = vec3(coordinate(random), 0, coordinate(random));
	return points;
}

// Points anywhere on the mountain: every query walks a different path, mostly out
// of cache.
void BM_GetHeight(benchmark::State& state)
{
	LoadMountain();
	const std::vector<vec3> points = RandomPoints(4096, MOUNTAIN_HALF);
	size_t i = 0;
	for (auto _ : state) {
		const vec3& p = points[i++ & 4095];
		benchmark::DoNotOptimize(TerrainMesh::GetHeight(p.x, p.z));
	}
	TerrainMesh::Clear();
}
BENCHMARK(BM_GetHeight);

// What the rider asks: the board's contact points, a few centimetres further down a
// run at each step.
void BM_GetHeightAlongRun(benchmark::State& state)
{
	LoadMountain();
	float z = -MOUNTAIN_HALF;
	for (auto _ : state) {
		const float x = -1000 + 300 * std::sin(z / 400.0f);
		benchmark::DoNotOptimize(TerrainMesh::GetHeight(x, z));
		benchmark::DoNotOptimize(TerrainMesh::GetHeight(x + 0.3f, z + 0.8f));
		z += 0.05f;
		if (z > MOUNTAIN_HALF) z = -MOUNTAIN_HALF;
	}
	state.SetItemsProcessed(2 * state.iterations());
	TerrainMesh::Clear();
}
BENCHMARK(BM_GetHeightAlongRun);

// The lightmap's shadow test: rays from the surface towards a low sun.
void BM_CheckForRayHit(benchmark::State& state)
{
	LoadMountain();
	std::vector<vec3> points = RandomPoints(4096, MOUNTAIN_HALF);
	for (vec3& p : points) p.y = TerrainMesh::GetHeight(p.x, p.z) + 0.5f;
	const vec3 toSun = vec3(0.6f, 0.35f, -0.5f).normalize();
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(TerrainMesh::CheckForRayHit(points[i++ & 4095], toSun));
	}
	TerrainMesh::Clear();
}
BENCHMARK(BM_CheckForRayHit);

void BM_FindIntersectionCoarse(benchmark::State& state)
{
	LoadMountain();
	const vec3 start(0, 3000, 4000);
	const vec3 dir = vec3(0.1f, -0.5f, -1).normalize();
	vec3 out;
	for (auto _ : state) benchmark::DoNotOptimize(TerrainMesh::FindIntersectionCoarse(&out, start, dir));
	TerrainMesh::Clear();
}
BENCHMARK(BM_FindIntersectionCoarse);

} // namespace
