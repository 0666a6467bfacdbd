// The rider's physics: one dynamics sub-step on the snow and in the air, the foot
// placement and the figure's kinematics and mass properties. (A whole run on a built
// mountain is timed by velmora-ride.)
#include "tests/boarder/ridertest.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace RiderTest;
using namespace SyntheticTerrain;

UpdateState SubStep(int ticks)
{
	UpdateState state;
	state.Ticks = ticks;
	state.DeltaTicks = Boarder::MAX_SUBSTEP_TICKS;
	state.DeltaT = Boarder::MAX_SUBSTEP_TICKS * 0.001f;
	return state;
}

// A rider carving straight down a 20 degree slope of powder (the deepest snow the
// foot search goes through), upright and at speed.
struct SlidingRider {
	SlidingRider() : Ground(0.35f, TableSurface(POWDER)), Body(Ground)
	{
		Body.Body.SetController(std::make_unique<UprightController>());
		Body.Body.Reset(vec3(0, 0.9f, 0), Ground.Downhill(), Ground.Downhill() * 10);
		Ticks = RunFor(Body.Body, 0, 5000, 10);
	}
	Slope Ground;
	Rider Body;
	int Ticks;
};

void BM_RiderSubStepOnTheSnow(benchmark::State& state)
{
	SlidingRider rider;
	for (auto _ : state) {
		rider.Body.Body.RunDynamicsAux(SubStep(rider.Ticks += Boarder::MAX_SUBSTEP_TICKS));
	}
	if (rider.Body.Body.Crashed || !rider.Body.Body.Feet[0].InContact()) state.SkipWithError("the rider left the snow");
}
BENCHMARK(BM_RiderSubStepOnTheSnow);

void BM_RiderSubStepInTheAir(benchmark::State& state)
{
	const Flat ground(0, TableSurface(POWDER));
	Rider rider(ground);
	rider.Body.SetController(std::make_unique<UprightController>());
	rider.Body.Reset(vec3(0, 30000, 0), XAxis, ZeroVector);
	rider.Body.AngularMomentum = vec3(10, 20, -5);
	int ticks = 0;
	for (auto _ : state) {
		rider.Body.RunDynamicsAux(SubStep(ticks += Boarder::MAX_SUBSTEP_TICKS));
		if (rider.Body.GetLocation().y < 1000) {
			state.PauseTiming();
			rider.Body.SetLocation(vec3(0, 30000, 0));
			state.ResumeTiming();
		}
	}
}
BENCHMARK(BM_RiderSubStepInTheAir);

void BM_SolveFeet(benchmark::State& state)
{
	SlidingRider rider;
	const std::vector<float> pose(rider.Body.Body.DOF, rider.Body.Body.DOF + Boarder::DOF_COUNT);
	for (auto _ : state) {
		std::copy(pose.begin(), pose.end(), rider.Body.Body.DOF);
		rider.Body.Body.SolveFeet();
	}
}
BENCHMARK(BM_SolveFeet);

void BM_FigureKinematics(benchmark::State& state)
{
	float pose[Boarder::DOF_COUNT];
	Boarder::SetMidpoints(pose);
	for (auto _ : state) {
		pose[Boarder::BOARD_YAW] += 1e-6f;
		benchmark::DoNotOptimize(Figure::OriginOffset(pose));
	}
}
BENCHMARK(BM_FigureKinematics);

void BM_FigureMassProperties(benchmark::State& state)
{
	float pose[Boarder::DOF_COUNT];
	Boarder::SetMidpoints(pose);
	for (auto _ : state) {
		pose[Boarder::TORSO_TWIST] += 1e-6f;
		benchmark::DoNotOptimize(Figure::GetMassProperties(pose));
	}
}
BENCHMARK(BM_FigureMassProperties);

} // namespace
