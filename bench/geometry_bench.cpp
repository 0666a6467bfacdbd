/*
 * Times single calls of the visibility, contact and rotation maths on inputs made before the loop
 * starts. The four visibility and contact benchmarks step through 1024 random points, so no one
 * lucky position decides the result, while the quaternion benchmark turns through a growing angle
 * instead.
 */
#include "math/clip.h"
#include "math/collide.h"
#include "math/geometry.h"
#include "math/view.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The generator's seed is a constant, so repeated runs of one build measure the same points.
std::vector<vec3> RandomPoints(int count, float extent)
{
	std::mt19937 random(3);
	std::uniform_real_distribution<float> coordinate(-extent, extent);
	std::vector<vec3> points;
	for (int i = 0; i < count; i++) {
		points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
	}
	return points;
}

ViewState BenchView()
{
	ViewState view;
	view.CameraMatrix.View(vec3(0.6f, -0.8f, 0), vec3(0.8f, 0.6f, 0), vec3(0, 50, 0));
	const float side = std::sqrt(0.5f);
	// Each plane is a normal and a distance. Read as normal · p >= distance, plane 0 keeps z >= 1
	// and plane 5 keeps z <= 1000; planes 1 and 2 bound x to ±z, and planes 3 and 4 bound y to
	// ±0.75 z.
	view.ClipPlane[0] = {vec3(0, 0, 1), 1};
	view.ClipPlane[1] = {vec3(-side, 0, side), 0};
	view.ClipPlane[2] = {vec3(side, 0, side), 0};
	view.ClipPlane[3] = {vec3(0, 0.8f, 0.6f), 0};
	view.ClipPlane[4] = {vec3(0, -0.8f, 0.6f), 0};
	view.ClipPlane[5] = {vec3(0, 0, -1), -1000};
	return view;
}

void BM_SphereVisibility(benchmark::State& state)
{
	const ViewState view = BenchView();
	const std::vector<vec3> centres = RandomPoints(1024, 500);
	size_t i = 0;
	for (auto _ : state) {
		// The mask wraps the index without a division: 1023 is followed by 0. It works because
		// 1024 is a power of two, so a changed point count needs a matching mask.
		benchmark::DoNotOptimize(Clip::ComputeSphereSquaredVisibility(centres[i++ & 1023], 100, view.ClipPlane, 0));
	}
}
BENCHMARK(BM_SphereVisibility);

void BM_BoxVisibility(benchmark::State& state)
{
	const ViewState view = BenchView();
	const std::vector<vec3> corners = RandomPoints(1024, 500);
	size_t i = 0;
	for (auto _ : state) {
		const vec3& min = corners[i++ & 1023];
		benchmark::DoNotOptimize(Clip::ComputeBoxVisibility(min, min + vec3(32, 20, 32), view, 0));
	}
}
BENCHMARK(BM_BoxVisibility);

void BM_CylinderContact(benchmark::State& state)
{
	const std::vector<vec3> starts = RandomPoints(1024, 3);
	const Collide::CylinderInfo cylinder{3, 1};
	Collide::ContactInfo info;
	size_t i = 0;
	for (auto _ : state) {
		const vec3& start = starts[i++ & 1023];
		// The direction is already unit length (0.36 + 0.64 = 1), so it needs no normalising
		// inside the timed loop.
		const Collide::SegmentInfo segment{start, vec3(0.6f, 0, 0.8f), 1};
		benchmark::DoNotOptimize(Collide::CheckForCylinderContact(&info, segment, cylinder));
	}
}
BENCHMARK(BM_CylinderContact);

void BM_BoxContact(benchmark::State& state)
{
	const std::vector<vec3> starts = RandomPoints(1024, 3);
	const Collide::BoxInfo box{vec3(-1, -1, -1), vec3(1, 1, 1)};
	Collide::ContactInfo info;
	size_t i = 0;
	for (auto _ : state) {
		const vec3& start = starts[i++ & 1023];
		const Collide::SegmentInfo segment{start, vec3(0.48f, -0.6f, 0.64f), 1};
		benchmark::DoNotOptimize(Collide::CheckForBoxContact(&info, segment, box));
	}
}
BENCHMARK(BM_BoxContact);

void BM_QuaternionRoundTrip(benchmark::State& state)
{
	matrix m;
	float angle = 0;
	for (auto _ : state) {
		// The angle changes on each pass, so the conversion cannot be computed once and reused.
		m.SetOrientation(quaternion(vec3(0.6f, 0, 0.8f), angle));
		angle += 0.01f;
		benchmark::DoNotOptimize(m.GetOrientation());
	}
}
BENCHMARK(BM_QuaternionRoundTrip);

} // namespace
