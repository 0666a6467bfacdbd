/*
 * Runs GameLoop::Update on a fake clock, with recording hooks in place of the game's update,
 * drawing, frame display and input reading. Samples taken between frames wait in a ring; Update
 * passes them to the update hook in order, normally adds a fresh one, then draws a view per local
 * player and shows one frame. The tests count these calls and check the step lengths, including
 * the modes switched on by LimitUpdateRate and RecordMoviePath. Clock, hooks and settings are
 * global, so the fixture sets them before each test.
 */
#include "core/config.h"
#include "app/gameloop.h"
#include "app/input.h"
#include "app/mainmodule.h"
#include "core/multiplayer.h"
#include "core/timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The timer's clock counts microseconds, while the tests think in milliseconds; AdvanceMs
// converts.
int64_t FakeMicroseconds = 0;
int64_t FakeClock() { return FakeMicroseconds; }
void AdvanceMs(int ms) { FakeMicroseconds += int64_t(ms) * 1000; }

struct RenderCall {
	int Player;
	GameLoop::Viewport Viewport;
	int CurrentPlayerIndex;
};
std::vector<UpdateState> Updates;
std::vector<RenderCall> Renders;
int Frames = 0;

void RecordUpdate(const UpdateState& state) { Updates.push_back(state); }
void RecordRender(int player, const GameLoop::Viewport& viewport, int)
{
	// The current player changes from view to view, so it is noted during the call.
	Renders.push_back({player, viewport, MultiPlayer::CurrentPlayerIndex()});
}
void RecordShow() { Frames++; }
int Captures = 0;
// The number of views already drawn at each capture, which shows the order of drawing and
// capturing.
std::vector<size_t> ViewsAtCapture;
bool RecordCapture()
{
	Captures++;
	ViewsAtCapture.push_back(Renders.size());
	return true;
}
// Leaves the input state as it is, so no real device can affect a step.
void NoInputs(Input::InputState*, float) {}

class GameLoopTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		FakeMicroseconds = 5000000;
		// Goes before Restart, which takes the clock's present time as the start of the first
		// step.
		Timer::SetClock(&FakeClock);
		Config::Open();
		Config::Set("LimitUpdateRate", nullptr);
		Config::Set("RecordMoviePath", nullptr);
		Main::SetQuit(false);
		Updates.clear();
		Renders.clear();
		Frames = 0;
		Captures = 0;
		ViewsAtCapture.clear();
		// The fourth hook, capture, is left null; only the tests that need it install
		// RecordCapture.
		GameLoop::SetHooks({&RecordUpdate, &RecordRender, &RecordShow, nullptr, &NoInputs});
		GameLoop::Restart();
		MultiPlayer::SetNumberOfLocalPlayers(1);
	}
	void TearDown() override
	{
		// Puts back the real hooks, speed and clock, which would otherwise carry over into later
		// tests.
		GameLoop::SetHooks(GameLoop::DefaultHooks());
		GameLoop::SetSpeedScale(1);
		Input::ClearEvents();
		Timer::SetClock(nullptr);
		MultiPlayer::SetNumberOfLocalPlayers(1);
	}
};

} // namespace

TEST_F(GameLoopTest, AnEmptyRingIsSampledAtOnceWithAtLeastOneMillisecond)
{
	GameLoop::Update();
	ASSERT_EQ(Updates.size(), 1u);
	EXPECT_EQ(Updates[0].DeltaTicks, 1); // no time has passed since the reset
	EXPECT_EQ(Frames, 1);

	AdvanceMs(20);
	GameLoop::Update();
	ASSERT_EQ(Updates.size(), 2u);
	EXPECT_EQ(Updates[1].DeltaTicks, 20);
}

// The modules learn the speed scale and the step's button events from the step
// record alone: what was sampled is handed on with both filled in.
TEST_F(GameLoopTest, EachStepCarriesTheSpeedScaleAndTheEventsOfItsWindow)
{
	Input::ClearEvents();
	GameLoop::SetSpeedScale(0.25f);
	Input::NotifyKeyEvent(Input::F3, true, true);
	Input::NotifyKeyEvent(Input::LEFT, false, false);
	Input::NotifyKeyEvent(Input::DOWN, true, true);
	Input::NotifyKeyEvent(Input::DOWN, false, false);
	Input::NotifyKeyEvent(Input::DOWN, true, true);
	Input::EndFrameNotify(); // the window now holds them all
	// Characters come after the step has ended, unlike the buttons, because EndFrameNotify drops
	// those still waiting.
	Input::NotifyAlphaKeyClick('x');
	Input::NotifyAlphaKeyClick(Input::EDIT_LEFT);
	AdvanceMs(20);
	GameLoop::Update();
	ASSERT_EQ(Updates.size(), 1u);
	const UpdateState& step = Updates[0];
	EXPECT_FLOAT_EQ(step.SpeedScale, 0.25f);
	// 20 ms at a quarter of the speed are 5 scaled ticks, or 0.005 s.
	EXPECT_FLOAT_EQ(step.ScaledDeltaTicks(), 5.0f);
	EXPECT_FLOAT_EQ(step.ScaledDeltaT(), 0.005f);
	EXPECT_TRUE(step.Events.WentDown(Input::F3));
	EXPECT_FALSE(step.Events.WentUp(Input::F3));
	EXPECT_TRUE(step.Events.WentUp(Input::LEFT));
	EXPECT_FALSE(step.Events.WentDown(Input::LEFT));
	EXPECT_FALSE(step.Events.WentDown(Input::F4));
	// Presses in the order made, a repeated one each time.
	ASSERT_EQ(step.Events.PressCount, 3);
	EXPECT_EQ(step.Events.Presses[0], Input::F3);
	EXPECT_EQ(step.Events.Presses[1], Input::DOWN);
	EXPECT_EQ(step.Events.Presses[2], Input::DOWN);
	ASSERT_EQ(step.Events.TypedCount, 2);
	EXPECT_EQ(step.Events.Typed[0], 'x');
	EXPECT_EQ(step.Events.Typed[1], Input::EDIT_LEFT);

	// The next window is empty again.
	Input::EndFrameNotify();
	AdvanceMs(20);
	GameLoop::Update();
	ASSERT_EQ(Updates.size(), 2u);
	EXPECT_EQ(Updates[1].Events.Down, 0u);
	EXPECT_EQ(Updates[1].Events.Up, 0u);
	EXPECT_EQ(Updates[1].Events.PressCount, 0);
	EXPECT_EQ(Updates[1].Events.TypedCount, 0);
}

TEST_F(GameLoopTest, AStallBecomesOneCappedStep)
{
	GameLoop::Update();
	AdvanceMs(2000);
	GameLoop::Update();
	ASSERT_EQ(Updates.size(), 2u);
	// Of the 2000 ms only 100 reach the game; the rest is dropped and not made up in further
	// steps.
	EXPECT_EQ(Updates[1].DeltaTicks, 100);
	EXPECT_FLOAT_EQ(Updates[1].DeltaT, 0.1f);
}

TEST_F(GameLoopTest, BufferedSamplesRunInOrderThenOneFreshSample)
{
	for (int i = 0; i < 5; i++) {
		AdvanceMs(16);
		ASSERT_TRUE(GameLoop::SampleInputsAndAddToBuffer());
	}
	AdvanceMs(3);
	GameLoop::Update();
	// Five buffered samples and a fresh one, which covers just the 3 ms since the last of them.
	ASSERT_EQ(Updates.size(), 6u);
	for (size_t i = 1; i < Updates.size(); i++) EXPECT_GT(Updates[i].Ticks, Updates[i - 1].Ticks);
	EXPECT_EQ(Updates.back().DeltaTicks, 3);
	EXPECT_EQ(Frames, 1);
	EXPECT_TRUE(Config::GetBool("LastUpdateBeforeRender"));
}

TEST_F(GameLoopTest, AFullRingRefusesSamplesUntilDrained)
{
	int taken = 0;
	for (int i = 0; i < 20; i++) {
		AdvanceMs(16);
		// Counts the samples accepted; a refused one adds 0.
		taken += GameLoop::SampleInputsAndAddToBuffer();
	}
	EXPECT_EQ(taken, 15);
	GameLoop::Update();
	EXPECT_EQ(Updates.size(), 16u); // fifteen buffered and one fresh
}

TEST_F(GameLoopTest, LimitUpdateRateDrawsOnlyAfterASample)
{
	Config::SetBool("LimitUpdateRate", true);
	// With the ring empty this mode neither steps nor draws, so nothing new means no frame.
	GameLoop::Update();
	EXPECT_EQ(Updates.size(), 0u);
	EXPECT_EQ(Frames, 0);

	AdvanceMs(16);
	ASSERT_TRUE(GameLoop::SampleInputsAndAddToBuffer());
	GameLoop::Update();
	EXPECT_EQ(Updates.size(), 1u); // no extra fresh sample in this mode
	EXPECT_EQ(Frames, 1);
}

TEST_F(GameLoopTest, MovieCaptureUsesFixedStepsAndOnlyTheNewestSample)
{
	Config::Set("RecordMoviePath", "capture.avi");
	for (int i = 0; i < 3; i++) {
		AdvanceMs(16);
		GameLoop::SampleInputsAndAddToBuffer();
	}
	GameLoop::Update();
	// Three samples wait, but a single step comes out: the older two are discarded. Its length is
	// the fixed 34 ms, not the 16 ms that passed, and its ticks count from 0 and not from the
	// clock.
	ASSERT_EQ(Updates.size(), 1u);
	EXPECT_EQ(Updates[0].DeltaTicks, 34);
	EXPECT_EQ(Updates[0].Ticks, 34);
	Config::Set("RecordMoviePath", nullptr);
}

// Each frame written to the movie advances the game by 34, 33, 33 ms: 30 frames per
// second of game time, however long the frames took to draw.
TEST_F(GameLoopTest, MovieFramesAdvanceTheGameByAThirtiethOfASecond)
{
	GameLoop::SetHooks({&RecordUpdate, &RecordRender, &RecordShow, &RecordCapture, &NoInputs});
	Config::Set("RecordMoviePath", "capture.avi");
	// Deliberately uneven, from 1 to 200 ms, as none of it may show in the steps.
	const int wallMs[] = {5, 200, 16, 1, 90, 40};
	for (const int ms : wallMs) {
		AdvanceMs(ms);
		GameLoop::Update();
	}
	ASSERT_EQ(Updates.size(), 6u);
	// A thirtieth of a second is no whole number of milliseconds. Three steps of 34, 33 and 33
	// make exactly 100, so rounding never builds up over a long movie.
	const int steps[] = {34, 33, 33, 34, 33, 33};
	int ticks = 0;
	for (size_t i = 0; i < Updates.size(); i++) {
		ticks += steps[i];
		EXPECT_EQ(Updates[i].DeltaTicks, steps[i]) << i;
		EXPECT_EQ(Updates[i].Ticks, ticks) << i;
		EXPECT_FLOAT_EQ(Updates[i].DeltaT, steps[i] * 0.001f) << i;
	}
	EXPECT_EQ(ticks, 200) << "six frames are 200 ms";
	Config::Set("RecordMoviePath", nullptr);
}

TEST_F(GameLoopTest, OneCaptureAfterTheLastViewOfEachFrame)
{
	GameLoop::SetHooks({&RecordUpdate, &RecordRender, &RecordShow, &RecordCapture, &NoInputs});
	for (int players = 1; players <= 4; players++) {
		Renders.clear();
		ViewsAtCapture.clear();
		Captures = Frames = 0;
		MultiPlayer::SetNumberOfLocalPlayers(players);
		GameLoop::Update();
		GameLoop::Update();
		EXPECT_EQ(Captures, 2) << players << " players";
		// With three players the captures must come after views 3 and 6, so not between the views
		// of a frame.
		EXPECT_EQ(ViewsAtCapture, (std::vector<size_t>{size_t(players), size_t(2 * players)})) << players << " players";
	}
}

TEST_F(GameLoopTest, QuitSkipsRendering)
{
	Main::SetQuit(true);
	GameLoop::Update();
	// The update still runs while quitting; only the drawing is left out.
	EXPECT_EQ(Updates.size(), 1u);
	EXPECT_EQ(Frames, 0);
	Main::SetQuit(false);
}

TEST_F(GameLoopTest, OneViewPerLocalPlayerThenOneFrame)
{
	for (int players = 1; players <= 4; players++) {
		Renders.clear();
		Frames = 0;
		MultiPlayer::SetNumberOfLocalPlayers(players);
		GameLoop::Update();
		ASSERT_EQ(Renders.size(), size_t(players));
		EXPECT_EQ(Frames, 1);
		for (int i = 0; i < players; i++) {
			EXPECT_EQ(Renders[i].Player, i);
			// The view's player must also be the current one while it is drawn, not just be passed
			// as an argument.
			EXPECT_EQ(Renders[i].CurrentPlayerIndex, i);
		}
	}
}

TEST(GameLoopViewports, SplitScreenTable)
{
	using V = GameLoop::Viewport;
	// Two views split the height, the first taking the half that starts at Y 384. With three, the
	// first keeps the full width and the others share the remaining half. Counts outside 1 to 4
	// give no views.
	struct Case {
		int count;
		std::vector<V> expected;
	} cases[] = {
		{1, {{0, 0, 1024, 768}}},
		{2, {{0, 384, 1024, 384}, {0, 0, 1024, 384}}},
		{3, {{0, 384, 1024, 384}, {0, 0, 512, 384}, {512, 0, 512, 384}}},
		{4, {{0, 384, 512, 384}, {512, 384, 512, 384}, {0, 0, 512, 384}, {512, 0, 512, 384}}},
		{0, {}},
		{5, {}},
	};
	for (const Case& c : cases) {
		V out[4];
		// Fatal on a mismatch, since the loop below reads as many entries of out as are expected.
		ASSERT_EQ(GameLoop::SetWindowCoordinates(c.count, 1024, 768, out), int(c.expected.size())) << c.count;
		for (size_t i = 0; i < c.expected.size(); i++) {
			EXPECT_EQ(out[i].X, c.expected[i].X) << c.count << " view " << i;
			EXPECT_EQ(out[i].Y, c.expected[i].Y) << c.count << " view " << i;
			EXPECT_EQ(out[i].W, c.expected[i].W) << c.count << " view " << i;
			EXPECT_EQ(out[i].H, c.expected[i].H) << c.count << " view " << i;
		}
	}
	V odd[4];
	GameLoop::SetWindowCoordinates(4, 801, 601, odd);
	// 801 / 2 is 400, so the two columns cover 800 pixels and the last one belongs to no view.
	EXPECT_EQ(odd[1].X, 400); // integer halving
	EXPECT_EQ(odd[1].W, 400);
}
