// Loading a mountain of the data build from its file, headless: cold (no coverage
// cache, so every lightmap is computed and the cache written) and warm (the cache
// stands in for the lighting pass). The default mountain is the one that counts at
// start-up.
#include "tests/game/builtmountains.h"

#include "core/config.h"
#include "core/console.h"
#include "game/gameloadscreen.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class SilentScreen : public Game::LoadingScreen {
public:
	void Begin(const char*, const char*) override {}
	void SetMessage(const char*) override {}
	void DrawFrame(int) override {}
	void End() override {}
};

// The data tree and the modules for one benchmark, and the working directory put back.
class LoadBench {
public:
	LoadBench() : Previous(std::filesystem::current_path()), Tree(Scratch.Path())
	{
		Config::Open();
		Config::SetDefaults();
		Console::Open();
		std::filesystem::current_path(Tree.DataDir());
		BuiltMountains::OpenModules(nullptr);
		Game::SetLoadingScreen(&Screen);
	}
	~LoadBench()
	{
		BuiltMountains::CloseModules();
		Game::SetLoadingScreen(nullptr);
		std::filesystem::current_path(Previous);
		Console::Close();
		Config::Close();
	}

	const BuiltMountains::DataTree& Data() const { return Tree; }

private:
	std::filesystem::path Previous;
	BuiltMountains::ScratchDir Scratch;
	BuiltMountains::DataTree Tree;
	SilentScreen Screen;
};

void LoadMountain(benchmark::State& state, const char* mountain, bool cold)
{
	if (!BuiltMountains::Exists(mountain)) {
		state.SkipWithError("the data build made no such mountain");
		return;
	}
	LoadBench bench;
	Game::LoadMountain(mountain); // a cache for the warm loads
	Game::ClearMountain();
	for (auto _ : state) {
		if (cold) {
			state.PauseTiming();
			bench.Data().RemoveCaches();
			state.ResumeTiming();
		}
		Game::LoadMountain(mountain);
		state.PauseTiming();
		const bool reused = Game::GetLastLoadReport().CacheVerdict == TerrainModel::CacheVerdict::Reuse;
		if (reused == cold) state.SkipWithError("the coverage cache was not used as intended");
		Game::ClearMountain();
		state.ResumeTiming();
	}
}

void BM_LoadTestingCold(benchmark::State& state)
{
	LoadMountain(state, "testing", true);
}
void BM_LoadTestingWarm(benchmark::State& state)
{
	LoadMountain(state, "testing", false);
}
void BM_LoadTujungaCold(benchmark::State& state)
{
	LoadMountain(state, "tujunga", true);
}
void BM_LoadTujungaWarm(benchmark::State& state)
{
	LoadMountain(state, "tujunga", false);
}

BENCHMARK(BM_LoadTestingCold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadTestingWarm)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadTujungaCold)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadTujungaWarm)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
