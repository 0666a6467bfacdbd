/*
 * Checks when a finish line ends a run, and that finish lines and start locations read from an
 * object section reach the game's registries. The tests put lines, starts and a FakeRider into the
 * fixture's model and game, choose the current run, then call Update on one line or on the whole
 * model. The outcome is read from PlayLog::Events, which the game's module hooks fill. A finish
 * also changes PlayLog::UIMode through those hooks, so a test that wants a second finish sets the
 * mode back first.
 */
#include "game/gamefixture.h"

namespace {

constexpr int COUNTDOWN = 10;
constexpr int SHOWCRASH = 13;

// Ticks are milliseconds here: 10 of them go with a DeltaT of 0.01 s.
UpdateState StateAt(int ticks)
{
	UpdateState state;
	state.Ticks = ticks;
	state.DeltaTicks = 10;
	state.DeltaT = 0.01f;
	return state;
}

} // namespace

using FinishLineTest = RunsFixture;

// The limit is a distance over all three axes, and 10 itself is outside. Offset (4, 8, 4) is
// sqrt(96), about 9.8 m, and finishes; (6, 0, -8.1) is sqrt(101.61), about 10.08 m, and does not,
// though each axis alone is below 10.
TEST_F(FinishLineTest, FinishesTheRunWithin10MetresOnlyWhileActiveAndPlaying)
{
	AddStart(StartRecord(1, "A", vec3()));
	AddStart(StartRecord(2, "B", vec3()));
	const vec3 finish(100, 500, 200);
	FinishLine* line = AddFinish(1, finish);
	const struct {
		const char* name;
		bool active;
		int mode;
		vec3 rider; // offset from the line
		bool finishes;
	} cases[] = {
		{"through the middle", true, Game::MODE_PLAYING, vec3(0, 0.5f, 0), true},
		{"just inside", true, Game::MODE_PLAYING, vec3(0, 0, 9.99f), true},
		{"from above, in any direction", true, Game::MODE_PLAYING, vec3(4, 8, 4), true},
		{"at 10 m", true, Game::MODE_PLAYING, vec3(10, 0, 0), false},
		{"wide of the line", true, Game::MODE_PLAYING, vec3(6, 0, -8.1f), false},
		{"another run's line", false, Game::MODE_PLAYING, vec3(), false},
		{"during the countdown", true, COUNTDOWN, vec3(), false},
		{"after a crash", true, SHOWCRASH, vec3(1, 0, 0), false},
	};
	FakeRider* rider = AddRider();
	Game::SetCurrentRun(1);
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		PlayLog::Events.clear();
		PlayLog::UIMode = c.mode;
		line->SetActive(c.active);
		rider->SetLocation(finish + c.rider);

		line->Update(StateAt(4321));

		// The 1 is the run index given to AddFinish, not a run number from a file.
		const std::vector<std::string> finished = {"mode 16 at 4321", "completed 1"};
		EXPECT_EQ(PlayLog::Events, c.finishes ? finished : std::vector<std::string>{});
		// Once the mode has left PLAYING, the line stays quiet for the rest of the run.
		PlayLog::Events.clear();
		line->Update(StateAt(4331));
		if (c.finishes) {
			EXPECT_EQ(PlayLog::Events, std::vector<std::string>{});
		}
	}
}

TEST_F(FinishLineTest, WithoutARiderOrAUINothingHappens)
{
	AddStart(StartRecord(1, "A", vec3()));
	FinishLine* line = AddFinish(0, vec3());
	Game::SetCurrentRun(0);
	ASSERT_TRUE(line->Active);
	line->Update(StateAt(1));
	EXPECT_EQ(PlayLog::Events, std::vector<std::string>{});

	// The rider stands right on the line in PLAYING mode, so the missing GetUIMode hook is what
	// keeps this update silent.
	AddRider();
	Game::ModuleHooks hooks = PlayLog::Hooks();
	hooks.GetUIMode = nullptr;
	Game::SetModuleHooks(hooks);
	line->Update(StateAt(2));
	EXPECT_EQ(PlayLog::Events, std::vector<std::string>{});
}

TEST_F(FinishLineTest, EitherOfTwoLinesOfTheRunEndsIt)
{
	AddStart(StartRecord(1, "A", vec3()));
	FinishLine* left = AddFinish(0, vec3(-50, 0, 0));
	FinishLine* right = AddFinish(0, vec3(50, 0, 0));
	// 2 m from the right line and 98 m from the left, so one line fires and one pair of events is
	// logged.
	FakeRider* rider = AddRider(vec3(48, 0, 0));
	Game::SetCurrentRun(0);
	Model::Update(StateAt(10));
	EXPECT_EQ(PlayLog::Events, (std::vector<std::string>{"mode 16 at 10", "completed 0"}));
	// Finishing leaves both lines active; it is the changed UI mode that silences them.
	EXPECT_TRUE(left->Active);
	EXPECT_TRUE(right->Active);
	PlayLog::Events.clear();
	// The first finish left the mode at 16 through the SetUIMode hook; without this the left line
	// would ignore the rider.
	PlayLog::UIMode = Game::MODE_PLAYING;
	rider->SetLocation(vec3(-45, 3, 0));
	Model::Update(StateAt(20));
	EXPECT_EQ(PlayLog::Events, (std::vector<std::string>{"mode 16 at 20", "completed 0"}));
}

TEST_F(FinishLineTest, LoadersPlaceAndRegisterTheRecordsObjects)
{
	FinishLineRecord finish = FinishRecord(2, vec3(12, 800, -40));
	finish.Heading.HeadingDegrees = 90;
	StartLocationRecord start = StartRecord(2, "Gully", vec3(1, 1200, 2), 0, 95);
	StartLocationRecord noRun = StartRecord(0, "Lodge", vec3(3, 900, 4));
	BinaryWriter w;
	Model::SectionWriter section(w);
	BinaryWriter& first = section.Record();
	// The type id goes ahead of the record's own bytes, so the section reader can pick the loader
	// registered in SetUp.
	Model::WriteObjectType(first, FinishLineRecord::TYPE_ID);
	finish.Write(first);
	for (const StartLocationRecord& r : {start, noRun}) {
		BinaryWriter& record = section.Record();
		Model::WriteObjectType(record, StartLocationRecord::TYPE_ID);
		r.Write(record);
	}
	section.Finish();
	BinaryReader objects(w.Data(), "objects.vmt");

	Model::LoadObjects(objects);

	EXPECT_TRUE(objects.AtEnd());
	ASSERT_EQ(Game::GetEndTriggerCount(), 1);
	auto* line = dynamic_cast<FinishLine*>(Game::GetEndTrigger(0));
	ASSERT_TRUE(line);
	EXPECT_EQ(Game::GetEndTriggerRunNumber(0), 1);
	EXPECT_FALSE(line->Active);
	EXPECT_EQ(Model::GetDynamicObjects(0), line);
	EXPECT_FLOAT_EQ(line->GetLocation().x, 12);
	EXPECT_FLOAT_EQ(line->GetLocation().z, -40);
	EXPECT_NEAR(line->Orientation.X.z, -1, 1e-6);

	ASSERT_EQ(Store.Objects.size(), 2u); // the start location of no run is placed too
	ASSERT_EQ(Game::GetRunCount(), 1);
	auto* gully = dynamic_cast<StartLocation*>(Game::GetRunStarter(0));
	ASSERT_TRUE(gully);
	// Slot 0 of the run list holds run number 1: with a single run registered, position and number
	// differ.
	EXPECT_EQ(Game::GetRunNumber(0), 1);
	EXPECT_EQ(gully->RunIndex, 1);
	EXPECT_EQ(gully->Name, "Gully");
	EXPECT_EQ(gully->Description, "Gully described");
	EXPECT_EQ(gully->GetRunParTicks(), 95000);
	EXPECT_FLOAT_EQ(gully->GetLocation().y, 1200);
	auto* lodge = dynamic_cast<StartLocation*>(Store.Objects[1].get());
	ASSERT_TRUE(lodge);
	EXPECT_EQ(lodge->RunIndex, -1);
	EXPECT_EQ(lodge->Name, "Lodge");
}

TEST_F(FinishLineTest, TheRiderFactorySeesEveryStartLocationRead)
{
	// Static, so the lambda reaches it without a capture; cleared because it outlives the test.
	static std::vector<std::string> seen;
	seen.clear();
	InitStartLocation::SetRiderFactory([](StartLocation& start, const StartLocationRecord& record) {
		seen.push_back(start.Name + " " + std::to_string(record.Location.VisualIndex));
	});
	BinaryWriter w;
	Model::SectionWriter section(w);
	// Run number 0 belongs to no run, yet its start must reach the factory as well.
	for (int i = 0; i < 2; i++) {
		StartLocationRecord r = StartRecord(i, "start" + std::to_string(i), vec3());
		r.Location.VisualIndex = 5 + i;
		BinaryWriter& record = section.Record();
		Model::WriteObjectType(record, StartLocationRecord::TYPE_ID);
		r.Write(record);
	}
	section.Finish();
	BinaryReader objects(w.Data(), "objects.vmt");
	Model::LoadObjects(objects);
	// RunsFixture::TearDown leaves the factory alone, so the test that sets it takes it away.
	InitStartLocation::SetRiderFactory(nullptr);
	EXPECT_EQ(seen, (std::vector<std::string>{"start0 5", "start1 6"}));
}
