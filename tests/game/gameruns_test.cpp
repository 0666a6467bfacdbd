/*
 * Checks how registered starts and end triggers become the list of runs, and what the Game
 * functions do with an index into it. Start records carry the run numbers of a mountain's files;
 * the list is ordered by them, and later calls use the zero-based position, with HELI_DROP_RUN as
 * a special index. Choosing a run switches end triggers, resetting one places the rider, and the
 * timer and scores are kept beside that. Game state is shared, so within a table of cases a row
 * starts from what the row before left, unless the mountain is cleared between them.
 */
#include "game/gamefixture.h"

#include "core/multiplayer.h"

namespace {

std::vector<std::string> RunList()
{
	std::vector<std::string> runs;
	for (int i = 0; i < Game::GetRunCount(); i++) runs.push_back(Game::GetRunName(i));
	return runs;
}

// Gives the function tables an address to hold; the limits test never needs it to do anything.
void Nothing() {}

} // namespace

using GameRunsTest = RunsFixture;

TEST_F(GameRunsTest, RunsAreListedInAscendingRunNumberEqualNumbersInRegistrationOrder)
{
	const struct {
		std::vector<int> registered; // file run numbers
		std::vector<std::string> listed;
	} cases[] = {
		{{3, 1, 2}, {"run 1 #1", "run 2 #2", "run 3 #0"}},
		{{1, 2, 3}, {"run 1 #0", "run 2 #1", "run 3 #2"}},
		{{2, 1, 2, 1}, {"run 1 #1", "run 1 #3", "run 2 #0", "run 2 #2"}},
		{{9, 0, 4}, {"run 4 #2", "run 9 #0"}}, // run number 0: placed, no run
	};
	for (const auto& c : cases) {
		// Without clearing, the runs and stored objects of the previous row would be counted in
		// this one.
		Game::ClearMountain();
		for (size_t i = 0; i < c.registered.size(); i++) {
			const int n = c.registered[i];
			// The name holds the file number and the registration order, so ties can be told
			// apart: {2, 1, 2, 1} gives #1 and #3 for run 1, then #0 and #2 for run 2.
			AddStart(StartRecord(n, "run " + std::to_string(n) + " #" + std::to_string(i), vec3()));
		}
		EXPECT_EQ(RunList(), c.listed);
		// A start with run number 0 is missing from the list but is still stored as an object, so
		// this counts every record.
		EXPECT_EQ(Store.Objects.size(), c.registered.size());
	}
}

TEST_F(GameRunsTest, RegistrationLimitsThrowTheirMessages)
{
	// Run number 0 keeps this start out of the run list, so the fill below has all 20 places to
	// itself.
	StartLocation* start = AddStart(StartRecord(0, "spare", vec3()));
	// This already takes one of the 50 end trigger places, which is why the fill for that case
	// counts from 1 and adds 49.
	FinishLine* line = AddFinish(0, vec3());
	const struct {
		const char* name;
		std::function<void()> fill; // what is registered before the one too many
		std::function<void()> oneMore;
		const char* message;
	} cases[] = {
		{"negative run", [] {}, [=] { Game::RegisterRunStarter(start, -1); },
			"RegisterRunStarter(): invalid run index -1"},
		{"21st run", [=] { for (int i = 0; i < Game::MAX_RUNS; i++) Game::RegisterRunStarter(start, i); },
			[=] { Game::RegisterRunStarter(start, 0); }, "RegisterRunStarter(): MAX_RUNS (20) exceeded."},
		{"51st end trigger",
			[=] { for (int i = 1; i < Game::MAX_END_TRIGGERS; i++) Game::RegisterRunEndTrigger(line, 0); },
			[=] { Game::RegisterRunEndTrigger(line, 0); }, "MAX_END_TRIGGERS exceeded"},
		{"101st init function", [] { for (int i = 0; i < 100; i++) Game::AddInitFunction(&Nothing); },
			[] { Game::AddInitFunction(&Nothing); }, "InitFunctionCount exceeded."},
		{"101st post-load function", [] { for (int i = 0; i < 100; i++) Game::AddPostLoadFunction(&Nothing); },
			[] { Game::AddPostLoadFunction(&Nothing); }, "PostLoadFunctionCount exceeded."},
		{"101st clear function", [] { for (int i = 0; i < 100; i++) Game::AddClearFunction(&Nothing); },
			[] { Game::AddClearFunction(&Nothing); }, "ClearFunctionCount exceeded."},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// Filling up to the limit must raise nothing; an empty string stands for no error. Only
		// the one extra registration may throw.
		EXPECT_EQ(ErrorOf(c.fill), "");
		EXPECT_EQ(ErrorOf(c.oneMore), c.message);
	}
	// The refused registrations left the counts exactly at their limits.
	EXPECT_EQ(Game::GetRunCount(), Game::MAX_RUNS);
	EXPECT_EQ(Game::GetEndTriggerCount(), Game::MAX_END_TRIGGERS);
}

TEST_F(GameRunsTest, TheCurrentRunSwitchesOnExactlyItsEndTriggers)
{
	// B is registered first but has the higher run number, so A is at position 0 and B at position
	// 1.
	AddStart(StartRecord(2, "B", vec3()));
	AddStart(StartRecord(1, "A", vec3()));
	// The triggers name list positions: the first and third belong to A, the second to B, and the
	// last to a position that has no run, so no row expects it active.
	FinishLine* lines[] = {AddFinish(0, vec3()), AddFinish(1, vec3()), AddFinish(0, vec3()), AddFinish(5, vec3())};
	auto active = [&] {
		std::vector<bool> on;
		for (FinishLine* line : lines) on.push_back(line->Active);
		return on;
	};
	const struct {
		int index;
		int current;
		std::vector<bool> active;
	} cases[] = {
		{0, 0, {true, false, true, false}},
		{1, 1, {false, true, false, false}},
		{Game::HELI_DROP_RUN, Game::HELI_DROP_RUN, {false, false, false, false}},
		{0, 0, {true, false, true, false}},
		{2, 0, {true, false, true, false}},  // no such run: ignored
		{-2, 0, {true, false, true, false}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.index);
		// The order of rows matters. The two ignored indexes, 2 and -2, must leave run 0 and its
		// triggers as the row before them set them.
		Game::SetCurrentRun(c.index);
		EXPECT_EQ(Game::GetCurrentRun(), c.current);
		EXPECT_EQ(Game::GetActiveRun(), c.current);
		EXPECT_EQ(active(), c.active);
	}
	// A reset switches the current run's triggers back on whatever happened since.
	for (FinishLine* line : lines) line->SetActive(true);
	Game::ResetRun(0);
	EXPECT_EQ(active(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(GameRunsTest, VerticalDropIsToTheHighestEndTriggerOfTheRun)
{
	AddStart(StartRecord(1, "A", vec3(0, 1500, 0)));
	AddStart(StartRecord(2, "B", vec3(0, 1400, 0)));
	AddFinish(0, vec3(0, 1100, 0));
	AddFinish(0, vec3(0, 1200, 0));
	AddFinish(1, vec3(0, 1390, 0));
	AddStart(StartRecord(3, "C", vec3(0, 1000, 0))); // no end trigger
	// The start at 1500 less the higher trigger at 1200 gives 300; the lower one at 1100 would
	// give 400.
	EXPECT_FLOAT_EQ(Game::GetRunVerticalDrop(0), 300);
	EXPECT_FLOAT_EQ(Game::GetRunVerticalDrop(1), 10);
	// No end trigger, the heli-drop and an index past the list all give 0.
	EXPECT_FLOAT_EQ(Game::GetRunVerticalDrop(2), 0);
	EXPECT_FLOAT_EQ(Game::GetRunVerticalDrop(Game::HELI_DROP_RUN), 0);
	EXPECT_FLOAT_EQ(Game::GetRunVerticalDrop(3), 0);
}

TEST_F(GameRunsTest, RunTextsOfRunsTheHeliDropAndNothing)
{
	StartLocationRecord quiet = StartRecord(2, "Quiet", vec3(), 0, 75);
	// An empty description is what brings up the "-- no info --" text for a run that does exist.
	quiet.Description = "";
	AddStart(StartRecord(1, "Loud", vec3(), 0, 90));
	AddStart(quiet);
	// Only the heli-drop's name is translated, so its info text is still expected in English.
	Run("Language = 'fr'; text = {fr = {ui = {heli_drop_name = 'heliportage'}}}");
	const struct {
		int index;
		const char* name;
		const char* info;
		int par;
	} cases[] = {
		{0, "Loud", "Loud described", 90000},
		{1, "Quiet", "-- no info --", 75000},
		{Game::HELI_DROP_RUN, "heliportage", "You're on your own.  Good luck...", 0},
		{2, "---", "-- no info --", 0},
		{-7, "---", "-- no info --", 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.index);
		EXPECT_EQ(Game::GetRunName(c.index), c.name);
		EXPECT_EQ(Game::GetRunInfoText(c.index), c.info);
		// The par time is given to the record in seconds and returned in thousandths: 75 becomes
		// 75000.
		EXPECT_EQ(Game::GetRunParTicks(c.index), c.par);
	}
}

TEST_F(GameRunsTest, ResetPutsTheRiderAtTheStartOrWhereTheHeliDropSays)
{
	AddStart(StartRecord(1, "A", vec3(5, 1500, -7), 180));
	FakeRider* rider = AddRider();
	Game::ResetRun(0);
	EXPECT_FLOAT_EQ(rider->GetLocation().x, 5);
	EXPECT_FLOAT_EQ(rider->GetLocation().y, 1500);
	EXPECT_FLOAT_EQ(rider->GetLocation().z, -7);
	// Heading 180 degrees points west: pushed 2 m/s west and 1 m/s up.
	EXPECT_NEAR(rider->Facing.x, -1, 1e-6);
	EXPECT_NEAR(rider->Velocity.x, -2, 1e-5);
	EXPECT_NEAR(rider->Velocity.y, 1, 1e-6);
	EXPECT_NEAR(rider->Velocity.z, 0, 1e-5);

	EXPECT_FLOAT_EQ(Game::GetHeliDropLocation().x, 0);
	// The arguments are position, facing and velocity, as the three checks after the reset show.
	// Until this call the position is the origin.
	Game::SetHeliDropInfo(vec3(100, 2000, 300), vec3(0, 0, 1), vec3(0, -3, 0));
	Game::ResetRun(Game::HELI_DROP_RUN);
	EXPECT_FLOAT_EQ(rider->GetLocation().z, 300);
	EXPECT_FLOAT_EQ(rider->Facing.z, 1);
	EXPECT_FLOAT_EQ(rider->Velocity.y, -3);

	// An index with no run must not reset the rider at all, which the position alone might not
	// reveal, so the resets are counted.
	const int resets = rider->Resets;
	Game::ResetRun(1); // no such run
	EXPECT_EQ(rider->Resets, resets);
	// With no rider registered, both kinds of reset have nobody to place and must still return
	// normally.
	Game::RegisterUser(nullptr);
	Game::ResetRun(0);
	Game::ResetRun(Game::HELI_DROP_RUN);
}

TEST_F(GameRunsTest, StartLocationsTakeLocalisedTextsByPositionInTheList)
{
	StartLocation* late = AddStart(StartRecord(9, "Late", vec3()));
	StartLocation* early = AddStart(StartRecord(5, "Early", vec3()));
	// The script table counts from 1, so [1] is position 0, the start numbered 5, and [2] is the
	// one numbered 9. A field without a translation keeps the record's own text.
	Run("Language = 'de'; text = {de = {run = {[2] = {name = 'Zweite'}, [1] = {desc = 'Erste Abfahrt'}}}}");
	// Positions are settled only when all starts are registered: "Late" came first but ends up
	// second.
	for (int i = 0; i < Game::GetRunCount(); i++) Game::GetRunStarter(i)->PostLoad(i);
	EXPECT_EQ(late->Name, "Zweite");
	EXPECT_EQ(late->Description, "Late described");
	EXPECT_EQ(early->Name, "Early");
	EXPECT_EQ(early->Description, "Erste Abfahrt");
}

TEST_F(GameRunsTest, TimerRunsOnlyWhileActive)
{
	UpdateState state;
	state.DeltaTicks = 16;
	Game::Update(state);
	EXPECT_EQ(Game::GetTimer(), 0);
	Game::SetTimerActive(true);
	Game::Update(state);
	Game::Update(state);
	// Two active updates of 16 make 32; the updates before and after them add nothing.
	EXPECT_EQ(Game::GetTimer(), 32);
	Game::SetTimerActive(false);
	Game::Update(state);
	EXPECT_EQ(Game::GetTimer(), 32);
	Game::SetTimer(1000);
	EXPECT_EQ(Game::GetTimer(), 1000);
}

TEST_F(GameRunsTest, ScoresBelongToTheCurrentLocalPlayer)
{
	MultiPlayer::SetNumberOfLocalPlayers(2);
	Game::SetScore(100);
	MultiPlayer::SetCurrentPlayerIndex(1);
	Game::AddScore(7);
	EXPECT_EQ(Game::GetScore(), 7);
	EXPECT_EQ(Game::GetTotalScore(), 7);
	MultiPlayer::SetCurrentPlayerIndex(0);
	Game::AddScore(5);
	// The first player's 100 was untouched by the 7 added for the second, so 5 more makes 105.
	EXPECT_EQ(Game::GetScore(), 105);
	// The number of players is shared beyond this test, so it goes back to one, after the index
	// has returned to 0.
	MultiPlayer::SetNumberOfLocalPlayers(1);
}

TEST_F(GameRunsTest, ScriptsAskForTheCurrentRunAndReportItCompleted)
{
	AddStart(StartRecord(1, "A", vec3()));
	AddStart(StartRecord(2, "B", vec3()));
	Game::SetCurrentRun(1);
	Run("CurrentRun = game_get_current_run()");
	// Scripts count runs from 1, so position 1 is reported as 2, which leaves 0 for the heli-drop.
	EXPECT_EQ(Value("CurrentRun"), "2");
	Game::SetCurrentRun(Game::HELI_DROP_RUN);
	Run("CurrentRun = game_get_current_run()");
	EXPECT_EQ(Value("CurrentRun"), "0");

	// The argument is ignored: the current run is the one completed.
	Game::SetCurrentRun(0);
	Run("game_run_completed(7)");
	EXPECT_EQ(PlayLog::Events, std::vector<std::string>{"completed 0"});
}

TEST_F(GameRunsTest, UserActivityGoesToARiderThatIsAUserType)
{
	FakeRider* rider = AddRider();
	Game::SetUserActive(false);
	EXPECT_FALSE(rider->Active);
	Game::SetUserActive(true);
	EXPECT_TRUE(rider->Active);
	Game::RegisterUser(nullptr);
	Game::SetUserActive(false); // no rider: nothing to switch
}
