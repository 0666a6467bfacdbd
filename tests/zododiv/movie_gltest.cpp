// The game's first movies drawn through OpenGL into an SDL window under Xvfb and read
// back: the start-up sting and the loading screen. Set MOVIE_SAMPLE_DIR to a directory
// to keep each checked frame as a PPM picture.

#include "zododiv/gg_file.h"
#include "zododiv/gg_font.h"
#include "zododiv/zododiv.h"

#include <SDL.h>
#include <GL/gl.h>
#include "glwindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
// One GUI unit on both axes: x is scaled by 480 / 640 to make it so.
constexpr float PIXELS_PER_UNIT = HEIGHT / 2.0f;

struct Pixel {
	int r, g, b;
	int max() const { return std::max({r, g, b}); }
};

struct Frame {
	std::vector<uint8_t> rgb;  // bottom row first

	Pixel at(int x, int rowFromTop) const
	{
		const size_t i = (static_cast<size_t>(HEIGHT - 1 - rowFromTop) * WIDTH + x) * 3;
		return {rgb[i], rgb[i + 1], rgb[i + 2]};
	}
	int brightest() const
	{
		int best = 0;
		for (size_t i = 0; i < rgb.size(); ++i) best = std::max(best, static_cast<int>(rgb[i]));
		return best;
	}
};

// The box of pixels brighter than threshold in every channel, within rows [top, bottom).
struct Ink {
	int left = WIDTH, right = -1, top = HEIGHT, bottom = -1;
	bool any() const { return right >= 0; }
	int width() const { return right - left + 1; }
	float centre() const { return (left + right) / 2.0f; }
};

Ink InkOf(const Frame& frame, int threshold, int top = 0, int bottom = HEIGHT)
{
	Ink ink;
	for (int y = top; y < bottom; ++y) {
		for (int x = 0; x < WIDTH; ++x) {
			const Pixel p = frame.at(x, y);
			if (std::min({p.r, p.g, p.b}) < threshold) continue;
			ink.left = std::min(ink.left, x);
			ink.right = std::max(ink.right, x);
			ink.top = std::min(ink.top, y);
			ink.bottom = std::max(ink.bottom, y);
		}
	}
	return ink;
}

int ToColumn(float guiX)
{
	return static_cast<int>(WIDTH / 2 + guiX * PIXELS_PER_UNIT);
}

int ToRow(float guiY)
{
	return static_cast<int>(HEIGHT / 2 - guiY * PIXELS_PER_UNIT);
}

class GLMovies : public testing::Test {
protected:
	static void SetUpTestSuite() { Screen.Open("zododiv movies", WIDTH, HEIGHT); }
	static void TearDownTestSuite() { Screen.Close(); }

	GLMovies()
	{
		const char* binary = std::getenv("VELMORA_BINARY_DIR");
		const std::string gui = std::string(binary ? binary : ".") + "/run/data/gui/";
		GG_File::getCurrentPath(SavedPath, sizeof SavedPath);
		GG_File::setCurrentPath(gui.c_str());
		const GG_Rect screen = {0, 0, WIDTH, HEIGHT};
		EXPECT_EQ(ZodoDIVCreate(&screen, nullptr, 0, &Gui), 0);
		GLTestWindow::ResetState(WIDTH, HEIGHT);
	}
	~GLMovies() override
	{
		for (GG_Player* player : Players) player->unRef();
		Gui->unRef();
		GG_File::setCurrentPath(SavedPath);
	}

	// A player of a built movie in the given play mode (the movie is released to it).
	GG_Player* play(const char* name, int mode, GG_Movie** movieOut = nullptr)
	{
		GG_Movie* movie = nullptr;
		EXPECT_EQ(Gui->loadMovie(name, &movie), 0) << name << " (built by the data target; see zododiv.log)";
		if (!movie) return nullptr;
		GG_Player* player = nullptr;
		EXPECT_EQ(Gui->createPlayer(movie, &player), 0);
		player->setPlayMode(mode);
		if (movieOut) *movieOut = movie;
		movie->unRef();
		Players.push_back(player);
		return player;
	}

	// Advances the player to time and draws that frame on black.
	static Frame frameAt(GG_Player* player, int time, const char* sample)
	{
		glClearColor(0, 0, 0, 1);
		glClear(GL_COLOR_BUFFER_BIT);
		const int result = player->play(time - player->getTime());
		EXPECT_EQ(result, 0) << sample;
		glFinish();
		Frame frame;
		frame.rgb.resize(static_cast<size_t>(WIDTH) * HEIGHT * 3);
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << sample;
		keep(frame, sample);
		return frame;
	}

	static void keep(const Frame& frame, const char* sample)
	{
		const char* directory = std::getenv("MOVIE_SAMPLE_DIR");
		if (!directory) return;
		std::ofstream out(std::string(directory) + "/" + sample + ".ppm", std::ios::binary);
		out << "P6\n" << WIDTH << " " << HEIGHT << "\n255\n";
		for (int row = 0; row < HEIGHT; ++row) {
			out.write(reinterpret_cast<const char*>(&frame.rgb[static_cast<size_t>(HEIGHT - 1 - row) * WIDTH * 3]), WIDTH * 3);
		}
	}

	float textWidth(const char* font, float size, const char* text)
	{
		GG_Font* loaded = nullptr;
		EXPECT_EQ(Gui->loadFont(font, &loaded), 0);
		Gui->setFont(loaded);
		Gui->setFontSize(size);
		const float width = Gui->getTextWidth(text);
		Gui->setFont(nullptr);
		loaded->unRef();
		return width;
	}

	static GLTestWindow Screen;
	char SavedPath[GG_File::MAX_PATH_LENGTH + 1];
	ZodoDIV* Gui = nullptr;
	std::vector<GG_Player*> Players;
};

GLTestWindow GLMovies::Screen;

TEST_F(GLMovies, StartUpStingFadesAndGrowsTheTitleInOverTheSky)
{
	GG_Player* sting = play("preintro.ggm", 1);
	ASSERT_NE(sting, nullptr);
	EXPECT_GE(sting->getDuration(), 1000);
	EXPECT_LE(sting->getDuration(), 2000);

	EXPECT_LT(frameAt(sting, 0, "preintro-0000").brightest(), 4);  // from black

	const Frame early = frameAt(sting, 300, "preintro-0300");
	const Frame full = frameAt(sting, 1000, "preintro-1000");
	// The sky: night blue at the top, lighter towards the horizon at the bottom.
	const Pixel top = full.at(5, 2), bottom = full.at(5, HEIGHT - 3);
	EXPECT_NEAR(top.b, 0.12 * 255, 4);
	EXPECT_NEAR(bottom.b, 0.33 * 255, 4);
	EXPECT_GT(top.b, top.r + 15);
	EXPECT_GT(bottom.g, top.g + 20);

	// The word: white, centred, nearly its full size (0.32 high glyphs at the end).
	const int baseline = ToRow(-0.06f);
	const Ink word = InkOf(full, 200, 0, baseline + 3);
	ASSERT_TRUE(word.any());
	EXPECT_NEAR(word.centre(), WIDTH / 2.0f, 4);
	const float expectedWidth = textWidth("menus.ggf", 0.32f, "Velmora") * PIXELS_PER_UNIT;
	EXPECT_NEAR(word.width(), expectedWidth, 0.06f * expectedWidth);
	EXPECT_GT(baseline - word.top, 0.5f * 0.32f * PIXELS_PER_UNIT);
	EXPECT_LE(word.bottom, baseline + 2);

	// Earlier it was smaller and fainter.
	const Ink earlyWord = InkOf(early, 40, 0, baseline + 3);
	ASSERT_TRUE(earlyWord.any());
	EXPECT_LT(earlyWord.width(), 0.8f * word.width());
	EXPECT_FALSE(InkOf(early, 200, 0, baseline + 3).any());

	// The streak of light beneath, brightest in the middle, fading to its ends.
	const int streakRow = ToRow(-0.13f);
	const Ink streak = InkOf(full, 150, baseline + 4, HEIGHT);
	ASSERT_TRUE(streak.any());
	EXPECT_NEAR(streak.centre(), WIDTH / 2.0f, 3);
	EXPECT_NEAR((streak.top + streak.bottom) / 2.0f, streakRow, 2);
	EXPECT_GT(full.at(WIDTH / 2, streakRow).g, full.at(WIDTH / 2 + 100, streakRow).g + 40);
	EXPECT_GT(full.at(WIDTH / 2 + 100, streakRow).g, full.at(WIDTH / 2 + 100, streakRow + 8).g + 20);

	// And out to black again at the end.
	EXPECT_LT(frameAt(sting, sting->getDuration(), "preintro-end").brightest(), 4);
}

TEST_F(GLMovies, LoadingScreenShowsItsCaptionsAndASweepingProgressStreak)
{
	GG_Movie* movie = nullptr;
	GG_Player* loading = play("loading_message.ggm", 2, &movie);
	ASSERT_NE(loading, nullptr);
	EXPECT_EQ(movie->setActorText(501, "loading..."), 0);
	EXPECT_EQ(movie->setActorText(500, "topography"), 0);

	const Frame first = frameAt(loading, 150, "loading-0150");
	const Ink caption = InkOf(first, 200, 0, ToRow(0.05f) + 2);
	ASSERT_TRUE(caption.any());
	EXPECT_NEAR(caption.centre(), WIDTH / 2.0f, 4);
	const float captionWidth = textWidth("menus.ggf", 0.16f, "loading...") * PIXELS_PER_UNIT;
	EXPECT_NEAR(caption.width(), captionWidth, 0.08f * captionWidth);
	const Ink step = InkOf(first, 180, ToRow(0.05f) + 4, ToRow(-0.18f) + 2);
	ASSERT_TRUE(step.any());
	EXPECT_NEAR(step.centre(), WIDTH / 2.0f, 4);

	// The track is a faint band; the streak's brightest point moves along it.
	const int trackRow = ToRow(-0.42f);
	auto brightestColumn = [&](const Frame& frame) {
		int best = 0, column = -1;
		for (int x = 0; x < WIDTH; ++x) {
			if (frame.at(x, trackRow).g > best) {
				best = frame.at(x, trackRow).g;
				column = x;
			}
		}
		return column;
	};
	EXPECT_NEAR(brightestColumn(first), ToColumn(-0.3375f), 4);
	const Pixel track = first.at(ToColumn(0.5f), trackRow);
	const Pixel sky = first.at(ToColumn(0.5f), trackRow + 12);
	EXPECT_GT(track.g, sky.g + 25);
	EXPECT_LT(track.g, 140);
	const Frame later = frameAt(loading, 600, "loading-0600");
	EXPECT_NEAR(brightestColumn(later), ToColumn(0.45f), 4);

	// A new step caption is drawn at once; the loop carries on past the movie's end.
	EXPECT_EQ(movie->setActorText(500, "terrain coverage"), 0);
	const Frame wrapped = frameAt(loading, 1400, "loading-1400");
	const Ink longer = InkOf(wrapped, 180, ToRow(0.05f) + 4, ToRow(-0.18f) + 2);
	EXPECT_GT(longer.width(), step.width() + 20);
	EXPECT_EQ(loading->getTime(), 1400 % loading->getDuration());
}

TEST_F(GLMovies, LoadingTransitionEndsWhereTheLoadingScreenBegins)
{
	GG_Player* transition = play("loading.ggm", 1);
	GG_Player* screen = play("loading_message.ggm", 2);
	ASSERT_NE(transition, nullptr);
	ASSERT_NE(screen, nullptr);
	EXPECT_LT(frameAt(transition, 0, "loading-transition-0000").brightest(), 4);
	const Frame end = frameAt(transition, transition->getDuration(), "loading-transition-end");
	const Frame start = frameAt(screen, 0, "loading-screen-0000");
	for (int row : {2, HEIGHT / 3, ToRow(-0.42f), HEIGHT - 3}) {
		const Pixel a = end.at(ToColumn(0.55f), row), b = start.at(ToColumn(0.55f), row);
		EXPECT_NEAR(a.r, b.r, 2) << row;
		EXPECT_NEAR(a.g, b.g, 2) << row;
		EXPECT_NEAR(a.b, b.b, 2) << row;
	}
}

} // namespace
