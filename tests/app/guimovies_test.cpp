// The game's GUI movie functions and the developer displays' figures, without a window:
// the GUI library draws into a counting renderer and the short-movie loop into a fake
// display on a hand-stepped clock.

#include "app/gameloop.h"
#include "app/guimovies.h"
#include "core/error.h"
#include "core/timer.h"
#include "support/tempdir.h"
#include "zododiv/gg_file.h"
#include "zododiv/gg_renderer.h"
#include "zododiv/zododiv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int64_t FakeMicroseconds = 0;
int64_t FakeClock() { return FakeMicroseconds; }
void AdvanceMs(int ms) { FakeMicroseconds += int64_t(ms) * 1000; }

// Counts the polygons movies fill; nothing reaches GL.
class CountingRenderer : public GG_Renderer {
public:
	CountingRenderer() { Previous = GG_SetRenderer(this); }
	~CountingRenderer() override { GG_SetRenderer(Previous); }
	unsigned int createTexture(int, int, const uint32_t*) override { return 1; }
	void deleteTexture(unsigned int) override {}
	void bindTexture(unsigned int) override {}
	void beginText(float, float, float, float) override {}
	void endText() override {}
	void beginPolygon() override {}
	void vertex(float, float, float, float) override {}
	void vertex(float, float) override {}
	void endPolygon() override {}
	void pushScale(float, float) override {}
	void popMatrix() override {}
	void beginFill(unsigned int) override { ++Fills; }

	int Fills = 0;

private:
	GG_Renderer* Previous;
};

struct DisplayLog {
	int Begins = 0, Frames = 0, Ends = 0;
	int FrameCostMs = 5;
	std::vector<unsigned> Sleeps;
} Log;

const GameLoop::ShortMovieDisplay FAKE_DISPLAY = {
	[] { ++Log.Begins; },
	[] {},
	[] {
		++Log.Frames;
		AdvanceMs(Log.FrameCostMs);
	},
	[](unsigned ms) {
		Log.Sleeps.push_back(ms);
		AdvanceMs(static_cast<int>(ms));
	},
	[] { ++Log.Ends; },
};

std::string Movie(int durationMs)
{
	return "ZODODIVMOVIE 1.0\nPOLYGON P\n  V 0 0\n  V 1 0\n  V 1 1\nEND\nSCRIPT\n0 P\n" + std::to_string(durationMs) +
		" END\n" + std::to_string(durationMs) + " END\n";
}

class GUIMovies : public ::testing::Test {
protected:
	GUIMovies() : InData(Root.Path())
	{
		GG_File::getCurrentPath(SavedPath, sizeof SavedPath);
		Root.Write("gui/short.ggm", Movie(40));
		Root.Write("gui/empty.ggm", "ZODODIVMOVIE 1.0\n");
		Root.Write("gui/menu.ggm", Movie(1000));
		FakeMicroseconds = 1000000;
		Timer::SetClock(&FakeClock);
		GameLoop::SetShortMovieDisplay(&FAKE_DISPLAY);
		Log = DisplayLog();
		GameLoop::OpenGUI(640, 480);
	}
	~GUIMovies() override
	{
		GameLoop::CloseGUI();
		GameLoop::SetShortMovieDisplay(nullptr);
		Timer::SetClock(nullptr);
		GG_File::setCurrentPath(SavedPath);
	}

	TempDir Root;
	ScopedChdir InData;
	CountingRenderer Renderer;
	char SavedPath[GG_File::MAX_PATH_LENGTH + 1];
};

TEST_F(GUIMovies, TheGUIIsMadeForTheWindowAndReadsUnderGui)
{
	ZodoDIV* gui = GameLoop::GUIInstance();
	ASSERT_NE(gui, nullptr);
	GG_Rect screen = {};
	gui->getScreenRect(&screen);
	EXPECT_EQ(screen.x1, 640);
	EXPECT_EQ(screen.y1, 480);
	char path[GG_File::MAX_PATH_LENGTH + 1];
	GG_File::getCurrentPath(path, sizeof path);
	EXPECT_STREQ(path, "gui/");
	GameLoop::CloseGUI();
	EXPECT_EQ(GameLoop::GUIInstance(), nullptr);
	EXPECT_THROW(GameLoop::OpenGUI(0, 480), Error);
	EXPECT_EQ(GameLoop::GUIInstance(), nullptr);
}

TEST_F(GUIMovies, LoadMovieLoadsAgainUnlessTheMovieIsCached)
{
	GG_Player* first = GameLoop::LoadMovie("menu.ggm");
	GG_Player* second = GameLoop::LoadMovie("menu.ggm");
	EXPECT_EQ(first->getPlayMode(), 2);
	EXPECT_NE(first->getMovie(), second->getMovie());
	// The player holds the only reference to a movie loaded for it.
	EXPECT_EQ(first->getMovie()->addRef(), 2);
	first->getMovie()->unRef();
	first->unRef();
	second->unRef();

	GameLoop::CacheMovie("menu.ggm");
	GameLoop::CacheMovie("menu.ggm");  // once only
	GG_Player* cachedA = GameLoop::LoadMovie("menu.ggm");
	GG_Player* cachedB = GameLoop::LoadMovie("menu.ggm");
	GG_Movie* movie = cachedA->getMovie();
	EXPECT_EQ(cachedB->getMovie(), movie);
	cachedA->unRef();
	cachedB->unRef();
	// Still held by the cache: a new player gets the same movie.
	EXPECT_EQ(movie->getDuration(), 1000);
	GG_Player* again = GameLoop::LoadMovie("menu.ggm");
	EXPECT_EQ(again->getMovie(), movie);
	EXPECT_EQ(again->play(100), 0);
	EXPECT_EQ(Renderer.Fills, 1);
	again->unRef();
}

TEST_F(GUIMovies, MoviesThatDoNotLoadThrowWithTheirNameAndLeaveInputsRunning)
{
	struct Case {
		const char* what;
		void (*call)();
	};
	const Case cases[] = {
		{"LoadMovie", [] { GameLoop::LoadMovie("missing.ggm"); }},
		{"CacheMovie", [] { GameLoop::CacheMovie("missing.ggm"); }},
		{"PlayShortMovie", [] { GameLoop::PlayShortMovie("missing.ggm"); }},
	};
	for (const Case& c : cases) {
		try {
			c.call();
			ADD_FAILURE() << c.what << " did not throw";
		} catch (const Error& e) {
			EXPECT_STREQ(e.GetMessage(), "Can't load movie file 'missing.ggm'.") << c.what;
		}
	}
	// Every pause was undone: one more unpause is the fatal assertion.
	EXPECT_DEATH(GameLoop::UnpauseInputs(), "PauseInputsThread >= 0");

	GameLoop::CloseGUI();
	EXPECT_THROW(GameLoop::LoadMovie("menu.ggm"), Error);
}

TEST_F(GUIMovies, ShortMoviesPlayToTheirEndByElapsedTimeAtMostEvery13ms)
{
	GameLoop::PlayShortMovie("short.ggm");
	// Frames at 0, 18, 23, 36 and 41 ms advance the 40 ms movie by 0, 18, 5, 13, 5:
	// each frame costs 5 ms and the loop sleeps up to 13 ms since the last one.
	EXPECT_EQ(Log.Begins, 1);
	EXPECT_EQ(Log.Frames, 5);
	EXPECT_EQ(Log.Sleeps, (std::vector<unsigned>{13, 8, 8}));
	EXPECT_EQ(Log.Ends, 1);
	EXPECT_EQ(Renderer.Fills, 5);

	// Slow frames are never held back.
	Log = DisplayLog();
	Log.FrameCostMs = 30;
	GG_Player* player = GameLoop::LoadMovie("short.ggm");
	GG_Movie* movie = player->getMovie();
	GameLoop::PlayShortMovie(movie);
	EXPECT_EQ(movie->getPlayMode(), 1);
	EXPECT_EQ(Log.Frames, 2);  // at 0 (then a 13 ms sleep) and 43 ms
	EXPECT_EQ(Log.Sleeps, (std::vector<unsigned>{13}));
	player->unRef();

	// A movie without length draws nothing but still brackets the display.
	Log = DisplayLog();
	GameLoop::PlayShortMovie("empty.ggm");
	EXPECT_EQ(Log.Frames, 0);
	EXPECT_EQ(Log.Begins, 1);
	EXPECT_EQ(Log.Ends, 1);
}

TEST(GUIDiagnostics, RenderStatisticsText)
{
	GUIDiagnostics::RenderStats stats;
	stats.ModelTexels = 5 * 1024 + 1023;  // whole kilotexels only
	stats.ModelTriangles = 1200;
	stats.TerrainTriangles = 34000;
	stats.TerrainActiveNodes = 812;
	stats.TerrainTotalNodes = 65536;
	stats.TerrainRefusedNodes = 17;
	stats.DetailNudge = 0.125f;
	stats.SurfaceTexels = 3LL << 30;  // beyond 32 bits before the division
	stats.SurfaceActiveNodes = 40;
	stats.SurfaceNodesBuilt = 7;
	stats.SurfaceThrash = 2;
	EXPECT_EQ(GUIDiagnostics::FormatRenderStats(stats),
		"Model:\n texels: 5K\n tris: 1200\nTerrain:\n tris: 34000\n active nodes: 812\n total nodes: 65536\n"
		" refused nodes: 17\n nudge: 0.125\n cache:\n  texels: 3145728K\n  active nodes = 40\n  nodes built = 7\n  thrash ct = 2");
}

TEST(GUIDiagnostics, FrameGraphBarsReachTheTopAtSixtyFramesPerSecond)
{
	struct Case {
		int index, frameMs;
		float x0, x1, top;
	};
	const Case cases[] = {
		{0, 0, -1, -0.996875f, 0.75f},          // an empty entry has no height
		{199, 1, -0.378125f, -0.375f, 4.9166667f},
		{10, 25, -0.96875f, -0.965625f, 0.9166667f},
	};
	for (const Case& c : cases) {
		const GUIDiagnostics::GraphBar bar = GUIDiagnostics::FrameGraphBar(c.index, c.frameMs);
		EXPECT_FLOAT_EQ(bar.X0, c.x0) << c.index;
		EXPECT_FLOAT_EQ(bar.X1, c.x1) << c.index;
		EXPECT_FLOAT_EQ(bar.Y0, 0.75f) << c.index;
		EXPECT_NEAR(bar.Y1, c.top, 1e-6) << c.index;
	}
	EXPECT_NEAR(GUIDiagnostics::FrameGraphBar(0, 1000 / 60).Y1, 1.0f, 0.02f);
}

} // namespace
