// The flat drawing of a view and the opening of a screen, CPU only: the built GUI
// fonts and movies through the GUI library into a renderer that draws nothing.
//   Overlay::Render of 60 queued texts (the three fonts, a shadow under each) over 4
//   looping movies: one view's overlay. Target: 0.5 ms.
//   A screen of 100 rows in a scrolling list of 10 lines opened (every row set and
//   measured) and drawn once: the frame a menu appears. Target: 2 ms.
#include "tests/game/builtmountains.h"

#include "core/config.h"
#include "core/console.h"
#include "core/error.h"
#include "core/multiplayer.h"
#include "math/view.h"
#include "render/imageoverlay.h"
#include "render/overlay.h"
#include "render/overlayhost.h"
#include "render/text.h"
#include "ui/ui.h"
#include "ui/uitextures.h"
#include "zododiv/gg_file.h"
#include "zododiv/gg_nullrenderer.h"
#include "zododiv/zododiv.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Set by FlatDrawing's constructor and cleared by its destructor. LoadMovie and the overlay host
// read it, so they work only while a FlatDrawing exists.
ZodoDIV* Gui = nullptr;

GG_Player* LoadMovie(const char* name)
{
	GG_Movie* movie = nullptr;
	GG_Player* player = nullptr;
	if (Gui->loadMovie(name, &movie) != 0) throw Error::Format("Can't load movie file '%s'.", name);
	Gui->createPlayer(movie, &player);
	// Drops this function's own reference once the player has been created; the caller receives
	// only the player, which can be null.
	movie->unRef();
	if (player) player->setPlayMode(2);
	return player;
}

// Takes the overlay's screen calls and does nothing, so the benchmarks measure the CPU work alone.
class NoScreen : public Overlay::Screen {
public:
	void Begin(float, float) override {}
	void End() override {}
	void RestoreBlend() override {}
	void Fill(int, int, int, int, unsigned) override {}
};

// The modules over the built data, and everything put back afterwards.
class FlatDrawing {
public:
	FlatDrawing() : Previous(std::filesystem::current_path())
	{
		Config::Open();
		Config::SetDefaults();
		Console::Open();
		// Must come before the relative "gui/" path and the movie loads, which are resolved from
		// the data directory.
		std::filesystem::current_path(BuiltMountains::BuildDataDir());
		// The null renderer is in place before the GUI library is created, and the old one is kept
		// for the destructor to restore.
		PreviousRenderer = GG_SetRenderer(&Renderer);
		const GG_Rect screen = {0, 0, 1024, 768};
		ZodoDIVCreate(&screen, nullptr, 0, &Gui);
		GG_File::setCurrentPath("gui/");
		OverlayHost host;
		// The lambda reads the global at each call instead of holding a copy of the pointer.
		host.GUI = [] { return Gui; };
		host.LoadMovie = &LoadMovie;
		// Host and screen are handed over before the overlay modules open.
		Overlay::SetHost(host);
		Overlay::SetScreen(&Screen);
		Overlay::Open();
		ImageOverlay::Open();
		Text::Open();
	}
	~FlatDrawing()
	{
		// Overlay and Text close while the host, the screen and the GUI still exist; only then are
		// those detached and the GUI released.
		Overlay::Close();
		Text::Close();
		Overlay::SetScreen(nullptr);
		Overlay::SetHost(OverlayHost());
		Gui->unRef();
		Gui = nullptr;
		GG_SetRenderer(PreviousRenderer);
		std::filesystem::current_path(Previous);
		Console::Close();
		Config::Close();
	}

private:
	std::filesystem::path Previous;
	GG_NullRenderer Renderer;
	GG_Renderer* PreviousRenderer = nullptr;
	NoScreen Screen;
};

// Takes one font file as the sign that the data was built. Callers return on false before making a
// FlatDrawing, whose constructor would change into the data directory.
bool HaveData(benchmark::State& state)
{
	if (std::filesystem::exists(BuiltMountains::BuildDataDir() / "gui" / "menus.ggf")) return true;
	state.SkipWithError("the data build made no GUI fonts");
	return false;
}

void BM_OverlayRender60TextsAnd4Movies(benchmark::State& state)
{
	if (!HaveData(state)) return;
	FlatDrawing drawing;
	for (const char* movie : {"hud-menu.ggm", "player_status.ggm", "loading_message.ggm", "preintro.ggm"}) {
		Overlay::PlayMovie(movie, 0, 2);
	}
	UpdateState step;
	step.DeltaTicks = 16;
	char texts[30][32];
	// Formatted once, outside the loop, so snprintf is not timed. For i = 2 the text is "Run 2:
	// 1:02.06  +500".
	for (int i = 0; i < 30; i++) std::snprintf(texts[i], sizeof texts[i], "Run %d: 1:%02d.%02d  +%d", i, i, 3 * i, 250 * i);
	for (auto _ : state) {
		Overlay::Update(step);
		for (int i = 0; i < 30; i++) {
			// The fonts take turns by row number, so they get near-equal shares of the text.
			const Text::FontID font = static_cast<Text::FontID>(i % Text::FONT_COUNT);
			// The shadow is queued before its text, 2 less in x and 2 more in y: row 0 has its
			// shadow at (38, 42) and its text at (40, 40).
			Text::DrawString(38 + 2 * i, 42 + 14 * i, font, Text::ALIGN_LEFT, texts[i], 0x60202020);
			Text::DrawString(40 + 2 * i, 40 + 14 * i, font, Text::ALIGN_LEFT, texts[i], 0xFFFFFFFF);
		}
		Overlay::Render(0);
	}
}
BENCHMARK(BM_OverlayRender60TextsAnd4Movies)->Unit(benchmark::kMicrosecond);

// All the work sits in Open, so switching to this mode is what costs the hundred rows.
class HundredRows : public UI::ModeHandler {
public:
	void Open(int) override
	{
		UI::SetMenuTitle("SELECT MOUNTAIN");
		UI::SetListRange(0, 100, 10);
		for (int i = 0; i < 100; i++) {
			char text[32];
			std::snprintf(text, sizeof text, "Mountain number %d", i);
			UI::SetElement(i, {text, true, i == 42 ? UI::HIGHLIGHT : UI::WHITE});
		}
		// Row 42 is also the highlighted one, and it lies outside the first ten lines of the list.
		UI::SetCursor(42);
	}
	void Close() override {}
	void Update(const UpdateState&) override {}
	void Action(int, UI::ActionCode, int) override {}
};

// Gives the benchmark a mode without rows to return to, so that each pass opens the full screen
// anew.
class NothingShown : public HundredRows {
public:
	void Open(int) override {}
};

void BM_OpenAHundredRowScreen(benchmark::State& state)
{
	if (!HaveData(state)) return;
	FlatDrawing drawing;
	// Static because UI is given its address. The source yields no textures, so no image is
	// loaded.
	static const UI::TextureSource NO_TEXTURES = {[](const char*, bool) -> Render::Texture* { return nullptr; },
		[](Render::Texture*) {}};
	UI::SetTextureSource(&NO_TEXTURES);
	MultiPlayer::SetCurrentPlayerIndex(0);
	UI::Open();
	HundredRows screen;
	NothingShown empty;
	UI::RegisterModeHandler(UI::SELECTMOUNTAIN, &screen);
	UI::RegisterModeHandler(UI::MAINMENU, &empty);
	UI::SetMode(UI::MAINMENU, 0);
	ViewState view;
	for (auto _ : state) {
		UI::SetMode(UI::SELECTMOUNTAIN, 0);
		UI::Render(view, 0);
		Overlay::Render(0);
		state.PauseTiming();
		// Going back to the empty mode is kept out of the timing; without it the next SetMode
		// would not be a change of screen.
		UI::SetMode(UI::MAINMENU, 0);
		state.ResumeTiming();
	}
	// UI closes while both handlers are still alive, since it was given pointers to these locals.
	UI::Close();
	UI::SetTextureSource(nullptr);
}
BENCHMARK(BM_OpenAHundredRowScreen)->Unit(benchmark::kMicrosecond);

} // namespace
