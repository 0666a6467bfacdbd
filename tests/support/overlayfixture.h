#pragma once

// The overlay, text and image modules open without a window: the GUI services are
// fakes (a FakeGUI when a test installs one, movies as FakePlayers), the screen
// records its calls, and the chunk renderers may be replaced by recorders.

#include "core/config.h"
#include "core/console.h"
#include "core/error.h"
#include "render/imageoverlay.h"
#include "render/overlay.h"
#include "render/overlayhost.h"
#include "render/text.h"
#include "support/fakegui.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

class RecordingScreen : public Overlay::Screen {
public:
	void Begin(float aspectX, float aspectY) override
	{
		Calls.push_back("begin " + std::to_string(aspectX) + " " + std::to_string(aspectY));
	}
	void End() override { Calls.push_back("end"); }
	void RestoreBlend() override { Calls.push_back("blend"); }
	void Fill(int x0, int y0, int x1, int y1, unsigned) override
	{
		Calls.push_back("fill " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
			std::to_string(y1));
	}
	std::vector<std::string> Calls;
};

class OverlayTest : public testing::Test {
protected:
	OverlayTest()
	{
		Instance = this;
		Config::Open();
		Console::Open();
		OverlayHost host;
		host.GUI = [] { return Instance->GUI; };
		host.GUIBegin = [] { ++Instance->GUIBegins; };
		host.GUIEnd = [] { ++Instance->GUIEnds; };
		host.LoadMovie = [](const char* name) { return Instance->LoadMovie(name); };
		host.PauseInputs = [] { ++Instance->Pauses; };
		host.UnpauseInputs = [] { --Instance->Pauses; };
		host.CurrentPlayer = [] { return Instance->Player; };
		host.CurrentTicks = [] { return Instance->Ticks; };
		Overlay::SetHost(host);
		Overlay::SetScreen(&Screen);
		Overlay::Open();
	}
	~OverlayTest() override
	{
		Overlay::Close();
		Text::Close();
		Overlay::SetScreen(nullptr);
		Overlay::SetHost(OverlayHost());
		Console::Close();
		Config::Close();
		Instance = nullptr;
	}

public:
	// A new FakePlayer for each load, named after the file; "missing.ggm" throws as the
	// game loop's loader does and "null.ggm" gives no player.
	GG_Player* LoadMovie(const char* name)
	{
		const std::string file = name;
		if (file == "missing.ggm") throw Error("Can't load movie file 'missing.ggm'.");
		if (file == "null.ggm") return nullptr;
		Movies.emplace_back(MovieDuration, file);
		Movies.back().Log = &Drawn;
		return &Movies.back();
	}
protected:
	FakePlayer* Loaded(const std::string& name)
	{
		for (FakePlayer& movie : Movies) {
			if (movie.Name == name) return &movie;
		}
		return nullptr;
	}
	static void Step(int ms)
	{
		UpdateState state;
		state.DeltaTicks = ms;
		Overlay::Update(state);
	}

	static inline OverlayTest* Instance = nullptr;
	ZodoDIV* GUI = nullptr;
	RecordingScreen Screen;
	std::deque<FakePlayer> Movies; // stable addresses
	std::vector<std::string> Drawn;
	int MovieDuration = 1000;
	int Player = 0;
	int Ticks = 0;
	int GUIBegins = 0, GUIEnds = 0, Pauses = 0;
};
