/*
 * Times the configuration getters, the option-line parser and the console log against freshly
 * opened modules. Each benchmark builds its own ConfigStore before the timed loop, and the
 * destructor clears the local scope and closes both modules, so neither set-up nor tear-down is in
 * the figures.
 */
#include "core/config.h"
#include "core/console.h"
#include "core/scripthost.h"

#include <benchmark/benchmark.h>

namespace {

// Modules read their settings every frame, so the getters sit on the frame's path.
class ConfigStore {
public:
	ConfigStore()
	{
		Config::Close();
		Config::Open();
		Console::Open();
		Config::SetDefaults();
		Script::RunString("Peak = { ViewAngle = 75 } text = { en = { ui = { quit = 'Quit' } } }", "=bench");
	}
	~ConfigStore()
	{
		Console::Close();
		Config::SetLocalScope(nullptr);
		Config::Close();
	}
};

void BM_ConfigGetFloatPlain(benchmark::State& state)
{
	ConfigStore store;
	for (auto _ : state) benchmark::DoNotOptimize(Config::GetFloat("ViewAngle"));
}
BENCHMARK(BM_ConfigGetFloatPlain);

void BM_ConfigGetFloatScoped(benchmark::State& state)
{
	ConfigStore store;
	// The script's Peak table holds ViewAngle but not FogDistance, so this lookup cannot be
	// answered from the scope's own table.
	Config::SetLocalScope("Peak");
	for (auto _ : state) benchmark::DoNotOptimize(Config::GetFloat("FogDistance"));
}
BENCHMARK(BM_ConfigGetFloatScoped);

void BM_ConfigGetDottedText(benchmark::State& state)
{
	ConfigStore store;
	for (auto _ : state) benchmark::DoNotOptimize(Config::Get("text.en.ui.quit"));
}
BENCHMARK(BM_ConfigGetDottedText);

void BM_ConfigProcessOptionLine(benchmark::State& state)
{
	ConfigStore store;
	// One line mixes four forms: a bare name, name=value, a quoted string, and an equals sign with
	// spaces around it.
	for (auto _ : state) Config::ProcessOption("Wireframe ShowFrameRate=1 Language=\"fr\" ViewAngle = 90\n");
}
BENCHMARK(BM_ConfigProcessOptionLine);

void BM_ConsoleLog(benchmark::State& state)
{
	ConfigStore store;
	for (auto _ : state) Console::Log("a console line of ordinary length for a script message");
}
BENCHMARK(BM_ConsoleLog);

} // namespace
