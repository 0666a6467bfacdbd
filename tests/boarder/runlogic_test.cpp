// The rider's run logic: its chunks recorded and played back, the region triggers of
// each step, crashes by hard hits, the camera button and the debug path.
#include "boarder/bonusport.h"
#include "boarder/flightstep.h"
#include "boarder/riderchunks.h"
#include "core/binaryreader.h"
#include "core/scriptfixture.h"
#include "math/path.h"
#include "render/particle.h"
#include "support/tempdir.h"
#include "terrain/polygonregion.h"
#include "terrain/polygonregion_section.h"
#include "tests/boarder/fakegame.h"
#include "tests/boarder/faketape.h"
#include "tests/boarder/ridertest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace RiderTest;
using namespace SyntheticTerrain;

namespace {

UpdateState Step(int ticks, int deltaTicks)
{
	UpdateState state;
	state.Ticks = ticks;
	state.DeltaTicks = deltaTicks;
	state.DeltaT = float(deltaTicks) * 0.001f;
	return state;
}

// Logic, dynamics and the logic after them, as the object update runs a rider (no
// object contacts here).
void Update(Snowboarder& rider, const UpdateState& state)
{
	rider.RunLogic(state);
	rider.RunDynamics(state);
	rider.RunLogicPostDynamics(state);
}

class RunLogic : public ::testing::Test {
protected:
	RunLogic() : Ground(0.35f, TableSurface(HARDPACK)), Rider(Ground)
	{
		FakeGame::Install();
		FakeTape::Install();
		Rider.Body.SetController(std::make_unique<UprightController>());
		Rider.Body.Reset(vec3(0, 0.9f, 0), Ground.Downhill(), Ground.Downhill() * 4);
	}
	~RunLogic() override
	{
		RecordingPort::Uninstall();
		Boarder::SetGameHooks({});
	}

	const Slope Ground;
	RiderTest::Rider Rider;
};

// What the recorded rider was when a frame's chunks were written.
struct Truth {
	int Ticks;
	vec3 Location;
	quaternion Orientation;
	float DOF[Boarder::DOF_COUNT];
	vec3 Velocity;
	bool BoardAboveSnow;
};

TEST_F(RunLogic, ChunksRecordedInPlayAreThePosesPlayedBack)
{
	// A frame every 30 ms while the rider slides down and across the slope.
	FakeTape::Recording = true;
	std::vector<Truth> truth;
	int now = 0;
	for (int tick = 0; tick < 300; tick++) {
		now += 10;
		if (tick % 3 == 0) FakeTape::BeginFrame(now);
		Update(Rider.Body, Step(now, 10));
		if (tick % 3 == 0) {
			const Snowboarder& r = Rider.Body;
			Truth t{now, r.GetLocation(), r.Orientation.GetOrientation(), {}, r.Velocity, r.BoardAboveSnow};
			std::copy(r.DOF, r.DOF + Boarder::DOF_COUNT, t.DOF);
			truth.push_back(t);
		}
		FakeTape::FrameOpen = false;
	}
	ASSERT_EQ(FakeTape::Frames.size(), truth.size());
	int sprayFrames = 0;
	for (const auto& [type, size] : FakeTape::Requests) {
		EXPECT_EQ(size, type == 1 ? 46 : 19) << type;
		EXPECT_TRUE(type == 1 || type == 4) << type;
		sprayFrames += type == 4;
	}
	EXPECT_GT(sprayFrames, 0) << "the ride threw up no snow";

	// Played into a rider of its own that is not simulated.
	FakeTape::Recording = false;
	FakeTape::Playing = true;
	RiderTest::Rider viewer(Ground);
	viewer.Body.SetActive(false);
	for (size_t i = 0; i < truth.size(); i++) {
		const Truth& t = truth[i];
		FakeTape::Cursor = t.Ticks;
		viewer.Body.RunLogic(Step(t.Ticks, 10));
		const Snowboarder& v = viewer.Body;
		ASSERT_EQ(v.GetLocation().x, t.Location.x) << i;
		ASSERT_EQ(v.GetLocation().y, t.Location.y) << i;
		ASSERT_EQ(v.GetLocation().z, t.Location.z) << i;
		const quaternion q = v.Orientation.GetOrientation();
		EXPECT_NEAR(std::fabs(q.w * t.Orientation.w + q.x * t.Orientation.x + q.y * t.Orientation.y +
					  q.z * t.Orientation.z), 1, 1e-5f) << i;
		for (int k = 0; k < Boarder::DOF_COUNT; k++) {
			const Boarder::DOFLimit& limit = Boarder::DOFLimits[k];
			const float step = (limit.Maximum - limit.Minimum) / 255;
			if (k < RiderStateChunk::DOF_COUNT) {
				EXPECT_LE(t.DOF[k] - v.DOF[k], step * 1.001f) << i << " dof " << k;
				EXPECT_GE(t.DOF[k] - v.DOF[k], -step * 0.001f) << i << " dof " << k;
			} else {
				EXPECT_EQ(v.DOF[k], Boarder::Midpoint(k)) << "dof " << k << " is not recorded";
			}
		}
		EXPECT_EQ(v.BoardAboveSnow, t.BoardAboveSnow) << i;
		// The velocity is a 2 m/s hint along the way of travel.
		EXPECT_NEAR(v.Velocity.magnitude(), 2, 1e-4f);
		const vec3 travel = vec3(t.Velocity.x, 0, t.Velocity.z) * (1 / vec3(t.Velocity.x, 0, t.Velocity.z).magnitude());
		EXPECT_GT(v.Velocity.dot(travel) / 2, 0.99999f) << i;
	}
	// Between two frames the rider is on the way from one to the other.
	FakeTape::Cursor = truth[10].Ticks + 15;
	viewer.Body.RunLogic(Step(FakeTape::Cursor, 10));
	const vec3 halfway = (truth[10].Location + truth[11].Location) * 0.5f;
	EXPECT_NEAR((viewer.Body.GetLocation() - halfway).magnitude(), 0, 1e-3f);
}

TEST_F(RunLogic, PlaybackThrowsTheRecordedSprayAtTheRecordedRate)
{
	Particle::Close(); // an empty pool (earlier rides may have filled it)
	// Two frames 100 ms apart with spray at 500 and 700 particles a second.
	FakeTape::Playing = true;
	for (int i = 0; i < 2; i++) {
		FakeTape::Frame frame;
		frame.Ticks = 1000 + 100 * i;
		RiderStateChunk state;
		state.Location = vec3(10.0f * i, 5, 0);
		frame.Chunks[1].resize(RiderStateChunk::PAYLOAD_SIZE);
		state.Encode(frame.Chunks[1].data());
		SprayChunk spray;
		spray.Rate = uint16_t(500 + 200 * i);
		spray.Sources[0] = SprayChunk::EncodeSource(state.Location + vec3(0.5f, 0, 0), state.Location, vec3(1, 2, 0), 0.1f, 0.2f);
		spray.Sources[1] = SprayChunk::EncodeSource(state.Location - vec3(0.5f, 0, 0), state.Location, vec3(1, 2, 0), 0.1f, 0.2f);
		frame.Chunks[4].resize(SprayChunk::PAYLOAD_SIZE);
		spray.Encode(frame.Chunks[4].data());
		FakeTape::Frames.push_back(frame);
	}
	struct Case {
		int Cursor;
		int DeltaTicks;
		float SpeedScale;
		int Particles;
	};
	const Case cases[] = {
		{1000, 20, 1, 10},   // 500 a second for 20 ms
		{1050, 20, 1, 12},   // 600 a second halfway
		{1050, 20, 0.5f, 6}, // slow motion throws less
		{1050, 1, 0.5f, 0},  // under a millisecond of game time: none
	};
	for (const Case& c : cases) {
		FakeTape::Cursor = c.Cursor;
		UpdateState state = Step(c.Cursor, c.DeltaTicks);
		state.SpeedScale = c.SpeedScale;
		const int before = Particle::GetPool().ActiveCount();
		Rider.Body.RunLogic(state);
		EXPECT_EQ(Particle::GetPool().ActiveCount() - before, c.Particles) << c.Cursor << " " << c.SpeedScale;
	}
	// A frame without both sources: no spray played.
	FakeTape::Frames[1].Chunks[4][0] = 1;
	const int before = Particle::GetPool().ActiveCount();
	FakeTape::Cursor = 1050;
	Rider.Body.RunLogic(Step(1050, 20));
	EXPECT_EQ(Particle::GetPool().ActiveCount(), before);
}

TEST_F(RunLogic, SprayChunksOnlyWithBothSourcesAndTheRateSinceTheLastOne)
{
	FakeTape::Recording = true;
	Snowboarder& r = Rider.Body;
	for (Boarder::SpraySource& s : r.Spray) s.Active = true;
	r.Spray[0].Position = r.GetLocation() + vec3(0.3f, -0.5f, 0);
	r.Spray[1].Position = r.GetLocation() + vec3(-0.3f, -0.5f, 0);
	r.SprayParticleTotal = 50;
	r.LastSprayTicks = 1000;

	// No frame due: nothing written and the count goes on.
	r.RunLogicPostDynamics(Step(1100, 10));
	EXPECT_EQ(r.SprayParticleTotal, 50);
	EXPECT_EQ(r.LastSprayTicks, 1000);

	FakeTape::BeginFrame(1100);
	r.RunLogicPostDynamics(Step(1100, 10));
	ASSERT_EQ(FakeTape::Frames.back().Chunks.count(4), 1u);
	const SprayChunk spray = SprayChunk::Decode(FakeTape::Frames.back().Chunks[4].data());
	EXPECT_EQ(spray.Flags, 3);
	EXPECT_EQ(spray.Rate, 500); // 50 particles in 100 ms
	EXPECT_NEAR(spray.DecodeSource(0, r.GetLocation()).Position.x, r.Spray[0].Position.x, 1.0f / 64);
	EXPECT_EQ(r.SprayParticleTotal, 0);
	EXPECT_EQ(r.LastSprayTicks, 1100);

	// One source gone: a state chunk alone, and the rate counts afresh.
	r.Spray[1].Active = false;
	r.SprayParticleTotal = 20;
	FakeTape::BeginFrame(1200);
	r.RunLogicPostDynamics(Step(1200, 10));
	EXPECT_EQ(FakeTape::Frames.back().Chunks.count(1), 1u);
	EXPECT_EQ(FakeTape::Frames.back().Chunks.count(4), 0u);
	EXPECT_EQ(r.SprayParticleTotal, 0);
	EXPECT_EQ(r.LastSprayTicks, 0);

	// Not recording: no chunk asked for at all.
	FakeTape::Recording = false;
	FakeTape::Requests.clear();
	FakeTape::BeginFrame(1300);
	r.RunLogicPostDynamics(Step(1300, 10));
	EXPECT_TRUE(FakeTape::Requests.empty());
}

TEST_F(RunLogic, AHitHarderThanTenWhilePlayingIsACrash)
{
	struct Case {
		vec3 Impulse;
		int Mode;
		bool Crash;
	};
	const Case cases[] = {
		{vec3(10, 0, 0), Boarder::MODE_PLAYING, false},
		{vec3(6, 8, 0), Boarder::MODE_PLAYING, false},
		{vec3(0, 0, -10.001f), Boarder::MODE_PLAYING, true},
		{vec3(6, 8.01f, 0), Boarder::MODE_PLAYING, true},
		{vec3(50, 0, 0), Boarder::MODE_SHOW_CRASH, false},
		{vec3(50, 0, 0), Boarder::MODE_COUNTDOWN, false},
	};
	for (const Case& c : cases) {
		FakeGame::Install();
		FakeGame::Mode = c.Mode;
		Rider.Body.Reset(vec3(0, 0.9f, 0), Ground.Downhill(), Ground.Downhill() * 4);
		Rider.Body.CollisionNotify(Step(4321, 10), vec3(), XAxis, c.Impulse);
		EXPECT_EQ(Rider.Body.Crashed, c.Crash) << c.Impulse.x << " " << c.Impulse.y << " " << c.Mode;
		if (!c.Crash) {
			EXPECT_TRUE(FakeGame::ModeSwitches.empty());
			continue;
		}
		EXPECT_EQ(Rider.Body.CrashCountdown, 2000);
		ASSERT_EQ(FakeGame::ModeSwitches.size(), 1u);
		EXPECT_EQ(FakeGame::ModeSwitches[0], std::make_pair(int(Boarder::MODE_SHOW_CRASH), 4321));
	}
}

TEST_F(RunLogic, TheCameraButtonSwitchesTheCameraInTheRunsModes)
{
	const struct {
		int Mode;
		bool Switches;
	} cases[] = {
		{Boarder::MODE_PLAYING, true}, {Boarder::MODE_COUNTDOWN, true}, {Boarder::MODE_RESUME, true},
		{Boarder::MODE_SHOW_CRASH, true}, {Boarder::MODE_SHOW_FINISH, true}, {Boarder::MODE_CRASH_QUERY, false},
		{Boarder::MODE_CAMERA, false}, {-1, false},
	};
	for (const auto& c : cases) {
		FakeGame::Mode = c.Mode;
		FakeGame::CameraMode = 0;
		UpdateState state = Step(100, 10);
		Rider.Body.RunLogic(state); // held, not pressed: nothing
		EXPECT_EQ(FakeGame::CameraMode, 0) << c.Mode;
		state.Events.Down = 1u << Boarder::CAMERA_BUTTON;
		Rider.Body.RunLogic(state);
		EXPECT_EQ(FakeGame::CameraMode, c.Switches ? 1 : 0) << c.Mode;
		Rider.Body.RunLogic(state);
		EXPECT_EQ(FakeGame::CameraMode, 0) << c.Mode;
	}
}

// The rider in a script host with a gate across its way: x = 5, z -10 .. 10.
class RiderRegions : public ScriptTest {
protected:
	RiderRegions() : Ground(0.35f, TableSurface(HARDPACK)), Rider(Ground) {}

	void SetUp() override
	{
		ScriptTest::SetUp();
		FakeGame::Install();
		PolygonRegionSection::Region gate;
		gate.Vertices = {{5 + PolygonRegionSection::FILE_ORIGIN, -10 + PolygonRegionSection::FILE_ORIGIN},
			{5 + PolygonRegionSection::FILE_ORIGIN, 10 + PolygonRegionSection::FILE_ORIGIN}};
		gate.Script = "return function(rider) crossings = (crossings or 0) + 1 crosser = rider end";
		BinaryWriter w;
		PolygonRegionSection::WriteSection(w, {gate});
		BinaryReader reader(w.Data(), "regions");
		PolygonRegion::Load(reader);
	}
	void TearDown() override
	{
		PolygonRegion::Close();
		Boarder::SetGameHooks({});
		ScriptTest::TearDown();
	}

	int Crossings() const
	{
		const char* value = Config::Get("crossings");
		return value ? std::atoi(value) : 0;
	}

	const Slope Ground;
	RiderTest::Rider Rider;
};

// Only the steps of a run in play fire triggers, each step from where the rider was
// before its dynamics to where they left it.
TEST_F(RiderRegions, StepsOfARunInPlayFireTheTriggersTheyCross)
{
	const struct {
		int Mode;
		bool Fires;
	} cases[] = {
		{Boarder::MODE_PLAYING, true}, {Boarder::MODE_COUNTDOWN, true}, {Boarder::MODE_SHOW_CRASH, false},
		{Boarder::MODE_SHOW_FINISH, false}, {Boarder::MODE_CAMERA, false}, {-1, false},
	};
	int expected = 0;
	for (const auto& c : cases) {
		FakeGame::Mode = c.Mode;
		Rider.Body.Reset(vec3(4.9f, 0, 0), XAxis, ZeroVector);
		Rider.Body.RunLogic(Step(10, 10));
		Rider.Body.SetLocation(vec3(5.1f, 0, 0));
		Rider.Body.RunLogicPostDynamics(Step(10, 10));
		expected += c.Fires;
		EXPECT_EQ(Crossings(), expected) << c.Mode;
	}
	lua_getglobal(Script::State(), "crosser");
	EXPECT_EQ(lua_touserdata(Script::State(), -1), static_cast<MObject*>(&Rider.Body));
	lua_pop(Script::State(), 1);
}

// Down the slope across the gate in ticks of every length: one crossing.
TEST_F(RiderRegions, ARideAcrossTheGateFiresItOnce)
{
	Rider.Body.SetController(std::make_unique<UprightController>());
	Rider.Body.Reset(vec3(0, 0.9f, 0), Ground.Downhill(), Ground.Downhill() * 4);
	const int ticks[] = {16, 1, 33, 5, 100, 10};
	int now = 0;
	for (int i = 0; Rider.Body.GetLocation().x < 12 && i < 2000; i++) {
		now += ticks[i % 6];
		Update(Rider.Body, Step(now, ticks[i % 6]));
	}
	ASSERT_GE(Rider.Body.GetLocation().x, 12);
	EXPECT_EQ(Crossings(), 1);
}

// Holds the rider up and counts its flights as the free-fall pose does.
class TrickCounter : public UprightController {
public:
	void Update(Snowboarder& rider, const UpdateState& state, const Boarder::DynamicState& ds, const float* dof,
		const Boarder::FootStatus* feet, Boarder::DOFCommand* commands) override
	{
		UprightController::Update(rider, state, ds, dof, feet, commands);
		TrickAwards::Awards awards;
		TrickAwards::Step(Flight, Boarder::FlightStepOf(rider, state, ds, dof, feet), &BonusPort::Localise, &awards);
		BonusPort::Give(awards);
		if (awards.Count) AwardedAt.push_back(state.Ticks);
	}
	TrickAwards::FlightState Flight;
	std::vector<int> AwardedAt;
};

std::vector<std::string> Bonuses;

// A drop of 1.6 m, about 0.57 s in the air: the air bonus of one half second, given
// 400 ms after the rider lands on its feet.
TEST(FlightStepTest, ARealRidersFlightIsCountedAndAwarded)
{
	FakeGame::Install();
	Bonuses.clear();
	BonusPort::Calls calls;
	calls.AddBonusMessage = [](const char* text, int, const char*, const Sound::Controls&) { Bonuses.push_back(text); };
	BonusPort::Install(calls);
	const Flat ground(0, TableSurface(HARDPACK));
	RiderTest::Rider rider(ground);
	auto counter = std::make_unique<TrickCounter>();
	TrickCounter* tricks = counter.get();
	rider.Body.SetController(std::move(counter));
	rider.Body.Reset(vec3(0, 2.5f, 0), XAxis, XAxis * 3);
	int landedAt = 0;
	for (int now = 5; now <= 2000; now += 5) {
		rider.Body.RunLogic(Step(now, 5));
		rider.Body.RunDynamics(Step(now, 5));
		if (!landedAt && rider.Body.Feet[0].InContact() && rider.Body.Feet[1].InContact()) landedAt = now;
	}
	BonusPort::Uninstall();
	Boarder::SetGameHooks({});
	ASSERT_FALSE(rider.Body.Crashed);
	ASSERT_GT(landedAt, 400);
	EXPECT_EQ(Bonuses, std::vector<std::string>{"air +50"});
	ASSERT_EQ(tricks->AwardedAt.size(), 1u);
	EXPECT_NEAR(tricks->AwardedAt[0] - landedAt, 400, 10);
}

TEST(PathRecorderTest, APathIsAPointEvery100MsFromASecondAfterTheStart)
{
	TempDir dir;
	const std::string file = dir / "PerfTestPath.dat";
	{
		PathRecorder recorder(file);
		recorder.Start(5000);
		for (int t = 5000; recorder.IsRecording() && t < 60000; t += 7) {
			recorder.Update(t, vec3(float(t), 1, 2), quaternion(1, 0, 0, 0));
		}
		EXPECT_FALSE(recorder.IsRecording());
		EXPECT_EQ(recorder.GetPointCount(), 0);
	}
	const Path path(file);
	ASSERT_EQ(path.GetPointCount(), 450);
	// The first point at 6000 or the first tick after it, then one per 100 ms.
	EXPECT_GE(path.GetPoint(0).Location.x, 6000);
	EXPECT_LT(path.GetPoint(0).Location.x, 6007);
	EXPECT_GE(path.GetPoint(449).Location.x, 6000 + 449 * 100);
	const std::string bytes = TempDir::Read(file);
	ASSERT_EQ(bytes.size(), 4u + 450 * 28);
	EXPECT_EQ(bytes.substr(0, 4), std::string("\xC2\x01\x00\x00", 4)); // 450, little-endian
}

TEST(PathRecorderTest, StoppedEarlyTheFileHoldsThePointsSoFar)
{
	TempDir dir;
	const std::string file = dir / "PerfTestPath.dat";
	{
		PathRecorder recorder(file);
		recorder.Start(0);
		for (int t = 0; t <= 1250; t += 10) recorder.Update(t, vec3(1, 2, 3), quaternion(0, 1, 0, 0));
	} // destroyed with the rider, the mountain cleared
	EXPECT_EQ(Path(file).GetPointCount(), 3);
	EXPECT_EQ(Path(file).GetPoint(2).Orientation.x, 1);

	// Nothing recorded: no file; a file that cannot be written: a console line.
	const std::string none = dir / "none.dat";
	PathRecorder empty(none);
	empty.Start(0);
	empty.Finish();
	EXPECT_FALSE(std::filesystem::exists(none));
	PathRecorder blocked(dir / "missing/dir/PerfTestPath.dat");
	blocked.Start(0);
	blocked.Update(1000, vec3(), quaternion());
	blocked.Finish();
	EXPECT_FALSE(blocked.IsRecording());
}

// "RecordPath" makes the first player's rider record its way; the setting goes off
// when the path is complete.
TEST_F(RiderRegions, TheSettingRecordsTheRidersPathOnce)
{
	TempDir dir;
	ScopedChdir inDir(dir.Path());
	Run("RecordPath = 1");
	Rider.Body.SetController(std::make_unique<UprightController>());
	Rider.Body.Reset(vec3(0, 0.9f, 0), Ground.Downhill(), Ground.Downhill() * 4);
	int now = 1000;
	for (int i = 0; i < 4700; i++) {
		now += 10;
		Update(Rider.Body, Step(now, 10));
	}
	EXPECT_FALSE(Config::GetBool("RecordPath"));
	const Path path("PerfTestPath.dat");
	ASSERT_EQ(path.GetPointCount(), 450);
	EXPECT_GT(path.GetPoint(449).Location.x, path.GetPoint(0).Location.x);
}

} // namespace
