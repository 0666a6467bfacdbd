// The plain loading screen and the plain host: progress lines on standard output,
// for headless runs and tools.
#include "game/gameloadscreen.h"

#include <cstdio>

namespace Game {
namespace {

class StandardOutputScreen : public LoadingScreen {
public:
	void Begin(const char* mountain, const char* caption) override
	{
		std::printf("%s %s\n", caption, mountain);
		std::fflush(stdout);
	}
	void SetMessage(const char* text) override
	{
		std::printf("  %s\n", text);
		std::fflush(stdout);
	}
	void DrawFrame(int) override {}
	void End() override {}
};

class PlainHost : public LoadHost {
public:
	void PauseInputs() override {}
	void UnpauseInputs() override {}
	void CheckQuit() override {}
	LoadingScreen& Screen() override { return LinesLoadingScreen(); }
};

PlainHost Plain;
LoadHost* Host = &Plain;

} // namespace

LoadingScreen& LinesLoadingScreen()
{
	static StandardOutputScreen screen;
	return screen;
}

void SetLoadHost(LoadHost* host)
{
	Host = host ? host : &Plain;
}

LoadHost& GetLoadHost()
{
	return *Host;
}

} // namespace Game
