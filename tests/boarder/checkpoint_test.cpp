// The rider's ring of checkpoints: saved every 500 ms of play, the oldest one the
// place a rewind goes back to, the controller's record carried along, and the game's
// score and timer restored with it.
#include "boarder/boarderhooks.h"
#include "tests/boarder/fakegame.h"
#include "tests/boarder/ridertest.h"

#include <gtest/gtest.h>

#include <map>

using namespace RiderTest;
using namespace SyntheticTerrain;

namespace {

// What the rider and the game were as a tick began (a checkpoint is written then), by
// the tick's time.
struct Saved {
	std::vector<float> Bits;
	vec3 Location;
	int Score, Timer, ControllerCount;
};

// The fields a checkpoint keeps.
std::vector<float> SavedBits(const Snowboarder& r)
{
	std::vector<float> out;
	const auto add = [&out](const vec3& v) { out.insert(out.end(), {v.x, v.y, v.z}); };
	add(r.Orientation.X), add(r.Orientation.Y), add(r.Orientation.Z), add(r.Orientation.Origin);
	add(r.Velocity), add(r.AngularMomentum);
	out.insert(out.end(), r.DOF, r.DOF + Boarder::DOF_COUNT);
	out.insert(out.end(), {r.Buoyancy, float(r.Crashed)});
	return out;
}

class Checkpoints : public ::testing::Test {
protected:
	Checkpoints() : Ground(0.3f, TableSurface(HARDPACK)), Rider(Ground)
	{
		FakeGame::Install();
		auto controller = std::make_unique<CountingController>();
		Counter = controller.get();
		Rider.Body.SetController(std::move(controller));
		Rider.Body.Reset(vec3(0, 0.9f, 0), Ground.Downhill(), Ground.Downhill() * 2);
	}
	~Checkpoints() override { Boarder::SetGameHooks({}); }

	// Plays from the current time for duration ms in 10 ms ticks, the game's score
	// and timer running along, and keeps what everything was as each tick began.
	void Play(int duration)
	{
		for (int end = Now + duration; Now < end;) {
			Now += 10;
			FakeGame::Score += 3;
			FakeGame::Timer += 10;
			History[Now] = {StateBits(Rider.Body), Rider.Body.GetLocation(), FakeGame::Score, FakeGame::Timer,
				Counter->Count};
			Tick(Rider.Body, Now, 10);
		}
	}

	const Slope Ground;
	RiderTest::Rider Rider;
	CountingController* Counter;
	int Now = 0;
	std::map<int, Saved> History;
};

} // namespace

TEST_F(Checkpoints, AfterAResetEverySlotIsTheStart)
{
	EXPECT_EQ(Rider.Body.GetResumeCheckpointTicks(), 0);
	for (const Boarder::Checkpoint& c : Rider.Body.Checkpoints) {
		EXPECT_EQ(c.Ticks, 0);
		EXPECT_EQ(c.Location.y, 0.9f);
		EXPECT_EQ(c.ControllerState.size(), 4u);
	}
	Play(300);
	Rider.Body.ResumeFromCheckpoint();
	EXPECT_EQ(Rider.Body.GetLocation().y, 0.9f) << "no checkpoint yet: back to the start";
	EXPECT_EQ(Counter->Count, 0);
	EXPECT_EQ(FakeGame::Score, 0);
}

// Twelve slots of 500 ms: after 6.5 s the oldest is the one written 6 s ago, and a
// rewind brings back the rider, the controller and the game exactly as they were then.
TEST_F(Checkpoints, RewindGoesBackToTheOldestSlot)
{
	const struct {
		int PlayMs;
		int ResumeTicks; // 0: the start
	} cases[] = {
		{490, 0},
		{500, 0},    // one written; the oldest slot is still the start
		{3000, 0},   // six written
		{6000, 500}, // twelve: the ring is full, the first written is the oldest
		{6500, 1000},
		{11000, 5500}, // wrapped
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.PlayMs);
		FakeGame::Install();
		Rider.Body.Reset(vec3(0, 0.9f, 0), Ground.Downhill(), Ground.Downhill() * 2);
		Now = 0;
		History.clear();
		Play(c.PlayMs);
		ASSERT_EQ(Rider.Body.GetResumeCheckpointTicks(), c.ResumeTicks);
		const int next = Rider.Body.NextCheckpoint;
		EXPECT_EQ(next, (c.PlayMs / 500) % Boarder::CHECKPOINT_COUNT);

		Rider.Body.ResumeFromCheckpoint();
		if (c.ResumeTicks == 0) {
			EXPECT_EQ(Rider.Body.GetLocation().y, 0.9f);
			continue;
		}
		const Saved& then = History.at(c.ResumeTicks);
		EXPECT_EQ(Rider.Body.GetLocation().x, then.Location.x);
		EXPECT_EQ(Rider.Body.GetLocation().y, then.Location.y);
		EXPECT_EQ(FakeGame::Score, then.Score);
		EXPECT_EQ(FakeGame::Timer, then.Timer);
		EXPECT_EQ(Counter->Count, then.ControllerCount);
		// Every slot is the resumed one now, so a second rewind comes back here.
		for (const Boarder::Checkpoint& slot : Rider.Body.Checkpoints) {
			EXPECT_EQ(slot.Ticks, c.ResumeTicks);
			EXPECT_EQ(slot.Location.x, then.Location.x);
			EXPECT_EQ(slot.ControllerState, Rider.Body.Checkpoints[next].ControllerState);
		}
		const std::vector<float> resumed = SavedBits(Rider.Body);
		Play(200);
		Rider.Body.ResumeFromCheckpoint();
		EXPECT_TRUE(SameBits(resumed, SavedBits(Rider.Body)));
	}
}

// Rewinds are exact: a rider rewound twice to the same checkpoint rides on the same
// way bit for bit, as a recording played back expects.
TEST_F(Checkpoints, ARewoundRiderRidesTheSameWayAgain)
{
	Play(7000);
	const int from = Rider.Body.GetResumeCheckpointTicks();
	ASSERT_EQ(from, 1500);
	const auto rideFromCheckpoint = [&] {
		Rider.Body.ResumeFromCheckpoint();
		Now = from;
		History.clear();
		Play(1000);
		return History;
	};
	const std::map<int, Saved> first = rideFromCheckpoint();
	const std::map<int, Saved> second = rideFromCheckpoint();
	ASSERT_EQ(first.size(), second.size());
	for (const auto& [t, saved] : first) ASSERT_TRUE(SameBits(saved.Bits, second.at(t).Bits)) << "at " << t;
	EXPECT_GT((first.rbegin()->second.Location - first.begin()->second.Location).magnitude(), 1);
}

TEST_F(Checkpoints, SavedOnlyWhilePlayingAndActive)
{
	FakeGame::Mode = Boarder::MODE_SHOW_CRASH + 10;
	Play(2000);
	EXPECT_EQ(Rider.Body.NextCheckpoint, 0);
	FakeGame::Mode = Boarder::MODE_PLAYING;
	Rider.Body.SetActive(false);
	Play(2000);
	EXPECT_EQ(Rider.Body.NextCheckpoint, 0);
	Rider.Body.SetActive(true);
	Play(500);
	EXPECT_EQ(Rider.Body.NextCheckpoint, 1);
}

// A long tick writes one checkpoint and keeps the rest of its time for the next.
TEST_F(Checkpoints, OneLongTickWritesOneCheckpoint)
{
	Tick(Rider.Body, 1200, 100);
	UpdateState state;
	state.Ticks = 2400;
	state.DeltaTicks = 1200;
	Rider.Body.RunLogic(state);
	EXPECT_EQ(Rider.Body.NextCheckpoint, 1);
	EXPECT_EQ(Rider.Body.CheckpointTimer, 800);
	EXPECT_EQ(Rider.Body.Checkpoints[0].Ticks, 2400);
}

TEST_F(Checkpoints, TimestampMovesEverySlot)
{
	Play(2000);
	Rider.Body.TimestampCheckpoints(777);
	for (const Boarder::Checkpoint& c : Rider.Body.Checkpoints) EXPECT_EQ(c.Ticks, 777);
	EXPECT_EQ(Rider.Body.GetResumeCheckpointTicks(), 777);
}

// In the camera mode the third button puts the rider back where its first update
// found it, with every checkpoint there.
TEST_F(Checkpoints, CameraModeRestartReturnsToTheInitialPose)
{
	Play(3000);
	const vec3 initial = History.begin()->second.Location;
	ASSERT_GT((Rider.Body.GetLocation() - initial).magnitude(), 1);
	FakeGame::Mode = Boarder::MODE_CAMERA;
	Input::InputState restart;
	restart.Buttons[2] = true;
	UpdateState state;
	state.Ticks = Now + 10;
	state.DeltaTicks = 10;
	state.Inputs = restart;
	Rider.Body.RunLogic(state);
	EXPECT_EQ(Rider.Body.GetLocation().y, 0.9f) << "the location of the first logic update";
	EXPECT_EQ(Rider.Body.Velocity.magnitude(), 0);
	EXPECT_EQ(Counter->Count, 0);
	EXPECT_EQ(Rider.Body.NextCheckpoint, 0);
	for (const Boarder::Checkpoint& c : Rider.Body.Checkpoints) EXPECT_EQ(c.Location.y, 0.9f);
}

// A shoulder in the snow during play crashes the rider once: the crash mode at that
// step, then the crash query 2000 ms later.
TEST_F(Checkpoints, CrashSwitchesTheModeOnceAndCountsDown)
{
	// Lying on its side on the slope: a shoulder sphere is in the snow at once.
	Rider.Body.Orientation.SetOrientation(quaternion(XAxis, 1.5f));
	Rider.Body.SetLocation(vec3(0, 0.1f, 0));
	Play(20);
	ASSERT_TRUE(Rider.Body.Crashed);
	ASSERT_EQ(FakeGame::ModeSwitches.size(), 1u);
	EXPECT_EQ(FakeGame::ModeSwitches[0].first, Boarder::MODE_SHOW_CRASH);
	const int crashedAt = FakeGame::ModeSwitches[0].second;
	Play(1900);
	EXPECT_EQ(FakeGame::ModeSwitches.size(), 1u);
	Play(200);
	ASSERT_EQ(FakeGame::ModeSwitches.size(), 2u);
	EXPECT_EQ(FakeGame::ModeSwitches[1].first, Boarder::MODE_CRASH_QUERY);
	EXPECT_GE(FakeGame::ModeSwitches[1].second - crashedAt, 2000);
	EXPECT_LE(FakeGame::ModeSwitches[1].second - crashedAt, 2010);
	Rider.Body.ResumeFromCheckpoint();
	EXPECT_FALSE(Rider.Body.Crashed);
	EXPECT_EQ(Rider.Body.CrashCountdown, 0);
}
