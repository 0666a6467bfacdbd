// Movie players: play modes at the end of the movie, setTime, the drawing scale,
// pixel-to-GUI conversion, hit tests and the references a player holds.

#include "zododiv/gg_act_sound.h"
#include "zododiv/gg_movie.h"
#include "zododiv/gg_player.h"

#include "movie_fixture.h"
#include "zododiv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace movie_test;
using namespace zododiv_test;

namespace {

// One second: a square whose centre moves from x = 0 to 1, so where it is drawn tells
// the end of the frame; a hit area for the first and one for the last 200 ms.
const std::string SLIDE = "ZODODIVMOVIE 1.0\n" + Square("SQ", 0, 0, 0.05f) + Square("EARLY", -0.5f, -0.5f, 0.1f) +
	Square("LATE", 0.5f, -0.5f, 0.1f) +
	"SOUND BEEP\n  FILENAME \"beep.wav\"\n  DURATION 500\nEND\n"
	"SCRIPT\n"
	"0 SQ\n  0 SETPOS 0 0\n  1000 SETPOS 1 0\n  END\n"
	"0 EARLY id= 1\n  200 END\n"
	"800 LATE id= 2\n  200 END\n"
	"0 BEEP\n  0 SETPLAYMODE LOOP\n  1000 END\n"
	"1000 END\n";

class Players : public MovieFixture {
protected:
	explicit Players(int width = 640, int height = 480) : MovieFixture(width, height)
	{
		Movie = read(SLIDE);
		EXPECT_EQ(Gui->createPlayer(Movie, &Player), 0);
	}
	~Players() override
	{
		if (Player) Player->unRef();
		if (Movie) Movie->unRef();
	}

	// Plays one frame; the x the square was drawn at (aspect scale taken out), or NaN.
	float playAndLocate(int dt, int* result)
	{
		Recorder.Shapes.clear();
		*result = Player->play(dt);
		for (const DrawnShape& shape : Recorder.fills()) {
			if (shape.vertices.size() == 4 && shape.extent(1, 1) - shape.extent(1, -1) < 0.11f &&
				shape.centreY() == 0) {
				return shape.centreX() / 0.75f;
			}
		}
		return std::nanf("");
	}

	GG_Movie_impl* Movie = nullptr;
	GG_Player* Player = nullptr;
};

TEST_F(Players, EachPlayModeCutsTheFrameThatReachesTheEnd)
{
	struct Step {
		int dt;
		int result;
		float x;  // NaN: nothing drawn
		int timeAfter;
	};
	struct Case {
		int mode, start;
		std::vector<Step> steps;
	};
	const float none = std::nanf("");
	const std::vector<Case> cases = {
		{GG_Actor::TOEND, 950, {{100, 0, 1.0f, 1000}, {100, 1, none, 1000}}},
		{GG_Actor::TOEND, 0, {{250, 0, 0.25f, 250}, {0, 0, 0.25f, 250}}},
		{GG_Actor::LOOP, 950, {{100, 0, 0.05f, 50}, {100, 0, 0.15f, 150}}},
		{GG_Actor::LOOP, 900, {{100, 0, 0.0f, 0}}},  // reaching the end exactly shows the start
		{GG_Actor::LOOP, 500, {{2700, 0, 0.2f, 200}}},
		{GG_Actor::HANG, 950, {{100, 0, 1.0f, 1000}, {100, 0, 1.0f, 1000}, {5000, 0, 1.0f, 1000}}},
	};
	for (const Case& c : cases) {
		ASSERT_EQ(Player->setPlayMode(c.mode), 0);
		ASSERT_EQ(Player->setTime(c.start), 0);
		for (const Step& step : c.steps) {
			int result = -99;
			const float x = playAndLocate(step.dt, &result);
			EXPECT_EQ(result, step.result) << "mode " << c.mode << " from " << c.start;
			if (std::isnan(step.x)) {
				EXPECT_TRUE(std::isnan(x)) << "mode " << c.mode << " from " << c.start;
			} else {
				EXPECT_NEAR(x, step.x, 1e-5) << "mode " << c.mode << " from " << c.start;
			}
			EXPECT_EQ(Player->getTime(), step.timeAfter) << "mode " << c.mode << " from " << c.start;
		}
	}
	EXPECT_EQ(Player->setPlayMode(3), GG_ERR_INVALID_ARGUMENT);
	EXPECT_EQ(Player->getPlayMode(), GG_Actor::HANG);
}

TEST_F(Players, SetTimeKeepsTheCursorInsideTheMovieAndStopsItsActors)
{
	struct Case {
		int mode, time, result, cursor;
	};
	const Case cases[] = {
		{GG_Actor::TOEND, 700, 0, 700},  {GG_Actor::TOEND, 1500, 0, 1000}, {GG_Actor::HANG, 1500, 0, 1000},
		{GG_Actor::LOOP, 2500, 0, 500},  {GG_Actor::LOOP, 1000, 0, 1000},  {GG_Actor::HANG, -1, -3, 1000},
	};
	for (const Case& c : cases) {
		Player->setPlayMode(c.mode);
		EXPECT_EQ(Player->setTime(c.time), c.result) << c.time;
		EXPECT_EQ(Player->getTime(), c.cursor) << "mode " << c.mode << " time " << c.time;
	}
	// The sound's node loops, so crossing its start asks for a loop; stopping ends it.
	const auto* beep = static_cast<const GG_Act_Sound*>(Movie->getActor("BEEP"));
	Player->setPlayMode(GG_Actor::LOOP);
	Player->setTime(0);
	Player->play(10);
	EXPECT_TRUE(beep->getLoop());
	Player->setTime(0);
	EXPECT_FALSE(beep->getLoop());
}

TEST_F(Players, TheScaleMultipliesDrawingButNotHitTests)
{
	ASSERT_EQ(Player->setScale(2, 0.5f), 0);
	GG_Vector2D scale = {};
	ASSERT_EQ(Player->getScale(&scale), 0);
	EXPECT_EQ(scale.x, 2);
	EXPECT_EQ(scale.y, 0.5f);
	Player->setTime(0);
	Recorder.Shapes.clear();
	Player->play(0);
	const std::vector<DrawnShape> fills = Recorder.fills();
	ASSERT_GE(fills.size(), 2u);
	// EARLY spans x -0.6 ... -0.4 and y -0.6 ... -0.4: drawn at 0.75 x 2 and 1 x 0.5.
	EXPECT_NEAR(fills[1].extent(0, -1), -0.6f * 1.5f, 1e-5);
	EXPECT_NEAR(fills[1].extent(1, 1), -0.4f * 0.5f, 1e-5);
	EXPECT_TRUE(Player->detectHitf(-0.5f, -0.5f, 1));
	EXPECT_FALSE(Player->detectHitf(-0.75f, -0.25f, 1));
}

TEST_F(Players, HitTestsLookAtTheCursorOrTheEndByPlayMode)
{
	struct Case {
		int mode, time;
		int found;  // 0: no hit at all
	};
	const Case cases[] = {
		{GG_Actor::TOEND, 100, 1},
		{GG_Actor::TOEND, 900, 2},
		{GG_Actor::TOEND, 1000, 0},  // a finished TOEND player shows nothing
		{GG_Actor::HANG, 1000, 2},   // the last moment
		{GG_Actor::LOOP, 1000, 1},   // wrapped to the start
		{GG_Actor::LOOP, 500, 0},
	};
	for (const Case& c : cases) {
		Player->setPlayMode(c.mode);
		Player->setTime(c.time);
		int found = -1;
		const float x = c.found == 2 ? 0.5f : -0.5f;
		const bool hit = Player->findHitf(x, -0.5f, &found);
		EXPECT_EQ(hit, c.found != 0) << "mode " << c.mode << " at " << c.time;
		if (hit) {
			EXPECT_EQ(found, c.found) << "mode " << c.mode << " at " << c.time;
		}
		EXPECT_EQ(Player->detectHitf(x, -0.5f, c.found), c.found != 0);
	}
	// The moving square has no id: it is never found.
	Player->setPlayMode(GG_Actor::HANG);
	Player->setTime(0);
	int found = -1;
	EXPECT_FALSE(Player->findHitf(0, 0, &found));
	EXPECT_EQ(found, -1);
}

class WidePlayers : public Players {
protected:
	WidePlayers() : Players(1024, 768) {}
};

TEST_F(WidePlayers, PixelsBecomeGUIPointsWithTheShorterAxisSpanningTwoUnits)
{
	auto* player = static_cast<GG_Player_impl*>(Player);
	struct Case {
		int px, py;
		float x, y;
	};
	const Case cases[] = {
		{512, 384, 0, 0},
		{0, 0, -4.0f / 3, 1},
		{1024, 768, 4.0f / 3, -1},
		{512, 0, 0, 1},
		{128, 576, -1, -0.5f},
	};
	for (const Case& c : cases) {
		float x = 9, y = 9;
		ASSERT_TRUE(player->pixelToGUI(c.px, c.py, &x, &y));
		EXPECT_NEAR(x, c.x, 1e-5) << c.px << ", " << c.py;
		EXPECT_NEAR(y, c.y, 1e-5) << c.px << ", " << c.py;
	}
	// EARLY around (-0.5, -0.5): pixel (512 - 192, 384 + 192).
	int found = 0;
	EXPECT_TRUE(Player->findHiti(320, 576, &found));
	EXPECT_EQ(found, 1);
	EXPECT_TRUE(Player->detectHiti(320, 576, 1));
	EXPECT_FALSE(Player->detectHiti(320, 576, 2));
	EXPECT_FALSE(Player->detectHiti(400, 576, 1));
}

TEST(PlayerReferences, PlayersKeepTheirMovieAndMoviesTheirZodoDIV)
{
	MovieRecorder recorder;
	CurrentPathGuard path;
	ScratchDir dir;
	dir.write("f.ggf", "ZODODIVFONT 1.0\na 1 0 0.5 0 0 0.5 0 0.5 1\n");
	GG_File::setCurrentPath(dir.root().c_str());
	const GG_Rect screen = {0, 0, 640, 480};
	ZodoDIV* gui = nullptr;
	ASSERT_EQ(ZodoDIVCreate(&screen, nullptr, 0, &gui), 0);
	GG_File* file = RamFile("ZODODIVMOVIE 1.0\nTEXTLINE T\n  FONT \"f.ggf\"\n  TEXT \"aaa\"\nEND\nSCRIPT\n0 T\n100 END\nEND\n");
	GG_Movie* movie = nullptr;
	ASSERT_EQ(gui->loadMovie(file, &movie), 0);
	file->close();
	GG_Player* player = nullptr;
	ASSERT_EQ(gui->createPlayer(movie, &player), 0);
	EXPECT_EQ(player->getMovie(), movie);
	EXPECT_EQ(player->getDuration(), 100);

	// The host lets go of its movie and of the library first: the player still draws
	// the movie's text in the library's font.
	EXPECT_EQ(movie->unRef(), 1);
	EXPECT_GT(gui->unRef(), 0);
	EXPECT_EQ(player->play(50), 0);
	EXPECT_EQ(recorder.glyphs().size(), 3u);
	EXPECT_EQ(player->unRef(), 0);

	// A movie of another library cannot be played.
	class Foreign : public GG_Movie {
	public:
		int addRef() override { return 1; }
		int unRef() override { return 0; }
		int getDuration() override { return 0; }
		int getPlayMode() override { return 0; }
		int setPlayMode(int) override { return 0; }
		int setActorText(int, const char*) override { return 0; }
	} foreign;
	ASSERT_EQ(ZodoDIVCreate(&screen, nullptr, 0, &gui), 0);
	EXPECT_EQ(gui->createPlayer(&foreign, &player), GG_ERR_INVALID_ARGUMENT);
	EXPECT_EQ(player, nullptr);
	EXPECT_EQ(gui->writeMovie("x.ggm", &foreign), GG_ERR_INVALID_ARGUMENT);
	gui->unRef();
}

} // namespace
