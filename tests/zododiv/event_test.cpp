// Event tracks: the data syntax, interpolation with its shaping power, and the time
// cursor of script blocks.

#include "zododiv/gg_event.h"
#include "zododiv/gg_script.h"

#include "movie_fixture.h"
#include "zododiv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace movie_test;
using namespace zododiv_test;

namespace {

// Reads a script block (the text after the SCRIPT line) over the given actors.
int ReadScript(GG_Script* script, const std::string& block, const std::vector<GG_Actor*>& actors = {},
	const GG_AppIDList& ids = {})
{
	// The result is kept so that the file is closed whether or not the read succeeded, and callers
	// get the read's own code to compare.
	GG_File* file = RamFile(block);
	const int result = script->read(file, actors, ids);
	file->close();
	return result;
}

// Reads the block with no actors, so it can hold only event lines. Both checks are EXPECTs: after
// a failed one the test goes on with whatever is in the state, and the message carries the block
// to identify the case.
GG_ActorState StateAt(const std::string& block, int time)
{
	GG_Script script;
	EXPECT_EQ(ReadScript(&script, block), 0) << block;
	GG_ActorState state;
	EXPECT_TRUE(script.getActorState(time, &state)) << block << " at " << time;
	return state;
}

// The pair runs from 0 to 1 over 1000 ms, so x at 250 is the shaped fraction itself. With t =
// 0.25, a power of 2 gives 0.25 * 0.25 = 0.0625, and a power of -2 mirrors the curve: 1 - 0.75 *
// 0.75 = 0.4375.
TEST(EventTracks, InterpolationIsLinearOrShapedByThePowerOfTheEarlierEvent)
{
	struct Case {
		const char* shaping;  // after the first event's values
		float at250;
	};
	const Case cases[] = {
		{"", 0.25f},
		{" ^2", 0.0625f},
		{" ^-2", 0.4375f},
		{" ^3", 0.015625f},
		{" ^1", 0.25f},
		{" ^ 2", 0.0625f},
		{" ^0.5", 0.25f},   // |p| < 1 is ignored
		{" ^-0.5", 0.25f},
		{" ^nan", 0.25f},   // not a finite number: no shaping rather than NaN positions
		{" ^x", 0.25f},
	};
	for (const Case& c : cases) {
		const std::string block = std::string("0 SETPOS 0 0") + c.shaping + "\n1000 SETPOS 1 0\nEND\n";
		EXPECT_NEAR(StateAt(block, 250).position.x, c.at250, 1e-6) << c.shaping;
		// Shaping bends only the way between the events; both end values must be met exactly
		// whatever the power.
		EXPECT_FLOAT_EQ(StateAt(block, 0).position.x, 0) << c.shaping;
		EXPECT_FLOAT_EQ(StateAt(block, 1000).position.x, 1) << c.shaping;
	}
	// The power belongs to the event it follows: shaping on the last event of a pair
	// does not bend the blend towards it.
	EXPECT_NEAR(StateAt("0 SETPOS 0 0\n1000 SETPOS 1 0 ^2\nEND\n", 250).position.x, 0.25f, 1e-6);
}

// Each case reduces a state to one float, so a single table covers integer and float fields alike.
// The getters capture nothing, which lets them convert to the plain function pointer.
TEST(EventTracks, EachKindBlendsHoldsOrTruncatesAsItsClassSays)
{
	struct Case {
		const char* block;
		int time;
		float (*get)(const GG_ActorState&);
		float expected;
	};
	auto hide = [](const GG_ActorState& s) { return static_cast<float>(s.hide); };
	auto mode = [](const GG_ActorState& s) { return static_cast<float>(s.playMode); };
	// The play modes blend as numbers, TOEND being 0 and LOOP 2, so halfway gives 1, the value of
	// HANG. In the colour case, at a quarter of the way, alpha and blue have fallen to 0.75 and
	// red has risen to 0.25; the weights 1, 10 and 100 make the sum 0.75 + 2.5 + 75 = 78.25.
	const Case cases[] = {
		{"0 HIDE 0\n500 HIDE 1\nEND\n", 499, hide, 0},   // no blending: jumps at 500
		{"0 HIDE 0\n500 HIDE 1\nEND\n", 500, hide, 1},
		{"0 SETPLAYMODE TOEND\n1000 SETPLAYMODE LOOP\nEND\n", 500, mode, 1},
		{"0 SETPLAYMODE TOEND\n1000 SETPLAYMODE LOOP\nEND\n", 999, mode, 1},  // 1.998 truncated
		{"0 SETPLAYMODE HANG\nEND\n", 0, mode, 1},
		{"0 SETROT 0\n100 SETROT 90\nEND\n", 50, [](const GG_ActorState& s) { return s.rotation; }, 45},
		{"0 SETCOLOR 1 0 0.5 1\n100 SETCOLOR 0 1 0.5 0\nEND\n", 25,
			[](const GG_ActorState& s) { return s.colour.alpha + 10 * s.colour.red + 100 * s.colour.blue; }, 0.75f + 2.5f + 75},
		{"0 SETVOLUME 0.5\nEND\n", 0, [](const GG_ActorState& s) { return s.volume; }, 0.5f},
		// Tracks without events keep the defaults of a fresh state.
		{"0 SETPOS 1 1\nEND\n", 0, [](const GG_ActorState& s) { return s.scale.x + s.scale.y + s.timeScale; }, 3},
		{"0 SETPOS 1 1\nEND\n", 0, [](const GG_ActorState& s) { return s.colour.alpha * s.colour.green + s.play; }, 2},
	};
	for (const Case& c : cases) EXPECT_NEAR(c.get(StateAt(c.block, c.time)), c.expected, 1e-5) << c.block << " at " << c.time;
}

TEST(EventTracks, DataMustBeExactlyTheKindsNumbers)
{
	struct Case {
		const char* line;
		bool accepted;
	};
	const Case cases[] = {
		{"0 PLAY 1", true},
		{"0 PLAY 1.5", false},
		{"0 PLAY", false},
		{"0 setpos 1 2", true},  // event names ignore case
		{"0 SETPOS 1", false},
		{"0 SETPOS 1 2 3", false},
		{"0 SETPOS 1 x", false},
		{"0 SETPOS nan 0", false},
		{"0 SETPOS 1e3 -2.5", true},
		{"0 SETCOLOR 1 1 1", false},
		{"0 SETCOLOR 1 1 1 1 ^-3", true},
		{"0 SETPLAYMODE LOOP", true},
		{"0 SETPLAYMODE loop", false},  // the play-mode words are exact
		{"0 SETPLAYMODE 2", true},
		{"0 SETPLAYMODE 99999999999", false},
		{"0 FADE 1", false},
		{"0", false},
	};
	// Every line gets its own END and a new script, so a refusal comes from the line itself and
	// not from a missing end or an earlier case.
	for (const Case& c : cases) {
		LogSince log;
		GG_Script script;
		const int result = ReadScript(&script, std::string(c.line) + "\nEND\n");
		EXPECT_EQ(result, c.accepted ? 0 : GG_ERR_SYNTAX) << c.line;
		if (!c.accepted) {
			EXPECT_TRUE(log.contains("error: GG_Script::read -- ")) << c.line << log.text();
		}
	}
	// The lookup by name is case-sensitive and gives -1 for a name it doesn't find, although
	// script lines accept event names in either case.
	EXPECT_EQ(GG_Event::getEventID("SETVOLUME"), 11);
	EXPECT_EQ(GG_Event::getEventID("setvolume"), -1);
	EXPECT_EQ(GG_EventCreate(12), nullptr);
	EXPECT_EQ(GG_Event::getDataSize(10), 16u);
}

// Two events at 100 carry 1 and 3 in file order, so ordering the track by time must be stable. The
// later one then wins at 100.
TEST(EventTracks, EventsOfOneTimeKeepFileOrderAndFindEventsBracketsTheTime)
{
	GG_Script script;
	ASSERT_EQ(ReadScript(&script, "100 SETROT 1\n0 SETROT 2\n100 SETROT 3\n50 SETROT 4\nEND\n"), 0);
	std::vector<std::pair<int, float>> track;
	for (const auto& event : script.getTrack(GG_EVENT_SETROT)) {
		// getData writes through the pointer it is given, so the buffer must fit the kind; a
		// rotation is one float.
		float value;
		event->getData(&value);
		track.push_back({event->getTime(), value});
	}
	const std::vector<std::pair<int, float>> sorted = {{0, 2}, {50, 4}, {100, 1}, {100, 3}};
	EXPECT_EQ(track, sorted);

	const GG_Event* previous;
	const GG_Event* next;
	script.findEvents(100, GG_EVENT_SETROT, &previous, &next);
	ASSERT_NE(previous, nullptr);
	EXPECT_EQ(next, nullptr);
	float value;
	previous->getData(&value);
	EXPECT_EQ(value, 3);  // the last at or before the time
	// Before the first event there is nothing to hold, so only the next event is given.
	script.findEvents(-1, GG_EVENT_SETROT, &previous, &next);
	EXPECT_EQ(previous, nullptr);
	EXPECT_EQ(next->getTime(), 0);
}

// Scripts keep the actor pointers they are given, so the actors must outlive them. As fixture
// members they do: the scripts are locals of the test bodies.
class ScriptCursor : public testing::Test {
protected:
	ProbeActor Short{"SHORT", 300};
	ProbeActor Empty{"EMPTY", 0};
	std::vector<GG_Actor*> Actors = {&Short, &Empty};
};

TEST_F(ScriptCursor, LinesWithoutATimeUseTheCursorAndChildrenAdvanceIt)
{
	GG_Script script;
	// Times inside a child count from the child's own start. It opens at 200 and its END at 450
	// moves the parent's cursor to 650, where SETSCALE and EMPTY land. The first END after EMPTY
	// closes that child, the second the script.
	ASSERT_EQ(ReadScript(&script,
				  "100 SETPOS 0 0\n"
				  "SETROT 45\n"           // at 100
				  "200 short id= 7\n"     // actor names ignore case
				  "  0 SETPOS 1 1\n"
				  "  450 END\n"          // the child runs 450 ms, beyond its actor's 300
				  "SETSCALE 2 2\n"        // at 200 + 450
				  "EMPTY\n"              // a child at 650 of its actor's 0 ms
				  "END\n"
				  "END\n",
				  Actors),
		0);
	EXPECT_EQ(script.getTrack(GG_EVENT_SETROT).at(0)->getTime(), 100);
	EXPECT_EQ(script.getTrack(GG_EVENT_SETSCALE).at(0)->getTime(), 650);
	ASSERT_EQ(script.getChildren().size(), 2u);
	const GG_Script& child = *script.getChildren()[0];
	EXPECT_EQ(child.getStart(), 200);
	EXPECT_EQ(child.getDuration(), 450);
	EXPECT_EQ(child.getHitID(), 7);
	EXPECT_EQ(child.getActor(), &Short);
	EXPECT_EQ(script.getChildren()[1]->getStart(), 650);
	// The script lasts until its latest child ends: 200 + 450, and the empty child at 650 adds
	// nothing.
	EXPECT_EQ(script.getDuration(), 650);

	GG_Script untimed;
	ASSERT_EQ(ReadScript(&untimed, "0 SHORT\nEND\nEND\n", Actors), 0);
	EXPECT_EQ(untimed.getChildren()[0]->getDuration(), 300);  // the actor's duration
	EXPECT_EQ(untimed.getDuration(), 300);
	GG_ActorState state;
	// The end is inclusive: a script of 300 ms still has a state at 300, but none at 301.
	EXPECT_TRUE(untimed.getActorState(300, &state));
	EXPECT_FALSE(untimed.getActorState(301, &state));
}

// An ID is a separate field after "id=", either a number, which may be negative, or a name looked
// up without regard to case. A child without one has hit ID 0.
TEST_F(ScriptCursor, HitIDsAreNumbersOrIncludedNames)
{
	GG_AppIDList ids = {{"START_BUTTON", 12}};
	struct Case {
		const char* line;
		int result, hitID;
	};
	const Case cases[] = {
		{"0 SHORT ID= START_BUTTON", 0, 12},
		{"0 SHORT id= start_button", 0, 12},
		{"0 SHORT id= -4", 0, -4},
		{"0 SHORT id=5", 0, 0},  // joined to the value it is no ID field
		{"0 SHORT id= MISSING", GG_ERR_SYNTAX, 0},
	};
	for (const Case& c : cases) {
		GG_Script script;
		LogSince log;
		EXPECT_EQ(ReadScript(&script, std::string(c.line) + "\nEND\nEND\n", Actors, ids), c.result) << c.line;
		if (c.result == 0) {
			EXPECT_EQ(script.getChildren().at(0)->getHitID(), c.hitID) << c.line;
		} else {
			// The name can be fixed here because MISSING is the only case that fails.
			EXPECT_TRUE(log.contains("undefined application ID name: 'MISSING'")) << log.text();
		}
	}
}

TEST_F(ScriptCursor, BadTimesAndBlocksFailWithTheirCodes)
{
	struct Case {
		std::string block;
		int result;
		const char* logged;
	};
	// Forty nested children need 40 ENDs and the outer script one more. The block is balanced, so
	// only its depth can make it fail.
	const std::string deep = [] {
		std::string text;
		for (int i = 0; i < 40; ++i) text += "EMPTY\n";
		for (int i = 0; i < 41; ++i) text += "END\n";
		return text;
	}();
	// 1073741825 is 2^30 + 1. The child at 1073741700 starts below 2^30 but its actor's 300 ms
	// carry it to 1073742000, so the end is checked as well as the start. 99999999999 doesn't fit
	// a 32-bit int and is taken for an event name instead of a time. In the block with SHORT, the
	// single END closes the child and leaves the outer script open.
	const Case cases[] = {
		{"-5 SETPOS 0 0\nEND\n", GG_ERR_SYNTAX, "cannot use negative time index"},
		{"1073741825 SETPOS 0 0\nEND\n", GG_ERR_SYNTAX, "time index above"},
		{"99999999999 SETPOS 0 0\nEND\n", GG_ERR_SYNTAX, "unknown event"},
		{"1073741700 SHORT\nEND\nEND\n", GG_ERR_SYNTAX, "SHORT ends after"},
		{"0 SETPOS 0 0\n", GG_ERR_UNEXPECTED_EOF, "end of file before END"},
		{"0 SHORT\n0 SETPOS 0 0\nEND\n", GG_ERR_UNEXPECTED_EOF, "end of file before END"},
		{"500\nEND\n", GG_ERR_SYNTAX, "no event or actor"},
		{deep, GG_ERR_SYNTAX, "nested more than"},
		{std::string(300, 'x') + "\nEND\n", GG_ERR_SYNTAX, "line longer than"},
	};
	for (const Case& c : cases) {
		GG_Script script;
		LogSince log;
		// Only the first 40 characters are shown, as the nested block and the overlong line would
		// swamp the message.
		EXPECT_EQ(ReadScript(&script, c.block, Actors), c.result) << c.block.substr(0, 40);
		EXPECT_TRUE(log.contains(c.logged)) << c.block.substr(0, 40) << ": " << log.text();
	}
}

} // namespace
