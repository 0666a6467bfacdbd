// Chair lifts without a window: the loaders' errors, the measuring of the cable, the
// ride along it, boarding per local player, and the chairs on both cables.
#include "objects/lift.h"
#include "objects/liftline.h"

#include "core/console.h"
#include "core/updatestate.h"
#include "math/vec3_expect.h"
#include "objects/objectfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace {

using LiftRecords::Kind;

struct Part {
	Kind kind;
	int id;
	vec3 at;
	float heading = 0;
	std::string name = "";
};

Part Base(int id, const vec3& at, const std::string& name = "Chair", float heading = 0)
{
	return {Kind::Base, id, at, heading, name};
}
Part Tower(int id, const vec3& at, float heading = 0)
{
	return {Kind::Support, id, at, heading};
}
Part Top(int id, const vec3& at, float heading = 0)
{
	return {Kind::Top, id, at, heading};
}

// The object section of these parts, written field by field so that any LiftID, even
// one the record's writer refuses, reaches the loaders.
BinaryWriter Objects(const std::vector<Part>& parts)
{
	BinaryWriter w;
	Model::SectionWriter objects(w);
	for (const Part& p : parts) {
		LiftRecords::LiftRecord r;
		r.Type = p.kind;
		Model::WriteObjectType(objects.Record(), r.TypeId());
		LocationRecord::FromWorld(p.at, 0, 0).Write(w);
		w.I32(p.id);
		if (p.kind == Kind::Base) Model::WriteTextLine(w, p.name, LiftRecords::NAME_LINE_MAX, "lift name");
		OrientationRecord heading;
		heading.HeadingDegrees = p.heading;
		heading.Write(w);
	}
	objects.Finish();
	return w;
}

// A user that only keeps what it is given.
class TestUser : public MDynamic {
public:
	void RunDynamics(const UpdateState&) override {}
	void Reset(const vec3& location, const vec3& facing, const vec3& velocity) override
	{
		ResetAt = location;
		ResetFacing = facing;
		ResetVelocity = velocity;
		Resets++;
	}
	vec3 ResetAt, ResetFacing, ResetVelocity;
	int Resets = 0;
};

// What the floors above see of boarding: each player's user and mode, and the calls.
struct Play {
	static inline MDynamic* Users[MultiPlayer::MAX_LOCAL_PLAYERS] = {};
	static inline bool Playing[MultiPlayer::MAX_LOCAL_PLAYERS] = {};
	static inline std::vector<std::string> Calls;

	static Lift::Hooks Hooks()
	{
		Lift::Hooks h;
		h.GetUser = [](int p) { return Users[p]; };
		h.IsPlaying = [](int p) { return Playing[p]; };
		h.Board = [](int p, int lift, int ticks) {
			Calls.push_back("board " + std::to_string(p) + " lift " + std::to_string(lift) + " at " + std::to_string(ticks));
			Playing[p] = false;
		};
		h.Arrive = [](int p, int ticks) {
			Calls.push_back("arrive " + std::to_string(p) + " at " + std::to_string(ticks));
			Playing[p] = true;
		};
		return h;
	}
	static void Reset()
	{
		for (auto& u : Users) u = nullptr;
		for (bool& p : Playing) p = false;
		Calls.clear();
	}
};

class LiftTest : public ModelFixture {
protected:
	void SetUp() override
	{
		ModelFixture::SetUp();
		Console::Open();
		InitLift::Init();
		InitLift::SetChairLoader([](const char*) -> GModel* { return new StandInChair(); });
		Play::Reset();
		Lift::SetHooks(Play::Hooks());
		MultiPlayer::SetNumberOfLocalPlayers(1);
		MultiPlayer::SetCurrentPlayerIndex(0);
	}
	void TearDown() override
	{
		InitLift::Clear();
		ModelFixture::TearDown();
		InitLift::SetChairLoader(nullptr);
		Lift::SetHooks({});
		Console::Close();
		MultiPlayer::SetNumberOfLocalPlayers(1);
	}

	// The lift objects' part of a mountain load: table emptied, records read, measured.
	void Load(const std::vector<Part>& parts)
	{
		InitLift::InitLoad();
		BinaryReader reader = Reader(Objects(parts));
		Model::LoadObjects(reader);
		InitLift::PostLoad();
	}

	static UpdateState Step(int ticks, float pitch = 0, float tilt = 0, float dt = 0.1f)
	{
		UpdateState s;
		s.Ticks = ticks;
		s.DeltaT = dt;
		s.DeltaTicks = static_cast<int>(std::lround(dt * 1000));
		s.Inputs.Pitch = pitch;
		s.Inputs.Tilt = tilt;
		return s;
	}

	template <class T>
	static std::vector<T*> Dynamic(int player = 0)
	{
		std::vector<T*> found;
		for (MObject* o = Model::GetDynamicObjects(player); o; o = o->Next) {
			if (auto* t = dynamic_cast<T*>(o)) found.push_back(t);
		}
		return found;
	}

	// Runs each base's boarding once.
	static void UpdateBases(int ticks = 500)
	{
		for (LiftBase* base : Dynamic<LiftBase>()) base->Update(Step(ticks));
	}

	struct StandInChair : GModel {
		StandInChair() { Radius = 3; }
	};

	// The spine of every test below: base (0, 0, 0), a tower (0, 30, 40), top (0, 60, 80).
	const std::vector<Part> Straight = {Base(4, vec3(0, 0, 0), "Summit Express"), Tower(4, vec3(0, 30, 40)),
		Top(4, vec3(0, 60, 80))};
};

TEST_F(LiftTest, LiftIdsOutsideTheTableAndSecondBasesOrTopsFailTheLoadAndPlaceNothing)
{
	const struct {
		const char* what;
		std::vector<Part> parts;
		const char* message;
	} cases[] = {
		{"base 0", {Base(0, vec3())}, "Error loading lift base: LiftID must be between 1 and 20"},
		{"base 21", {Base(21, vec3())}, "Error loading lift base: LiftID must be between 1 and 20"},
		{"support 0", {Tower(0, vec3())}, "Error loading lift support: LiftID must be between 1 and 20"},
		{"top 21", {Top(21, vec3())}, "Error loading lift top: LiftID must be between 1 and 20"},
		{"top -1", {Top(-1, vec3())}, "Error loading lift top: LiftID must be between 1 and 20"},
		{"second base", {Base(3, vec3()), Top(3, vec3(0, 0, 90)), Base(3, vec3(5, 0, 0))},
			"Error loading lift base: Redefinition of lift # 3"},
		{"second top", {Top(3, vec3()), Base(3, vec3(0, 0, 90)), Top(3, vec3(5, 0, 0))},
			"Error loading lift top: Redefinition of lift # 3"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		InitLift::InitLoad();
		BinaryReader reader = Reader(Objects(c.parts));
		EXPECT_EQ(ErrorOf([&] { Model::LoadObjects(reader); }), c.message);
		// The good records before the bad one are placed; the bad one is not.
		EXPECT_EQ(Dynamic<LiftBase>().size() + Store.Objects.size(), c.parts.size() - 1);
		if (c.parts.size() > 1) {
			EXPECT_EQ(Lift::Get(2)->Base, Dynamic<LiftBase>().at(0));
		}
		Model::Clear();
		for (int i = 0; i < Lift::MAX_LIFTS; i++) {
			EXPECT_EQ(Lift::Get(i)->Base, nullptr);
			EXPECT_EQ(Lift::Get(i)->Top, nullptr);
			EXPECT_TRUE(Lift::Get(i)->Supports.empty()) << "the objects leave the table as they go";
		}
	}
	EXPECT_EQ(Lift::Get(-1), nullptr);
	EXPECT_EQ(Lift::Get(20), nullptr);
}

TEST_F(LiftTest, EveryIdFromOneToTwentyLoadsIntoItsOwnEntryWithItsNameAndKinds)
{
	std::vector<Part> parts;
	for (int id = 20; id >= 1; id--) {
		const vec3 at(id * 100.0f, 0, 0);
		parts.push_back(Top(id, at + vec3(0, 50, -300), 90));
		parts.push_back(Base(id, at, "Lift " + std::to_string(id), 90));
	}
	Load(parts);
	for (int i = 0; i < Lift::MAX_LIFTS; i++) {
		const Lift::Entry& lift = *Lift::Get(i);
		ASSERT_NE(lift.Base, nullptr);
		EXPECT_EQ(lift.Base->Name, "Lift " + std::to_string(i + 1));
		EXPECT_EQ(lift.Base->LiftIndex, i);
		EXPECT_TRUE(Near(lift.Base->GetLocation(), vec3((i + 1) * 100.0f, 0, 0)));
		EXPECT_TRUE(Near(lift.Top->Orientation.X, vec3(0, 0, -1)));
		EXPECT_FLOAT_EQ(lift.CableLength, std::hypot(50.0f, 300.0f)) << "no towers: straight from base to top";
	}
	// Bases are dynamic (they board riders), tops and towers static; one line each.
	EXPECT_EQ(Dynamic<LiftBase>().size(), 20u);
	EXPECT_EQ(Dynamic<LiftLine>().size(), 20u);
	EXPECT_EQ(Store.Objects.size(), 20u);
}

TEST_F(LiftTest, TheCableThroughATowerMeasuresFiftyAndAHundredAndRidesThroughTheCablePoints)
{
	Load(Straight);
	const Lift::Entry& lift = *Lift::Get(3);
	ASSERT_EQ(lift.Supports.size(), 1u);
	EXPECT_FLOAT_EQ(lift.Supports[0].CableDistance, 50);
	EXPECT_FLOAT_EQ(lift.CableLength, 100);
	ASSERT_TRUE(lift.Rideable());

	// Half-way between the tower's and the top's cable points, 7 up and 7 along Z.
	LiftRider rider(0);
	rider.Begin(3);
	rider.CableDistance = 75;
	rider.Place();
	EXPECT_TRUE(Near(rider.GetLocation(), vec3(0, 52, 67), 1e-4f));
	// Looking up the cable with the world's up above.
	EXPECT_TRUE(Near(rider.Orientation.X, vec3(0, 0.6f, 0.8f)));
	EXPECT_GT(rider.Orientation.Y.y, 0.7f);
	const struct {
		float distance;
		vec3 at;
	} points[] = {{0, vec3(0, 7, 7)}, {25, vec3(0, 22, 27)}, {50, vec3(0, 37, 47)}, {100, vec3(0, 67, 87)}};
	for (const auto& p : points) {
		EXPECT_TRUE(Near(Lift::CableAt(lift, p.distance, Lift::RISING_CABLE).Location, p.at, 1e-4f)) << p.distance;
	}
}

TEST_F(LiftTest, TowersInAnyFileOrderAreRiddenFromBaseToTop)
{
	// Three towers on the line, one beside it: spans are measured between origins.
	const vec3 towers[] = {vec3(0, 60, 80), vec3(0, 30, 40), vec3(10, 90, 120), vec3(0, 120, 160)};
	const vec3 top(0, 150, 200);
	std::vector<int> order = {0, 1, 2, 3};
	std::vector<vec3> byLine(std::begin(towers), std::end(towers));
	std::sort(byLine.begin(), byLine.end(), [](const vec3& a, const vec3& b) { return a.z < b.z; });
	// The oracle: the polyline through the towers in their order along the line.
	std::vector<float> expected;
	float sum = 0;
	vec3 previous;
	for (const vec3& t : byLine) {
		sum += (t - previous).magnitude();
		expected.push_back(sum);
		previous = t;
	}
	const float length = sum + (top - previous).magnitude();
	do {
		std::vector<Part> parts = {Top(1, top)};
		for (int i : order) parts.push_back(Tower(1, towers[i]));
		parts.push_back(Base(1, vec3()));
		Load(parts);
		const Lift::Entry& lift = *Lift::Get(0);
		ASSERT_EQ(lift.Supports.size(), 4u);
		for (size_t i = 0; i < 4; i++) {
			EXPECT_TRUE(Near(lift.Supports[i].Support->GetLocation(), byLine[i]));
			EXPECT_NEAR(lift.Supports[i].CableDistance, expected[i], 1e-3f);
		}
		EXPECT_NEAR(lift.CableLength, length, 1e-3f);
		// Sampling the ride: it never goes back down the line and passes each tower's
		// cable point at that tower's distance.
		float lastZ = -1;
		for (float d = 0; d <= length; d += 1) {
			const vec3 at = Lift::CableAt(lift, d, Lift::RISING_CABLE).Location;
			EXPECT_GE(at.z, lastZ);
			lastZ = at.z;
		}
		for (size_t i = 0; i < 4; i++) {
			EXPECT_TRUE(Near(Lift::CableAt(lift, expected[i], Lift::RISING_CABLE).Location,
				byLine[i] + Lift::RISING_CABLE, 1e-3f));
		}
		Model::Clear();
	} while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(LiftTest, ALiftWithoutATopOrWithoutLengthCannotBeRiddenAndSaysSo)
{
	const struct {
		const char* what;
		std::vector<Part> parts;
		const char* line;
	} cases[] = {
		{"no top", {Base(2, vec3(), "Stub"), Tower(2, vec3(0, 0, 50))}, "Lift #2 'Stub' has no top: it cannot be ridden"},
		{"no base", {Top(2, vec3(0, 0, 50))}, "Lift #2 '' has no base: it cannot be ridden"},
		{"top at the base", {Base(2, vec3(), "Stub"), Top(2, vec3())},
			"Lift #2 'Stub' has its top at its base: it cannot be ridden"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		Load(c.parts);
		const Lift::Entry& lift = *Lift::Get(1);
		EXPECT_FALSE(lift.Rideable());
		EXPECT_EQ(lift.CableLength, 0);
		EXPECT_STREQ(Console::GetLine(1), c.line);
		EXPECT_TRUE(Dynamic<LiftLine>().empty());

		// A user playing at the base of such a lift stays where it is, tick after tick.
		TestUser user;
		user.SetLocation(vec3(3, 0, 0));
		Play::Users[0] = &user;
		Play::Playing[0] = true;
		for (int tick = 0; tick < 5; tick++) UpdateBases();
		EXPECT_TRUE(Play::Calls.empty());
		EXPECT_EQ(user.Resets, 0);
		EXPECT_TRUE(Near(user.GetLocation(), vec3(3, 0, 0)));
		Play::Reset();
		Model::Clear();
	}
}

TEST_F(LiftTest, AUserPlayingWithinReachBoardsAndStandsAtTheTop)
{
	Load({Base(7, vec3(0, 0, 0), "B", 30), Tower(7, vec3(0, 30, 40)), Top(7, vec3(0, 60, 80), 45)});
	const Lift::Entry& lift = *Lift::Get(6);
	const struct {
		const char* what;
		vec3 at;
		bool playing;
		bool boards;
	} cases[] = {
		{"14.9 away", vec3(14.9f, 0, 0), true, true},
		{"14.9 away, diagonally", vec3(0, 14.9f * 0.6f, -14.9f * 0.8f), true, true},
		{"15 away", vec3(0, 0, 15), true, false},
		{"at the base, not playing", vec3(0, 0, 0), false, false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		Play::Reset();
		UpdateBases(); // the last case's user gone: out of reach
		TestUser user;
		user.SetLocation(c.at);
		user.Velocity = vec3(5, 5, 5);
		user.AngularMomentum = vec3(1, 2, 3);
		Play::Users[0] = &user;
		Play::Playing[0] = c.playing;
		UpdateBases(1234);
		if (!c.boards) {
			EXPECT_TRUE(Play::Calls.empty());
			EXPECT_TRUE(Near(user.GetLocation(), c.at));
			continue;
		}
		EXPECT_EQ(Play::Calls, (std::vector<std::string>{"board 0 lift 6 at 1234"}));
		EXPECT_EQ(user.Resets, 1);
		EXPECT_TRUE(Near(user.ResetAt, lift.Top->GetLocation()));
		// Facing as the top does, leaving at walking pace along the base's heading.
		EXPECT_TRUE(Near(user.Orientation.X, lift.Top->Orientation.X));
		EXPECT_TRUE(Near(user.Orientation.Z, lift.Top->Orientation.Z));
		EXPECT_TRUE(Near(user.GetLocation(), lift.Top->GetLocation()));
		EXPECT_TRUE(Near(user.Velocity, lift.Base->Orientation.X * 3));
		EXPECT_TRUE(Near(user.AngularMomentum, ZeroVector));
	}
}

TEST_F(LiftTest, ARiderBoardsOnlyOnComingIntoReachWhilePlaying)
{
	// A short lift: its top stands within reach of its base.
	Load({Base(1, vec3(0, 0, 0)), Top(1, vec3(0, 0, 10))});
	TestUser user;
	Play::Users[0] = &user;
	const struct {
		const char* what;
		vec3 at;
		bool playing;
		int boardings; // so far
	} steps[] = {
		{"in reach while not playing", vec3(5, 0, 0), false, 0},
		{"still in reach, playing again", vec3(5, 0, 0), true, 0},
		{"out of reach", vec3(40, 0, 0), true, 0},
		{"back in reach", vec3(5, 0, 0), true, 1},
		// Put down at the top, within reach, and playing again after the ride.
		{"arrived, still in reach", vec3(0, 0, 10), true, 1},
		{"away", vec3(0, 0, 30), true, 1},
		{"again", vec3(0, 0, 10), true, 2},
	};
	for (const auto& s : steps) {
		SCOPED_TRACE(s.what);
		user.SetLocation(s.at);
		Play::Playing[0] = s.playing;
		UpdateBases();
		EXPECT_EQ(static_cast<int>(Play::Calls.size()), s.boardings);
	}
}

TEST_F(LiftTest, EachLocalPlayerBoardsWithItsOwnRider)
{
	Load(Straight);
	MultiPlayer::SetNumberOfLocalPlayers(3);
	TestUser users[4];
	const vec3 places[4] = {vec3(100, 0, 0), vec3(0, 0, -10), vec3(10, 0, 0), vec3(0, 0, 0)};
	for (int p = 0; p < 4; p++) {
		users[p].SetLocation(places[p]);
		Play::Users[p] = &users[p];
		Play::Playing[p] = true;
	}
	Play::Playing[2] = false;
	UpdateBases(90);
	// Player 0 is far, player 2 not playing, player 3 not a local player.
	EXPECT_EQ(Play::Calls, (std::vector<std::string>{"board 1 lift 3 at 90"}));
	EXPECT_EQ(users[0].Resets + users[2].Resets + users[3].Resets, 0);
	EXPECT_TRUE(Near(users[1].GetLocation(), vec3(0, 60, 80)));
}

TEST_F(LiftTest, PitchSetsTheSpeedAndTheTopEndsTheRideOnce)
{
	Load(Straight);
	const struct {
		float pitch;
		float perSecond;
	} speeds[] = {{-1, 0}, {-0.2f, 0}, {-0.1f, 5}, {0, 10}, {0.5f, 35}, {1, 60}, {3, 60}};
	for (const auto& s : speeds) {
		LiftRider rider(0);
		rider.Begin(3);
		for (int i = 0; i < 10; i++) rider.Update(Step(i, s.pitch, 0, 0.01f));
		EXPECT_NEAR(rider.CableDistance, s.perSecond * 0.1f, 1e-4f) << s.pitch;
	}

	LiftRider rider(0);
	rider.Begin(3);
	int ticks = 0;
	while (rider.Active && ticks < 100000) rider.Update(Step(ticks += 100, 1));
	// 100 units at 60 a second: the seventeenth step of 0.1 s passes the top.
	EXPECT_EQ(Play::Calls, (std::vector<std::string>{"arrive 0 at 1700"}));
	rider.Update(Step(ticks += 100, 1));
	EXPECT_EQ(Play::Calls.size(), 1u) << "an ended ride stays ended";

	LiftRider other(1);
	other.Begin(12); // no such lift on this mountain
	other.Update(Step(5));
	EXPECT_EQ(Play::Calls.back(), "arrive 1 at 5");
}

TEST_F(LiftTest, TiltTurnsTheViewAboutTheCableAndTheSpinWrapsAtHalfATurn)
{
	Load(Straight);
	LiftRider rider(0);
	rider.Begin(3);
	const vec3 f(0, 0.6f, 0.8f);
	// Full tilt right for 0.5 s turns the view half a radian to the right (+Z of the
	// rider's frame), whatever the pitch of the cable.
	for (int i = 0; i < 5; i++) rider.Update(Step(i, -1, 1, 0.1f));
	EXPECT_NEAR(rider.Spin, -0.5f, 1e-5f);
	EXPECT_NEAR(rider.Orientation.X.dot(f), std::cos(0.5f), 1e-5f);
	EXPECT_LT(rider.Orientation.X.x, 0) << "to the right of a view up the cable along +z is -x";
	// Orthonormal, with the world up on top.
	const matrix& m = rider.Orientation;
	EXPECT_NEAR(m.X.magnitude(), 1, 1e-5f);
	EXPECT_NEAR(m.Y.magnitude(), 1, 1e-5f);
	EXPECT_NEAR(m.X.dot(m.Y), 0, 1e-5f);
	EXPECT_TRUE(Near(m.Z, m.X.cross(m.Y)));
	EXPECT_NEAR(m.Z.y, 0, 1e-5f) << "no roll: the side axis stays level";

	const struct {
		float spin, tilt, after;
	} wraps[] = {
		{3.1415f, -0.01f, 3.1415f + 0.001f - 6.2831855f},
		{-3.1415f, 0.01f, -3.1415f - 0.001f + 6.2831855f},
		{1, -0.5f, 1.05f},
	};
	for (const auto& w : wraps) {
		rider.Spin = w.spin;
		rider.Update(Step(0, -1, w.tilt, 0.1f));
		EXPECT_NEAR(rider.Spin, w.after, 1e-5f) << w.spin;
		EXPECT_GE(rider.Spin, -Lift::PI);
		EXPECT_LE(rider.Spin, Lift::PI);
	}
}

TEST_F(LiftTest, ChairsHangOnBothCablesAndMakeRoomForThePlayersRidingThem)
{
	Load(Straight);
	LiftLine* line = Dynamic<LiftLine>().at(0);
	const Lift::Entry& lift = *Lift::Get(3);
	auto onCable = [&](const matrix& chair, const vec3& attachment) {
		// Some point of the cable within a centimetre of the grip.
		for (float d = 0; d <= lift.CableLength; d += 0.01f) {
			if ((Lift::CableAt(lift, d, attachment).Location - chair.Origin).magnitude() < 0.01f) return true;
		}
		return false;
	};

	std::vector<matrix> chairs;
	line->ChairFrames(&chairs);
	// 100 units at 24 apart: 5 going up (0, 24, ... 96), 4 coming down (12, 36, 60, 84).
	ASSERT_EQ(chairs.size(), 9u);
	for (size_t i = 0; i < chairs.size(); i++) {
		const bool up = i < 5;
		EXPECT_TRUE(onCable(chairs[i], up ? Lift::RISING_CABLE : Lift::RETURN_CABLE)) << i;
		EXPECT_TRUE(Near(chairs[i].Y, YAxis)) << "plumb";
		EXPECT_TRUE(Near(chairs[i].X, up ? ZAxis : -ZAxis)) << "facing the way it goes";
	}

	// A second later every chair has moved 2.5 along its cable.
	for (int i = 0; i < 10; i++) line->Update(Step(i));
	std::vector<matrix> later;
	line->ChairFrames(&later);
	ASSERT_EQ(later.size(), 9u);
	for (size_t i = 0; i < later.size(); i++) {
		const float moved = (later[i].Origin - chairs[i].Origin).magnitude();
		EXPECT_NEAR(moved, 2.5f, 1e-3f) << i;
		EXPECT_GT((later[i].Origin - chairs[i].Origin).dot(chairs[i].X), 0) << "forward";
	}

	// A player riding at 50: the rising chair at 50.5 gives way to the rider's own,
	// which hangs where the rider is.
	LiftRider* rider = Lift::GetRider(0);
	ASSERT_EQ(rider, nullptr) << "no ride screen made riders here";
	LiftRider mine(0);
	mine.Begin(3);
	mine.CableDistance = 50;
	mine.Place();
	std::vector<matrix> riding;
	line->ChairFrames(&riding);
	ASSERT_EQ(riding.size(), 9u); // the rider's own comes last
	EXPECT_TRUE(Near(riding.back().Origin, mine.GetLocation(), 1e-4f));
	for (size_t i = 0; i + 1 < riding.size(); i++) {
		EXPECT_GE((riding[i].Origin - mine.GetLocation()).magnitude(), Lift::CHAIR_CLEARANCE - 1e-3f) << i;
	}
	mine.Active = false;
	riding.clear();
	line->ChairFrames(&riding);
	EXPECT_EQ(riding.size(), 9u);
	EXPECT_FALSE(Near(riding.back().Origin, mine.GetLocation(), 1e-2f)) << "a rider off the chair leaves it empty";
}

TEST_F(LiftTest, ClearingForgetsTheTableTheChairModelAndTheRidersLeaveNoTrace)
{
	Load(Straight);
	EXPECT_NE(Lift::GetChairModel(), nullptr);
	{
		LiftRider rider(2);
		EXPECT_EQ(Lift::GetRider(2), &rider);
	}
	EXPECT_EQ(Lift::GetRider(2), nullptr);
	InitLift::Clear();
	EXPECT_EQ(Lift::GetChairModel(), nullptr);
	EXPECT_EQ(Lift::Get(3)->Base, nullptr);
	Model::Clear();
	// A second mountain with the same lift number loads: nothing of the first remains.
	Load(Straight);
	EXPECT_FLOAT_EQ(Lift::Get(3)->CableLength, 100);

	// A missing chair model leaves the lifts running, without chairs.
	InitLift::Clear();
	Model::Clear();
	InitLift::SetChairLoader(nullptr); // the real loader: there is no liftchair.vmm here
	Load(Straight);
	EXPECT_EQ(Lift::GetChairModel(), nullptr);
	EXPECT_TRUE(Lift::Get(3)->Rideable());
	EXPECT_NE(std::string(Console::GetLine(1)).find("No chairs on the lifts"), std::string::npos) << Console::GetLine(1);
}

} // namespace
