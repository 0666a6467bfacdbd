// The ride mode with the game's riders: each local player boards, rides and leaves a
// lift on its own; escape and the top return that player alone to playing; the lift's
// name is drawn for the player riding; a rewind after the ride stays at the top.
#include "ui/ridelift.h"

#include "boarder/boarderhooks.h"
#include "boarder/boarders.h"
#include "boarder/snowboarder.h"
#include "core/binaryreader.h"
#include "math/vec3_expect.h"
#include "objects/lift.h"
#include "objects/objectfixture.h"
#include "render/text.h"
#include "support/fakegui.h"
#include "support/uifixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace UI;

constexpr int LIFT = 5; // lift number 6
const vec3 BASE(100, 0, 0);
const vec3 TOWER(100, 30, 40);
const vec3 TOP(100, 60, 80);

struct GameValues {
	static inline int Score = 0, Timer = 0;
	static inline std::vector<std::string> Set;
};

class RideLiftTest : public UITest {
protected:
	RideLiftTest()
	{
		Model::Open();
		Model::SetStaticObjectStore(&Store);
		InitLift::Init();
		InitLift::SetChairLoader([](const char*) -> GModel* { return nullptr; });
		InitRideLift::Init();
		Boarder::GameHooks game;
		game.GetTotalScore = [] { return GameValues::Score; };
		game.GetTimer = [] { return GameValues::Timer; };
		game.SetScore = [](int score) { GameValues::Set.push_back("score " + std::to_string(score)); };
		game.SetTimer = [](int ticks) { GameValues::Set.push_back("timer " + std::to_string(ticks)); };
		Boarder::SetGameHooks(game);
		GameValues::Set.clear();
		MultiPlayer::SetNumberOfLocalPlayers(2);

		// The mountain: the players' riders far from the lift, then the lift.
		InitLift::InitLoad();
		UI::MountainInit();
		for (int p = 0; p < 2; p++) {
			const MultiPlayer::ActingFor acting(p);
			Rider(p)->SetLocation(vec3(-500, 0, 0));
		}
		BinaryWriter w;
		Model::SectionWriter objects(w);
		auto part = [&](LiftRecords::Kind kind, const vec3& at) {
			LiftRecords::LiftRecord r;
			r.Type = kind;
			r.LiftID = LIFT + 1;
			r.Name = kind == LiftRecords::Kind::Base ? "Summit Express" : "";
			r.Location = LocationRecord::FromWorld(at, 0, 0);
			Model::WriteObjectType(objects.Record(), r.TypeId());
			r.Write(w);
		};
		part(LiftRecords::Kind::Top, TOP);
		part(LiftRecords::Kind::Support, TOWER);
		part(LiftRecords::Kind::Base, BASE);
		objects.Finish();
		BinaryReader reader(w.Data(), "lift.vmt");
		Model::LoadObjects(reader);
		InitLift::PostLoad();
		UI::SetMode(PLAYING, 0); // every local player
	}
	~RideLiftTest() override
	{
		UI::MountainClear();
		InitLift::Clear();
		Boarder::Clear();
		Model::Clear();
		Model::SetStaticObjectStore(nullptr);
		InitLift::SetChairLoader(nullptr);
		Lift::SetHooks({});
		Boarder::SetGameHooks({});
	}

	// Created on first use, for the current player, as the mountain's start would.
	static Snowboarder* Rider(int p)
	{
		if (!Boarder::GetInstance(p)) Boarder::CreateRider(0, 0);
		return Boarder::GetInstance(p);
	}

	// One tick of the lift's objects: the base's boarding, then each chair.
	static void Tick(int ticks, float pitch = 0)
	{
		UpdateState state = StepState(ticks, 100);
		state.DeltaT = 0.1f;
		state.Inputs.Pitch = pitch;
		Lift::Get(LIFT)->Base->Update(state);
		for (int p = 0; p < 2; p++) {
			if (LiftRider* chair = Lift::GetRider(p)) chair->Update(state);
		}
	}

	RecordingStore Store;
};

TEST_F(RideLiftTest, EachPlayerBoardsOnItsOwnAndRidesFromTheBase)
{
	Rider(0)->SetLocation(BASE + vec3(0, 0, -20)); // beyond reach
	Rider(1)->SetLocation(BASE + vec3(0, 0, -10));
	Tick(300);
	EXPECT_EQ(GetMode(0), PLAYING);
	EXPECT_EQ(GetMode(1), RIDELIFT);
	EXPECT_EQ(RideLift::GetBoardedLift(1), LIFT);
	EXPECT_EQ(RideLift::GetBoardedLift(0), -1);
	// The rider waits at the top, still; the view rides the chair from the base.
	EXPECT_TRUE(Near(Rider(1)->GetLocation(), TOP));
	EXPECT_FALSE(Rider(1)->IsActive());
	EXPECT_TRUE(Rider(0)->IsActive());
	ASSERT_NE(RideLift::GetRideView(1), nullptr);
	EXPECT_EQ(RideLift::GetRideView(0), nullptr);
	EXPECT_TRUE(Near(RideLift::GetRideView(1)->GetLocation(), BASE + Lift::RISING_CABLE + vec3(0, 0.6f, 0.8f), 1e-3f))
		<< "boarded and moved on 1 unit in the same tick";

	// Outside PLAYING a rider within reach stays where it is.
	SetMode(SHOWCRASH, 400, 0);
	Rider(0)->SetLocation(BASE);
	Tick(400);
	EXPECT_EQ(GetMode(0), SHOWCRASH);
	EXPECT_TRUE(Near(Rider(0)->GetLocation(), BASE));
}

TEST_F(RideLiftTest, EscapeLeavesThatPlayerAtTheTopWhileTheOtherRidesOn)
{
	Rider(0)->SetLocation(BASE);
	Rider(1)->SetLocation(BASE);
	Tick(300);
	ASSERT_EQ(GetMode(0), RIDELIFT);
	ASSERT_EQ(GetMode(1), RIDELIFT);
	UI::Update(StepState(320, 16, {Input::ESCAPE}));
	EXPECT_EQ(GetMode(0), PLAYING);
	EXPECT_EQ(GetMode(1), RIDELIFT);
	EXPECT_TRUE(Rider(0)->IsActive());
	EXPECT_TRUE(Near(Rider(0)->GetLocation(), TOP));
	EXPECT_FALSE(Lift::GetRider(0)->Active) << "its chair stops though the screen stays open for the other";
	EXPECT_TRUE(Lift::GetRider(1)->Active);
	EXPECT_EQ(RideLift::GetRideView(0), nullptr);

	// The second player's keys select and turn nothing on the chair.
	UI::Update(StepState(340, 16, {Input::KEY_S, Input::KEY_F, Input::KEY_E}));
	EXPECT_EQ(GetMode(1), RIDELIFT);
	EXPECT_TRUE(Lift::GetRider(1)->Active);
}

TEST_F(RideLiftTest, ReachingTheTopReturnsOnlyTheRidingPlayerToPlaying)
{
	Rider(1)->SetLocation(BASE);
	Tick(0);
	ASSERT_EQ(GetMode(1), RIDELIFT);
	SetMode(CRASHQUERY, 0, 0); // the other player is in a menu
	int ticks = 0;
	// 100 units at 60 a second, pitch fully forward.
	for (int i = 0; i < 30 && GetMode(1) == RIDELIFT; i++) Tick(ticks += 100, 1);
	EXPECT_EQ(ticks, 1700);
	EXPECT_EQ(GetMode(1), PLAYING);
	EXPECT_EQ(GetMode(0), CRASHQUERY);
	EXPECT_TRUE(Rider(1)->IsActive());
	EXPECT_TRUE(Near(Rider(1)->GetLocation(), TOP));
	// Leaving the top's reach and coming back to the base boards again.
	Rider(1)->SetLocation(BASE + vec3(50, 0, 0));
	Tick(ticks += 100);
	Rider(1)->SetLocation(BASE);
	Tick(ticks += 100);
	EXPECT_EQ(GetMode(1), RIDELIFT);
}

TEST_F(RideLiftTest, TheLiftsNameShowsForThePlayerOnTheChair)
{
	static std::vector<std::string> drawn;
	drawn.clear();
	Overlay::RegisterChunkRenderer(Overlay::CHUNK_TEXT, [](Overlay::Chunk* chunk) {
		const auto* t = reinterpret_cast<const Text::TextChunk*>(chunk);
		char line[160];
		std::snprintf(line, sizeof line, "%d,%d font %d align %d %08X %s", t->X, t->Y, t->Font, t->Align, t->Colour,
			Text::ChunkText(t));
		drawn.push_back(line);
	});
	FakeGUI gui;
	GUI = &gui;
	Rider(1)->SetLocation(BASE);
	Tick(0);
	ViewState view;
	for (int p = 0; p < 2; p++) {
		UI::Render(view, p);
		Overlay::Render(p);
	}
	EXPECT_EQ(drawn, (std::vector<std::string>{"620,50 font 0 align 2 FFFFFFFF Summit Express"}));
}

TEST_F(RideLiftTest, ARewindAfterTheRideKeepsTheTopTheScoreAndTheTime)
{
	GameValues::Score = 120;
	GameValues::Timer = 5000;
	Rider(0)->SetLocation(BASE);
	Tick(7000);
	ASSERT_EQ(GetMode(0), RIDELIFT);
	UI::Update(StepState(7100, 16, {Input::ESCAPE}));
	GameValues::Score = 0;
	EXPECT_EQ(Rider(0)->GetResumeCheckpointTicks(), 7000);
	Rider(0)->ResumeFromCheckpoint();
	EXPECT_TRUE(Near(Rider(0)->GetLocation(), TOP));
	EXPECT_EQ(GameValues::Set, (std::vector<std::string>{"score 120", "timer 5000"}));
}

} // namespace
