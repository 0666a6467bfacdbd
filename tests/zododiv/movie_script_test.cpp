// Script nodes drawing movies: the time windows actors and children get per play mode,
// nested movies on their own time, transforms and colours combined down the tree, and
// hit tests through rotated and nested nodes.

#include "zododiv/gg_act_movie.h"
#include "zododiv/gg_act_poly.h"
#include "zododiv/gg_movie.h"
#include "zododiv/gg_script.h"

#include "movie_fixture.h"
#include "zododiv_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace movie_test;
using namespace zododiv_test;

namespace {

typedef std::pair<int, int> Window;

// A master node whose one child drives the probe for childDuration ms in the given
// state play mode.
std::unique_ptr<GG_Script> ScriptOver(ProbeActor* probe, int childStart, int childDuration, int playMode)
{
	auto master = std::make_unique<GG_Script>();
	auto child = std::make_unique<GG_Script>();
	child->setActor(probe);
	child->setStart(childStart);
	child->setDuration(childDuration);
	GG_Event* mode = GG_EventCreate(GG_EVENT_SETPLAYMODE);
	mode->setData(&playMode);
	child->addEvent(mode);
	master->setDuration(childStart + childDuration);
	master->addChild(std::move(child));
	return master;
}

TEST(ScriptWindows, AnActorsWindowFollowsItsNodesPlayMode)
{
	struct Case {
		int playMode, actorDuration, t, dt;
		Window window;
	};
	const Case cases[] = {
		{GG_Actor::TOEND, 1000, 500, 100, {500, 100}},
		{GG_Actor::TOEND, 1000, 1450, 100, {1450, 100}},
		{GG_Actor::HANG, 1000, 500, 100, {500, 100}},
		{GG_Actor::HANG, 1000, 950, 100, {950, 50}},
		{GG_Actor::HANG, 1000, 1450, 100, {1000, 0}},  // past its end the actor stays on its last moment
		{GG_Actor::LOOP, 1000, 1450, 100, {450, 100}},
		{GG_Actor::LOOP, 1000, 1950, 100, {0, 50}},
		{GG_Actor::LOOP, 2000, 4400, 100, {400, 100}},
		{GG_Actor::LOOP, 2000, 3950, 100, {0, 50}},
		{GG_Actor::LOOP, 0, 700, 100, {0, 0}},
	};
	for (const Case& c : cases) {
		ProbeActor probe("P", c.actorDuration);
		auto master = ScriptOver(&probe, 0, 5000, c.playMode);
		EXPECT_EQ(master->doFrame(GG_ActorState(), c.t, c.dt), 0);
		ASSERT_EQ(probe.Windows.size(), 1u) << c.playMode << " " << c.t;
		EXPECT_EQ(probe.Windows[0], c.window) << "mode " << c.playMode << " at " << c.t << " + " << c.dt;
	}
}

TEST(ScriptWindows, ChildrenAreDrawnWhileTheirIntervalMeetsTheFrame)
{
	struct Case {
		int t, dt;
		bool drawn;
		Window window;
	};
	const Case cases[] = {
		{350, 100, false, {}},
		{400, 100, true, {0, 0}},  // the frame ends on the child's start
		{450, 100, true, {0, 50}},
		{600, 100, true, {100, 100}},
		{650, 50, true, {150, 50}},
		{700, 100, false, {}},  // ends past the child's 200 ms: inactive
		{800, 100, false, {}},
	};
	for (const Case& c : cases) {
		ProbeActor probe("P", 200);
		auto master = ScriptOver(&probe, 500, 200, GG_Actor::TOEND);
		master->setDuration(2000);
		master->doFrame(GG_ActorState(), c.t, c.dt);
		EXPECT_EQ(probe.Windows.size(), c.drawn ? 1u : 0u) << c.t;
		if (c.drawn && !probe.Windows.empty()) {
			EXPECT_EQ(probe.Windows[0], c.window) << c.t;
		}
	}
}

TEST(ScriptWindows, AnActorIsStoppedInTheFrameItsNodeEnds)
{
	ProbeActor probe("P", 300);
	auto master = ScriptOver(&probe, 0, 300, GG_Actor::TOEND);
	master->doFrame(GG_ActorState(), 100, 100);
	EXPECT_EQ(probe.Stops, 0);
	master->doFrame(GG_ActorState(), 250, 50);  // ends exactly at 300
	EXPECT_EQ(probe.Stops, 1);
	master->doFrame(GG_ActorState(), 300, 0);
	EXPECT_EQ(probe.Stops, 1);
	master->stop();
	EXPECT_EQ(probe.Stops, 2);
}

TEST(ScriptWindows, StatesCombineWithTheParentsOnlyWhereTheyShould)
{
	ProbeActor probe("P", 1000);
	GG_Script master;
	master.setDuration(1000);
	auto child = std::make_unique<GG_Script>();
	child->setActor(&probe);
	child->setDuration(1000);
	ASSERT_EQ(child->readEvent(const_cast<char*>(std::string("SETCOLOR 0.5 0.5 1 1").c_str()), 0), 0);
	char pos[] = "SETPOS 0.25 0";
	char hide[] = "HIDE 0";
	char mode[] = "SETPLAYMODE HANG";
	child->readEvent(pos, 0);
	child->readEvent(hide, 0);
	child->readEvent(mode, 0);
	master.addChild(std::move(child));

	GG_ActorState parent;
	parent.colour = {0.5f, 1, 0.5f, 0.25f};
	parent.hide = 1;
	parent.timeScale = 2;
	parent.position = {9, 9};
	parent.playMode = GG_Actor::LOOP;
	master.doFrame(parent, 0, 10);
	ASSERT_EQ(probe.States.size(), 1u);
	const GG_ActorState& s = probe.States[0];
	EXPECT_FLOAT_EQ(s.colour.alpha, 0.25f);   // multiplied
	EXPECT_FLOAT_EQ(s.colour.red, 0.5f);
	EXPECT_FLOAT_EQ(s.colour.green, 0.5f);
	EXPECT_FLOAT_EQ(s.colour.blue, 0.25f);
	EXPECT_EQ(s.hide, 1);                     // the parent's or the node's own
	EXPECT_FLOAT_EQ(s.timeScale, 2);          // multiplied
	EXPECT_FLOAT_EQ(s.position.x, 0.25f);     // the node's own
	EXPECT_EQ(s.playMode, GG_Actor::HANG);
}

class MovieDrawing : public MovieFixture {
protected:
	MovieDrawing()
	{
		Dir.write("f.ggf", "ZODODIVFONT 1.0\nDEFAULT 1 0 0.5\na 1 0 0.5 0 0 0.5 0 0.5 1\n");
		// The square's centre moves from x = 0 to x = 1 over the nested movie's second.
		Dir.write("inner.ggm", "ZODODIVMOVIE 1.0\n" + Square("SQ", 0, 0, 0.1, "ID= 21") +
				"SCRIPT\n0 SQ id= 21\n0 SETPOS 0 0\n1000 SETPOS 1 0\nEND\nEND\n");
	}
};

TEST_F(MovieDrawing, NestedMoviesPlayOnTheirOwnTimeAndPlayMode)
{
	struct Case {
		const char* mode;
		int t, dt;
		bool drawn;
		float x;  // where the nested square is: the end of its window / 1000 ms
	};
	const Case cases[] = {
		{"TOEND", 500, 100, true, 0.6f},
		{"TOEND", 950, 100, true, 1.0f},
		{"TOEND", 1000, 100, false, 0},
		{"HANG", 1200, 100, true, 1.0f},
		{"LOOP", 1200, 100, true, 0.3f},
		{"LOOP", 1950, 100, true, 0.05f},
	};
	for (const Case& c : cases) {
		GG_Movie_impl* movie = read(std::string("ZODODIVMOVIE 1.0\nMOVIE IN\n  FILENAME \"inner.ggm\"\n  PLAYMODE ") + c.mode +
			"\nEND\nSCRIPT\n0 IN\n5000 END\nEND\n");
		ASSERT_NE(movie, nullptr);
		Recorder.Shapes.clear();
		EXPECT_EQ(movie->doFrame(GG_ActorState(), c.t, c.dt), 0);
		const std::vector<DrawnShape> fills = Recorder.fills();
		ASSERT_EQ(fills.size(), c.drawn ? 1u : 0u) << c.mode << " " << c.t;
		if (c.drawn) {
			EXPECT_NEAR(fills[0].centreX(), c.x, 1e-5) << c.mode << " " << c.t;
		}
		movie->unRef();
	}
}

TEST_F(MovieDrawing, TransformsAndColoursComposeDownTheTree)
{
	GG_Movie_impl* movie = read("ZODODIVMOVIE 1.0\n"
								"POLYGON DOT\n  V 0.1 0 1 1 0.5 1\n  V 0.2 0 1 1 0.5 1\n  V 0.2 0.1 1 1 0.5 1\nEND\n"
								"TEXTLINE LABEL\n  FONT \"f.ggf\"\n  SIZE 0.2\n  ALIGN CENTER\n  TEXT \"aa\"\nEND\n"
								"SCRIPT\n"
								"0 SETPOS 0.5 0\n0 SETROT 90\n0 SETSCALE 2 1\n0 SETCOLOR 0.5 1 1 1\n"
								"0 DOT\n  0 SETCOLOR 1 0.5 1 1\n  100 END\n"
								"0 LABEL\n  0 SETPOS 0 -1\n  0 SETCOLOR 1 1 1 0.5\n  100 END\n"
								"100 END\n");
	ASSERT_NE(movie, nullptr);
	EXPECT_EQ(movie->doFrame(GG_ActorState(), 0, 10), 0);
	const std::vector<DrawnShape> fills = Recorder.fills();
	ASSERT_EQ(fills.size(), 1u);
	// (x, y) -> T(0.5, 0) R(90) S(2, 1): (0.5 - y, 2 x).
	const float expected[3][2] = {{0.5f, 0.2f}, {0.5f, 0.4f}, {0.4f, 0.4f}};
	for (int i = 0; i < 3; ++i) {
		EXPECT_NEAR(fills[0].vertices[i].x, expected[i][0], 1e-6) << i;
		EXPECT_NEAR(fills[0].vertices[i].y, expected[i][1], 1e-6) << i;
		const GG_Colour& colour = fills[0].vertices[i].colour;
		EXPECT_FLOAT_EQ(colour.alpha, 0.5f);   // 0.5 x 1 x vertex 1
		EXPECT_FLOAT_EQ(colour.red, 0.5f);     // 1 x 0.5 x 1
		EXPECT_FLOAT_EQ(colour.green, 0.5f);   // 1 x 1 x 0.5
		EXPECT_FLOAT_EQ(colour.blue, 1);
	}
	// Two glyphs of 0.1 each, centred on the label's origin: after the parent's rotation
	// and its scale of 2 in x the text spans y from -0.2 to 0.2.
	const std::vector<DrawnShape> glyphs = Recorder.glyphs();
	ASSERT_EQ(glyphs.size(), 2u);
	float low = 10, high = -10;
	for (const DrawnShape& g : glyphs) {
		low = std::min(low, g.extent(1, -1));
		high = std::max(high, g.extent(1, 1));
		EXPECT_FLOAT_EQ(g.colour.alpha, 0.5f);
		EXPECT_FLOAT_EQ(g.colour.blue, 0.5f);
	}
	EXPECT_NEAR(low, -0.2f, 1e-5);
	EXPECT_NEAR(high, 0.2f, 1e-5);
	movie->unRef();
}

class MovieHits : public MovieFixture {
protected:
	MovieHits()
	{
		Dir.write("inner.ggm", "ZODODIVMOVIE 1.0\n" + Square("SQ", 0, 0, 0.1) + "SCRIPT\n0 SQ id= 21\n1000 END\nEND\n");
		Movie = read("ZODODIVMOVIE 1.0\n"
					 "POLYGON BAR\n  V 0 0\n  V 0.4 0\n  V 0.4 0.2\n  V 0 0.2\nEND\n" +
			Square("PLAIN", -0.5f, -0.5f, 0.1f) + Square("LATE", 0.8f, -0.8f, 0.1f) +
			"MOVIE IN\n  FILENAME \"inner.ggm\"\nEND\n"
			"SCRIPT\n"
			"0 BAR id= 3\n  0 SETPOS 0.5 0.5\n  0 SETROT 90\n  1000 END\n"
			"0 PLAIN\n  1000 END\n"                       // no id: never found
			"500 LATE id= 4\n  0 SETPOS 0 0\n  200 SETPOS 0 0.4\n  400 END\n"
			"0 IN\n  0 SETPOS -0.5 0.5\n  0 SETSCALE 2 2\n  1000 END\n"
			"1000 END\n");
	}
	~MovieHits() override
	{
		if (Movie) Movie->unRef();
	}

	GG_Movie_impl* Movie = nullptr;
};

TEST_F(MovieHits, PointsHitThroughRotatedMovingAndNestedNodes)
{
	ASSERT_NE(Movie, nullptr);
	struct Case {
		float x, y;
		int t;
		int found;  // 0: no hit
	};
	const Case cases[] = {
		{0.4f, 0.7f, 0, 3},    // inside the rotated bar: x 0.3 ... 0.5, y 0.5 ... 0.9
		{0.6f, 0.55f, 0, 0},   // where the bar would be unrotated
		{0.31f, 0.89f, 0, 3},
		{-0.5f, -0.5f, 0, 0},  // a node without an id
		{0.8f, -0.8f, 400, 0}, // before the child starts
		{0.8f, -0.8f, 500, 4},
		{0.8f, -0.8f, 700, 0}, // it has moved up by 0.4
		{0.8f, -0.4f, 700, 4},
		{0.8f, -0.4f, 950, 0}, // its 400 ms are over
		{-0.5f, 0.5f, 0, 21},  // inside the nested movie, at twice its size
		{-0.35f, 0.65f, 0, 21},
		{-0.25f, 0.5f, 0, 0},
	};
	for (const Case& c : cases) {
		int found = -1;
		const bool hit = Movie->findHit(GG_Matrix3f::identity(), c.x, c.y, c.t, &found);
		EXPECT_EQ(hit, c.found != 0) << c.x << ", " << c.y << " at " << c.t;
		if (hit) {
			EXPECT_EQ(found, c.found) << c.x << ", " << c.y << " at " << c.t;
		}
		for (int id : {3, 4, 21}) {
			EXPECT_EQ(Movie->detectHit(GG_Matrix3f::identity(), c.x, c.y, c.t, id), c.found == id)
				<< c.x << ", " << c.y << " at " << c.t << " id " << id;
		}
	}
}

TEST(PolygonHits, InsideByCrossingsOfEveryEdgeTheClosingOneIncluded)
{
	GG_ResourceList resources;
	GG_Act_Poly triangle({1, 1}, &resources);
	char v1[] = "V 0 0", v2[] = "V 1 0", v3[] = "V 0 1";
	for (char* line : {v1, v2, v3}) ASSERT_EQ(triangle.parseLine(line, nullptr), 1);
	const GG_Matrix3f identity;
	struct Case {
		float x, y;
		bool inside;
	};
	const Case cases[] = {
		{0.2f, 0.2f, true}, {0.6f, 0.6f, false}, {0.45f, 0.45f, true}, {-0.1f, 0.5f, false},
		{0.1f, 0.8f, true}, {0.5f, -0.01f, false}, {2, 2, false},
	};
	for (const Case& c : cases) EXPECT_EQ(triangle.contains(identity, c.x, c.y), c.inside) << c.x << ", " << c.y;
	// Moved by a matrix: translated by (10, 0) and mirrored in x by a negative scale.
	const GG_Matrix3f moved = identity.transformed(10, 0, 0, -1, 1);
	EXPECT_TRUE(triangle.contains(moved, 9.8f, 0.1f));
	EXPECT_FALSE(triangle.contains(moved, 10.2f, 0.1f));
	GG_Act_Poly empty({1, 1}, &resources);
	EXPECT_FALSE(empty.contains(identity, 0, 0));
}

} // namespace
