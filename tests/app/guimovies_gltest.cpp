// The game's GUI functions on the real window (Mesa under Xvfb): a short movie played
// to its end, the developer displays in the fixed-width font, and a requested frame
// picture. Runs in the built data directory, where the GUI files are under "gui/".

#include "core/config.h"
#include "app/gameloop.h"
#include "app/guimovies.h"
#include "math/view.h"
#include "render/render.h"
#include "support/guiwindow.h"
#include "support/tempdir.h"
#include "zododiv/gg_file.h"
#include "zododiv/zododiv.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class GUIMoviesGL : public GUIWindowTest {
protected:
	static void ExpectMatricesBalanced()
	{
		GLint projection = 0, modelView = 0;
		glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
		glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelView);
		EXPECT_EQ(projection, 1);
		EXPECT_EQ(modelView, 1);
	}
};

TEST_F(GUIMoviesGL, AShortMovieIsShownToItsLastFrame)
{
	GameLoop::PlayShortMovie("loading.ggm");
	ExpectMatricesBalanced();
	// The shown frame is the transition's last: the night-blue sky over a faint track.
	const std::vector<uint8_t> shown = ReadBack(GL_FRONT);
	const uint8_t* top = At(shown, 20, 2);
	const uint8_t* bottom = At(shown, 20, HEIGHT - 3);
	EXPECT_NEAR(top[2], 0.12 * 255, 4);
	EXPECT_NEAR(bottom[2], 0.33 * 255, 4);
	const int trackRow = HEIGHT / 2 + static_cast<int>(0.42f * HEIGHT / 2);
	EXPECT_GT(At(shown, WIDTH / 2, trackRow)[1], At(shown, WIDTH / 2, trackRow + 12)[1] + 25);
	EXPECT_NEAR(At(shown, 5, trackRow)[1], At(shown, 5, trackRow + 12)[1], 3);  // the track ends inside the window
}

TEST_F(GUIMoviesGL, DiagnosticsTextIsDrawnInTheFixedWidthFontAndAFrameSavedOnRequest)
{
	TempDir out;
	Config::SetBool("ShowFrameRate", true);
	Config::SetBool("ShowRenderStats", true);
	Config::Set("SaveFramePPM", (out / "frame.ppm").c_str());
	if (const char* keep = std::getenv("MOVIE_SAMPLE_DIR")) Config::Set("SaveFramePPM", (std::string(keep) + "/diagnostics.ppm").c_str());
	glClearColor(0, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	ViewState view;
	GameLoop::RenderDiagnostics(view);
	ExpectMatricesBalanced();

	const std::vector<uint8_t> drawn = ReadBack(GL_BACK);
	// Text rows: the rates on the baseline at y 12; fourteen statistics lines below the
	// box top at y 24, baselines 17.5 units apart from y 38.
	auto inkRows = [&](int x0, int x1) {
		std::vector<int> rows;
		for (int y = 0; y < HEIGHT; ++y) {
			for (int x = x0; x < x1; ++x) {
				if (At(drawn, x, y)[1] > 128) {
					rows.push_back(y);
					break;
				}
			}
		}
		return rows;
	};
	const std::vector<int> rows = inkRows(0, 320);
	ASSERT_FALSE(rows.empty());
	EXPECT_LE(rows.front(), 3);                  // "fps:" reaches up near the top
	EXPECT_GE(rows.back(), 38 + 13 * 17.5 - 4);
	EXPECT_LE(rows.back(), 38 + 13 * 17.5 + 4);
	int left = WIDTH;
	for (int y = 0; y < 40; ++y) {
		for (int x = 0; x < 40; ++x) {
			if (At(drawn, x, y)[1] > 128) left = std::min(left, x);
		}
	}
	EXPECT_GE(left, 5);
	EXPECT_LE(left, 9);
	EXPECT_TRUE(inkRows(400, WIDTH).empty());    // nothing at the right: short lines

	// The picture was written and the request cleared.
	EXPECT_TRUE(std::filesystem::exists(out / "frame.ppm"));
	EXPECT_EQ(Config::Get("SaveFramePPM"), nullptr);
	GameLoop::RenderDiagnostics(view);  // no second picture
}

} // namespace
