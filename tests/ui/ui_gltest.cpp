// A menu screen on the real window (Mesa under Xvfb) at 1024 x 768 and at 640 x 480:
// the help screen's rows beside its title, the list cursor and a "<more>" line, over
// both backdrop movies, drawn through the overlay as the game draws a view. Set
// UI_SAMPLE_DIR to keep the pictures.

#include "core/config.h"
#include "core/multiplayer.h"
#include "render/overlay.h"
#include "render/render.h"
#include "support/guiwindow.h"
#include "math/view.h"
#include "ui/ui.h"
#include "ui/uihelp.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

template <int W, int H> class MenuScreenGL : public GUIWindowOfSize<W, H> {
protected:
	using Base = GUIWindowOfSize<W, H>;

	MenuScreenGL()
	{
		MultiPlayer::SetNumberOfLocalPlayers(1);
		MultiPlayer::SetCurrentPlayerIndex(0);
		UI::Open();
		InitHelpScreen::Init();
		Config::Set("StartMode", "HELP");
	}
	~MenuScreenGL() override
	{
		UI::Close();
	}

	// Steps of 50 ms, each with the given button pressed first (-1: none).
	static void Steps(int count, int button = -1)
	{
		static int ticks = 0;
		for (int i = 0; i < count; i++) {
			UpdateState state;
			if (button >= 0 && i == 0) state.Events.Presses[state.Events.PressCount++] = static_cast<unsigned char>(button);
			state.Ticks = ticks += 50;
			state.DeltaTicks = 50;
			UI::Update(state);
		}
	}

	// One view as the game draws it: a pale scene, the UI, then the view's overlay.
	std::vector<uint8_t> DrawView(const char* sample)
	{
		glViewport(0, 0, W, H);
		glClearColor(0.78f, 0.84f, 0.9f, 1);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		ViewState view;
		UI::Render(view, 0);
		Overlay::Render(0);
		if (const char* dir = std::getenv("UI_SAMPLE_DIR")) {
			const std::string path = std::string(dir) + "/" + sample + "-" + std::to_string(W) + "x" + std::to_string(H) + ".ppm";
			Render::WriteScreenshotFilePPM(path.c_str());
		}
		return Base::ReadBack(GL_BACK);
	}

	// Pixels in a rectangle of the virtual 640 x 480 screen that pass a test.
	template <typename F> static int Count(const std::vector<uint8_t>& rows, int x0, int y0, int x1, int y1, F pass)
	{
		int count = 0;
		for (int y = y0 * H / 480; y < y1 * H / 480; y++) {
			for (int x = x0 * W / 640; x < x1 * W / 640; x++) count += pass(Base::At(rows, x, y));
		}
		return count;
	}
	static bool White(const uint8_t* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; }
	static bool Grey(const uint8_t* p) { return p[0] > 100 && p[0] < 160 && std::abs(p[0] - p[2]) < 24; }
	// The list cursor's amber.
	static bool Amber(const uint8_t* p) { return p[0] > 200 && p[1] > 120 && p[1] < 210 && p[2] < 110; }
	static int Brightness(const uint8_t* p) { return p[0] + p[1] + p[2]; }

	void ExpectTheHelpScreen()
	{
		Steps(12); // enters HELP, the backdrops ease in and hold
		ASSERT_EQ(UI::GetMode(), UI::HELP);
		UI::SetPlayerName("Ann");
		UI::SetMountainName("tujunga");
		Steps(12);
		std::vector<uint8_t> drawn = DrawView("help");

		// The panel on the right is darker and bluer than the dimmed scene at the left.
		const uint8_t* panel = Base::At(drawn, W * 600 / 640, H * 330 / 480);
		const uint8_t* scene = Base::At(drawn, W * 60 / 640, H * 330 / 480);
		EXPECT_LT(Brightness(panel) + 200, Brightness(scene));
		EXPECT_GT(panel[2], panel[0]);
		// The title "HELP" stands left of the panel on the first row's line.
		EXPECT_GT(Count(drawn, 150, 45, 310, 80, White), 40);
		// The first row's text beside it, with the cursor before it.
		EXPECT_GT(Count(drawn, 358, 60, 600, 80, White), 40);
		EXPECT_GT(Count(drawn, 336, 58, 357, 80, Amber), 6);
		EXPECT_EQ(Count(drawn, 336, 82, 357, 104, Amber), 0) << "a second cursor";
		// Eight list lines: the last is "<more>" in grey; the rest of the list is hidden.
		const int moreY = 75 + 7 * 24;
		EXPECT_GT(Count(drawn, 358, moreY - 14, 420, moreY + 2, Grey), 10);
		// The status bar along the bottom, dark, with the names in it.
		EXPECT_LT(Brightness(Base::At(drawn, W / 2, H * 472 / 480)), 120);
		EXPECT_GT(Count(drawn, 30, 455, 120, 478, White), 15);
		EXPECT_GT(Count(drawn, 520, 455, 612, 478, White), 15);

		// Down to the list's end: a "<more>" line heads the list now, the cursor is on
		// the last entry and the list's last line is that entry, not "<more>".
		Steps(1, Input::UP); // wraps to "Back"
		Steps(1, Input::UP); // the last entry
		drawn = DrawView("help-scrolled");
		EXPECT_GT(Count(drawn, 358, 61, 420, 77, Grey), 10);
		EXPECT_EQ(Count(drawn, 358, 61, 600, 77, White), 0);
		EXPECT_GT(Count(drawn, 336, moreY - 17, 357, moreY + 5, Amber), 6);

		// Escape leaves for the main menu (no screen of its own here): nothing drawn.
		Steps(1, Input::ESCAPE);
		EXPECT_EQ(UI::GetMode(), UI::MAINMENU);
		drawn = DrawView("after");
		EXPECT_EQ(Count(drawn, 0, 0, 640, 480, Amber), 0);
		EXPECT_NEAR(Brightness(Base::At(drawn, W / 2, H / 2)), (0.78 + 0.84 + 0.9) * 255, 6);
	}
};

using MenuScreen1024 = MenuScreenGL<1024, 768>;
using MenuScreen640 = MenuScreenGL<640, 480>;

TEST_F(MenuScreen1024, RowsCursorAndBothBackdrops)
{
	ExpectTheHelpScreen();
}

TEST_F(MenuScreen640, RowsCursorAndBothBackdrops)
{
	ExpectTheHelpScreen();
}

} // namespace
