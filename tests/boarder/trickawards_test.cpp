/*
 * Drives the trick scoring with made-up flights and checks which bonuses come out, when, and for
 * how many points. Rider builds a FlightStep for each step in the air or on the snow, passes it
 * with its FlightState to TrickAwards::Step and logs what that step awarded. The state carries
 * over between calls, so Fly comes before Ground to make a landing, and further flights can follow
 * on the same Rider. Later tests call the point, grab, text and checkpoint functions directly, and
 * the last one follows awards through BonusPort to a queue or the console.
 */
#include "boarder/trickawards.h"

#include "boarder/bonusport.h"
#include "core/scriptfixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

using TrickAwards::Award;
using TrickAwards::Awards;
using TrickAwards::FlightState;
using TrickAwards::FlightStep;

constexpr float PI = 3.14159265358979f;

// A rider travelling east (+x) at 10 m/s; the flip axis is then +z.
struct Flight {
	int Ms = 0;             // time in the air
	float SpinDegrees = 0;  // about the body's up axis, spread evenly over the flight
	float FlipDegrees = 0;  // about +z, forwards when positive
};

// What a ride gave, in order, and when (milliseconds after the landing; 0 for
// awards given at a take-off).
struct Given {
	Award What;
	int AfterLanding;
};

class Rider {
public:
	explicit Rider(int stepMs = 5) : StepMs(stepMs) {}

	// Flies the flight, then stays on the snow for groundMs (crashing at crashAtMs
	// after the landing when that is not negative).
	void Fly(const Flight& f)
	{
		// Whole steps only: 1300 ms at 16 ms is 81 steps, 1296 ms. The spin rate is taken over the
		// time really flown, so the full angle is still reached.
		const int steps = f.Ms / StepMs;
		const float spinRate = f.SpinDegrees * PI / 180 / (steps * StepMs / 1000.0f);
		const float flipTotal = f.FlipDegrees * PI / 180;
		for (int i = 1; i <= steps; i++) {
			FlightStep s = Base(true);
			const float theta = flipTotal * i / steps;
			// The flip shows in the tilt of AxisY, complete on the last step, and in the sign of
			// the angular momentum; the angular velocity holds just the spin.
			s.AxisY = vec3(-std::sin(theta), std::cos(theta), 0);
			s.AngularMomentum = vec3(0, 0, f.FlipDegrees >= 0 ? 1.0f : -1.0f);
			s.AngularVelocity = s.AxisY * spinRate;
			Run(s, 0);
		}
	}

	void Ground(int ms, int crashAtMs = -1)
	{
		// Time starts at StepMs because the first step on the snow ends that long after the
		// landing. From crashAtMs on the rider stays crashed; 0 means from the first step.
		for (int t = StepMs; t <= ms; t += StepMs) {
			FlightStep s = Base(false);
			s.Crashed = crashAtMs >= 0 && t >= crashAtMs;
			Run(s, t);
		}
	}

	FlightStep Base(bool airborne) const
	{
		FlightStep s;
		s.Airborne = airborne;
		s.DeltaTicks = StepMs;
		s.DeltaT = StepMs / 1000.0f;
		s.Velocity = vec3(10, airborne ? 2.0f : 0.0f, 0);
		// The body points along the velocity, so a plain take-off starts with no turn.
		s.AxisX = XAxis;
		s.AxisY = YAxis;
		return s;
	}

	void Run(const FlightStep& s, int afterLanding)
	{
		Awards out;
		// With no label function the built-in English texts are used, which the table below
		// expects.
		TrickAwards::Step(State, s, nullptr, &out);
		for (int i = 0; i < out.Count; i++) Log.push_back({out.Items[i], afterLanding});
	}

	std::vector<std::string> Texts() const
	{
		std::vector<std::string> texts;
		for (const Given& g : Log) texts.push_back(g.What.Text);
		return texts;
	}

	int StepMs;
	FlightState State;
	std::vector<Given> Log;
};

struct AwardCase {
	const char* What;
	Flight Air;
	// Texts, Points and Sounds run in parallel, one entry per award, in the order air, spin, flip.
	std::vector<std::string> Texts;
	std::vector<int> Points;
	std::vector<std::string> Sounds;
};

// The air bonus doubles with each full half second: 1300 ms hold two, so 50 * 2 = 100, and 3100 ms
// hold six, so 50 * 32 = 1600. Flights of 450 ms miss the first half second and so show spin and
// flip alone. A half turn is worth 50 in a 180, 100 in a 360 or 540, and 200 in a 720 or 1080.
const AwardCase AWARD_CASES[] = {
	{"a hop", {450}, {}, {}, {}},
	{"half a second", {500}, {"air +50"}, {50}, {"ding1.wav"}},
	{"1.3 s", {1300}, {"nice air +100"}, {100}, {"ding2.wav"}},
	{"1.5 s", {1500}, {"big air +200"}, {200}, {"ding3.wav"}},
	{"2.2 s", {2200}, {"tremendous air +400"}, {400}, {"ding4.wav"}},
	{"3.1 s", {3100}, {"tremendous air +1600"}, {1600}, {"ding4.wav"}},
	{"130 degrees", {450, 130}, {}, {}, {}},
	{"180 degrees", {450, 180}, {"180 degrees +50"}, {50}, {"deedoodeedoo.wav"}},
	{"360 degrees", {450, 360}, {"360 degrees +200"}, {200}, {"deedoodeedoo.wav"}},
	{"360 degrees the other way", {450, -360}, {"360 degrees +200"}, {200}, {"deedoodeedoo.wav"}},
	{"540 degrees", {450, 540}, {"540 degrees +300"}, {300}, {"deedoodeedoo.wav"}},
	{"720 degrees", {450, 720}, {"720 degrees +800"}, {800}, {"deedoodeedoo.wav"}},
	{"1080 degrees", {450, 1080}, {"1080 degrees +1200"}, {1200}, {"deedoodeedoo.wav"}},
	{"a front flip", {450, 0, 360}, {"flip x1 +200"}, {200}, {"doodooding.wav"}},
	{"a back flip", {450, 0, -360}, {"flip x1 +200"}, {200}, {"doodooding.wav"}},
	{"two flips", {450, 0, 720}, {"flip x2 +800"}, {800}, {"doodooding.wav"}},
	{"a flip past upside down counts", {450, 0, 200}, {"flip x1 +200"}, {200}, {"doodooding.wav"}},
	{"a quarter flip does not", {450, 0, 90}, {}, {}, {}},
	{"air, spin and flip in one", {1300, 360, 360}, {"nice air +100", "360 degrees +200", "flip x1 +200"},
		{100, 200, 200}, {"ding2.wav", "deedoodeedoo.wav", "doodooding.wav"}},
};

TEST(TrickAwardsTest, FlightsGiveTheirBonuses400MsAfterTheLanding)
{
	for (const AwardCase& c : AWARD_CASES) {
		Rider rider;
		rider.Fly(c.Air);
		rider.Ground(1000);
		EXPECT_EQ(rider.Texts(), c.Texts) << c.What;
		// A wrong number of awards is reported above without ending the test, so the loop stops at
		// the shorter list.
		for (size_t i = 0; i < rider.Log.size() && i < c.Points.size(); i++) {
			EXPECT_EQ(rider.Log[i].What.Points, c.Points[i]) << c.What;
			EXPECT_EQ(rider.Log[i].What.Sound, c.Sounds[i]) << c.What;
			EXPECT_EQ(rider.Log[i].AfterLanding, 400) << c.What;
		}
		// Paying out must clear the counts, or the next landing would pay them again.
		EXPECT_EQ(rider.State.AirHalfSeconds + rider.State.HalfTurns + rider.State.Flips, 0) << c.What;
	}
}

// 400 ms of snow whatever the step: the award comes at the first step by which
// 399 ms or more have passed.
TEST(TrickAwardsTest, TheLandingDelayIsTimeNotSteps)
{
	for (int stepMs : {1, 3, 5, 16, 33, 100}) {
		Rider rider(stepMs);
		rider.Fly({1300});
		rider.Ground(1000);
		ASSERT_EQ(rider.Log.size(), 1u) << stepMs;
		// The two bounds pin the award to one step: at 33 ms, 12 steps make 396, too early, so it
		// comes with the 13th at 429.
		const int at = rider.Log[0].AfterLanding;
		EXPECT_GE(at, 399) << stepMs;
		EXPECT_LT(at - stepMs, 399) << stepMs;
	}
}

TEST(TrickAwardsTest, ACrashBeforeTheAwardForfeitsTheFlight)
{
	// 395 is the last 5 ms step before the award at 400. The crash at 405 further down comes after
	// the payout and takes nothing back.
	for (int crashAt : {5, 200, 395}) {
		Rider rider;
		rider.Fly({2200, 360, 360});
		rider.Ground(1000, crashAt);
		EXPECT_TRUE(rider.Log.empty()) << crashAt;
		EXPECT_EQ(rider.State.LandingDelay, 0);
	}
	Rider late;
	late.Fly({2200, 360});
	late.Ground(1000, 405);
	EXPECT_EQ(late.Log.size(), 2u);

	// Crashed in the air: the air time stops counting and the landing forfeits all.
	Rider tumbling;
	FlightStep s = tumbling.Base(true);
	// 100 steps of 5 ms make 500 ms, enough for an air bonus; the 300 crashed steps must add
	// nothing to it.
	for (int i = 0; i < 100; i++) tumbling.Run(s, 0);
	s.Crashed = true;
	for (int i = 0; i < 300; i++) tumbling.Run(s, 0);
	EXPECT_EQ(tumbling.State.AirTicks, 500);
	tumbling.Ground(1000, 0);
	EXPECT_TRUE(tumbling.Log.empty());
}

// Taking off again before the award gives the last flight's bonuses at once; the new
// flight counts from its own take-off as any flight does.
TEST(TrickAwardsTest, ATakeOffWithinTheDelayGivesTheLastFlightsBonusesFirst)
{
	Rider rider;
	rider.Fly({1300, 360});
	rider.Ground(100);
	FlightStep turned = rider.Base(true);
	turned.AxisX = vec3(0, 0, -1); // the body turned a quarter from the way of travel
	rider.Run(turned, 0);
	EXPECT_EQ(rider.Texts(), (std::vector<std::string>{"nice air +100", "360 degrees +200"}));
	EXPECT_EQ(rider.State.AirTicks, 5);

	Rider fresh;
	fresh.Run(turned, 0);
	// Matching a state that has never flown shows that none of the earlier 360 degrees is left in
	// the angle.
	EXPECT_FLOAT_EQ(rider.State.SpinAngle, fresh.State.SpinAngle);
	EXPECT_NEAR(std::fabs(fresh.State.SpinAngle), PI / 2, 1e-5f);
	// 5 + 1000 ms hold two half seconds, and the quarter turn from the take-off stays below the
	// 135 degrees a first half turn needs, so the air bonus comes last.
	rider.Fly({1000});
	rider.Ground(500);
	EXPECT_EQ(rider.Texts().back(), "nice air +100");
}

TEST(TrickAwardsTest, PointsStayWithinRangeForAnyFlight)
{
	EXPECT_EQ(TrickAwards::AirPoints(0), 0);
	EXPECT_EQ(TrickAwards::AirPoints(21), 50 << 20);
	EXPECT_EQ(TrickAwards::AirPoints(INT_MAX), 50 << 20);
	EXPECT_EQ(TrickAwards::AirPoints(-5), 0);
	for (int n = 1; n < 21; n++) EXPECT_EQ(TrickAwards::AirPoints(n + 1), 2 * TrickAwards::AirPoints(n)) << n;
	EXPECT_EQ(TrickAwards::SpinPoints(INT_MAX), TrickAwards::SpinPoints(TrickAwards::MAX_COUNT));
	EXPECT_EQ(TrickAwards::FlipPoints(INT_MAX), 1000 * 200 * 4);

	// A flight that never ends: the clock and the bonus saturate.
	Rider rider;
	// Three below the largest int, so adding a 5 ms step without a check would overflow; the
	// second step shows that the clock stays at its limit.
	rider.State.AirTicks = INT_MAX - 3;
	FlightStep s = rider.Base(true);
	s.AngularVelocity = YAxis * 1e30f; // and spins without bound
	rider.Run(s, 0);
	rider.Run(s, 0);
	EXPECT_EQ(rider.State.AirTicks, INT_MAX);
	EXPECT_EQ(rider.State.HalfTurns, TrickAwards::MAX_COUNT);
	// 400 ms is just long enough to reach the payout. The 180000 degrees in the text are MAX_COUNT
	// = 1000 half turns.
	rider.Ground(400);
	ASSERT_EQ(rider.Log.size(), 2u);
	EXPECT_EQ(rider.Log[0].What.Points, 50 << 20);
	EXPECT_EQ(rider.Log[1].What.Text, "180000 degrees +200000");

	// Converting NaN or infinity to int is undefined in C++, so both need an answer of their own.
	EXPECT_EQ(TrickAwards::HalfTurnsOf(std::nanf(""), 0), 0);
	EXPECT_EQ(TrickAwards::HalfTurnsOf(INFINITY, 0), TrickAwards::MAX_COUNT);
}

// A spin counts its half turns less 45 degrees, rounded to the nearest; the board's
// yaw adds to the body's turn.
TEST(TrickAwardsTest, HalfTurnsRoundToTheNearestWithTheBoardsYaw)
{
	struct Case {
		double Degrees;
		float BoardYaw;
		int HalfTurns;
	};
	// The counts follow from turn plus yaw, without its sign, plus 45 degrees, divided by 180 and
	// rounded down: 100 + 45 + 45 = 190 gives 1, 80 + 45 + 45 = 170 gives 0, and a yaw of -360
	// cancels a turn of 360.
	const Case cases[] = {
		{130, 0, 0}, {134.9, 0, 0}, {135.1, 0, 1}, {315, 0, 2}, {494, 0, 2}, {496, 0, 3},
		{100, PI / 4, 1}, {80, PI / 4, 0}, {-360, 0, 2}, {360, -2 * PI, 0},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(TrickAwards::HalfTurnsOf(float(c.Degrees * PI / 180), c.BoardYaw), c.HalfTurns) << c.Degrees;
	}
}

// A label function that puts the id before the fallback, so a text shows which label was asked
// for.
std::string Shouted(const char* id, const char* fallback)
{
	return std::string(id) + ":" + fallback;
}

TEST(TrickAwardsTest, EachGrabScoresOncePerSecond)
{
	struct Case {
		TrickAwards::Grab Grab;
		const char* Text;
	};
	const Case cases[] = {
		{TrickAwards::HEEL_SIDE_GRAB, "heel side grab +100"},
		{TrickAwards::TOE_SIDE_GRAB, "toe side grab +100"},
		{TrickAwards::TAIL_GRAB, "tail grab +100"},
	};
	for (const Case& c : cases) {
		FlightState s;
		Award a;
		// The limit of 0.1 is inclusive. A refused try must not start the cooldown, or the valid
		// grab after it would fail.
		EXPECT_FALSE(TrickAwards::TryGrab(s, c.Grab, 0.1001f, nullptr, &a)) << c.Text;
		EXPECT_FALSE(TrickAwards::TryGrab(s, c.Grab, std::nanf(""), nullptr, &a)) << c.Text;
		ASSERT_TRUE(TrickAwards::TryGrab(s, c.Grab, 0.1f, nullptr, &a)) << c.Text;
		EXPECT_EQ(a.Text, c.Text);
		EXPECT_EQ(a.Points, 100);
		EXPECT_STREQ(a.Sound, "ching0.wav");
		EXPECT_FALSE(TrickAwards::TryGrab(s, c.Grab, 0, nullptr, &a)) << c.Text;
		// The other grabs have their own cooldowns.
		for (const Case& other : cases) {
			if (other.Grab != c.Grab) {
				EXPECT_EQ(s.GrabCooldown[other.Grab], 0);
			}
		}
		// After 999 ms the grab is still closed; 5 ms more must stop the cooldown at 0 rather than
		// run below it.
		TrickAwards::CountDownGrabs(s, 999);
		EXPECT_FALSE(TrickAwards::TryGrab(s, c.Grab, 0, nullptr, &a)) << c.Text;
		TrickAwards::CountDownGrabs(s, 5);
		EXPECT_EQ(s.GrabCooldown[c.Grab], 0);
		EXPECT_TRUE(TrickAwards::TryGrab(s, c.Grab, 0, &Shouted, &a)) << c.Text;
		EXPECT_EQ(a.Text.substr(a.Text.find(':') + 1), c.Text);
	}
}

TEST(TrickAwardsTest, TextsComeFromTheLocalisedLabels)
{
	FlightState s;
	// Nine half seconds are worth 50 * 256 = 12800. A spin text puts its number before the label,
	// a flip text its count after it.
	s.AirHalfSeconds = 9;
	s.HalfTurns = 2;
	s.Flips = 2;
	Awards out;
	TrickAwards::AwardFlight(s, &Shouted, &out);
	ASSERT_EQ(out.Count, 3);
	EXPECT_EQ(out.Items[0].Text, "tremendous_air_bonus:tremendous air +12800");
	EXPECT_EQ(out.Items[1].Text, "360 degrees_bonus:degrees +200");
	EXPECT_EQ(out.Items[2].Text, "flip_bonus:flip x2 +800");
}

TEST(TrickAwardsTest, CheckpointRecordRoundTrips)
{
	FlightState s;
	s.AirTicks = 1234;
	s.AirHalfSeconds = 2;
	s.LandingDelay = 395;
	s.GrabCooldown[TrickAwards::HEEL_SIDE_GRAB] = 1000;
	s.GrabCooldown[TrickAwards::TAIL_GRAB] = 17;
	s.TakeoffDirection = vec3(0.6f, 0, -0.8f);
	s.SpinAngle = -7.25f;
	s.HalfTurns = 4;
	s.Flips = 3;
	s.FlipPhase = -5;
	uint8_t bytes[TrickAwards::CHECKPOINT_BYTES + 1];
	// A marker just past the record shows whether Encode writes beyond CHECKPOINT_BYTES.
	bytes[TrickAwards::CHECKPOINT_BYTES] = 0xA5;
	s.Encode(bytes);
	EXPECT_EQ(bytes[TrickAwards::CHECKPOINT_BYTES], 0xA5);
	const FlightState back = FlightState::Decode(bytes);
	EXPECT_EQ(back.AirTicks, 1234);
	EXPECT_EQ(back.AirHalfSeconds, 2);
	EXPECT_EQ(back.LandingDelay, 395);
	EXPECT_EQ(back.GrabCooldown[TrickAwards::HEEL_SIDE_GRAB], 1000);
	EXPECT_EQ(back.GrabCooldown[TrickAwards::TOE_SIDE_GRAB], 0);
	EXPECT_EQ(back.GrabCooldown[TrickAwards::TAIL_GRAB], 17);
	EXPECT_EQ(back.TakeoffDirection.x, 0.6f);
	EXPECT_EQ(back.TakeoffDirection.z, -0.8f);
	EXPECT_EQ(back.SpinAngle, -7.25f);
	EXPECT_EQ(back.HalfTurns, 4);
	EXPECT_EQ(back.Flips, 3);
	EXPECT_EQ(back.FlipPhase, -5);
	// Counts beyond the record's 16 bits are held at its largest.
	s.AirTicks = 70000;
	// Cut to 16 bits, 70000 would come back as 4464.
	s.Encode(bytes);
	EXPECT_EQ(FlightState::Decode(bytes).AirTicks, 65535);
}

struct Queued {
	std::string Text;
	int Points;
	std::string Sound;
	float Volume;
	bool Loop;
};
// At namespace scope because the callback below captures nothing and so cannot reach a local
// vector.
std::vector<Queued> Queue;

using BonusPortTest = ScriptTest;

TEST_F(BonusPortTest, AwardsBecomeBonusMessagesOrConsoleLines)
{
	Award award{"nice air +100", 100, "ding2.wav"};
	// Installed calls outlast a single Give, so the test starts and ends with Uninstall. Without
	// them an award becomes a console line and a label its fallback.
	BonusPort::Uninstall();
	BonusPort::Give(award);
	EXPECT_EQ(RecentLines(1), "bonus: nice air +100");
	EXPECT_EQ(BonusPort::Localise("air_bonus", "air"), "air");

	Queue.clear();
	BonusPort::Calls calls;
	calls.AddBonusMessage = [](const char* text, int points, const char* sound, const Sound::Controls& controls) {
		Queue.push_back({text, points, sound, controls.Volume, controls.Loop});
	};
	calls.Localise = &Shouted;
	BonusPort::Install(calls);
	Awards awards;
	awards.Items[0] = award;
	awards.Items[1] = {"flip x1 +200", 200, "doodooding.wav"};
	awards.Count = 2;
	BonusPort::Give(awards);
	ASSERT_EQ(Queue.size(), 2u);
	EXPECT_EQ(Queue[1].Text, "flip x1 +200");
	EXPECT_EQ(Queue[1].Points, 200);
	EXPECT_EQ(Queue[1].Sound, "doodooding.wav");
	EXPECT_EQ(Queue[0].Volume, 1);
	EXPECT_FALSE(Queue[0].Loop);
	EXPECT_EQ(BonusPort::Localise("air_bonus", "air"), "air_bonus:air");
	BonusPort::Uninstall();
}

} // namespace
