#include "core/binaryreader.h"
#include "terrain/polygonregion.h"
#include "terrain/polygonregion_section.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// 100 regions without scripts (the trigger test alone): gates and zones of 2 to 8
// vertices, spread over `spread` metres around the rider's path, or all of them on
// it when spread is 0.
void LoadRegions(float spread)
{
	std::mt19937 random(100);
	std::uniform_real_distribution<float> place(-spread, spread);
	std::uniform_real_distribution<float> corner(-20, 20);
	std::vector<PolygonRegionSection::Region> regions(100);
	for (size_t i = 0; i < regions.size(); i++) {
		PolygonRegionSection::Region& r = regions[i];
		const float cx = place(random), cz = place(random);
		const size_t count = 2 + i % 7;
		for (size_t k = 0; k < count; k++) {
			r.Vertices.push_back({cx + corner(random) + PolygonRegionSection::FILE_ORIGIN,
				cz + corner(random) + PolygonRegionSection::FILE_ORIGIN});
		}
		r.Closed = count > 2;
	}
	BinaryWriter w;
	PolygonRegionSection::WriteSection(w, regions);
	BinaryReader reader(w.Data(), "bench");
	PolygonRegion::Load(reader);
}

// One rider's 5 ms step at 20 m/s, walking a path from (-half, -half / 2) to
// (half, half / 2) and round again.
void CheckSteps(benchmark::State& state, float spread, float half)
{
	LoadRegions(spread);
	int mover = 0;
	const int steps = int(half * 20);
	int i = 0;
	for (auto _ : state) {
		const float x = float(i++ % steps) * 0.1f - half;
		PolygonRegion::CheckAndCallTriggers(&mover, vec3(x, 0, x * 0.5f), vec3(x + 0.1f, 0, x * 0.5f + 0.05f));
	}
	PolygonRegion::Clear();
}

void BM_RegionTriggers100Spread(benchmark::State& state)
{
	CheckSteps(state, 2000, 200);
}
BENCHMARK(BM_RegionTriggers100Spread);

// The regions in one heap around the path: most boxes overlap the step, and their
// edges are tested.
void BM_RegionTriggers100OnThePath(benchmark::State& state)
{
	CheckSteps(state, 0, 10);
}
BENCHMARK(BM_RegionTriggers100OnThePath);

} // namespace
