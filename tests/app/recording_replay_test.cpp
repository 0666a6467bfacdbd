// Replays are exact: a scripted ride on the testing mountain, recorded through the
// game loop's module update, saved, loaded again and played back, shows frame by frame
// the states the rider had, within what the chunks keep of them; recording the same
// ride twice writes the same bytes.
//
// Two riders ride: the game's rider, driven by an input script, and a rider of the
// test's own that carves and jumps down the slope by a script of its own (so the
// recording sees jumps, spray and a changing pose whatever the rider's controllers
// do). Both write and read their chunks through the rider's recording port: the
// game's rider by its own run logic.
#include "app/modules.h"
#include "boarder/dof.h"
#include "boarder/recordingport.h"
#include "boarder/snowboarder.h"
#include "core/config.h"
#include "core/inputscript.h"
#include "core/scriptfixture.h"
#include "game/builtmountains.h"
#include "game/game.h"
#include "game/gameloadscreen.h"
#include "game/recording.h"
#include "objects/objectfixture.h"
#include "terrain/terrainmesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr int DOF_COUNT = RiderStateChunk::DOF_COUNT;
// Game-loop ticks when the recorded ride starts.
constexpr int RIDE_START_TICKS = 50000;

// What a rider was after a step in which it wrote its chunks.
struct Truth {
	vec3 Location;
	quaternion Pose;
	float DOF[DOF_COUNT];
	float DOFMinimum[DOF_COUNT];
	float DOFMaximum[DOF_COUNT];
	uint16_t Heading;
	bool Airborne;
	int Timer;
	int Score;
};

// What the test keeps of a rider's ride: the truth of each frame it wrote, and what
// playback last showed.
struct RideLog {
	std::vector<Truth> Written;
	bool Shown = false;
	RiderStateSample Sample;

	// The chunk of the rider's state now, written through the port when a frame has
	// started; the truth kept when it was.
	void Write(const vec3& location, const quaternion& pose, const float* dof, const float* minimum,
		const float* maximum, const vec3& velocity, bool airborne, const SprayChunk* spray)
	{
		const Truth truth = Make(location, pose, dof, minimum, maximum, velocity, airborne);
		RiderStateChunk chunk;
		chunk.Location = location;
		chunk.Orientation = pose;
		for (int i = 0; i < DOF_COUNT; i++) chunk.DOF[i] = RiderStateChunk::QuantizeDOF(dof[i], minimum[i], maximum[i]);
		chunk.Heading = truth.Heading;
		chunk.BoardAboveSnow = airborne ? 1 : 0;
		if (RecordingPort::WriteRiderFrame(chunk, spray)) Written.push_back(truth);
	}

	// The truth of a frame the rider wrote itself.
	void Keep(const vec3& location, const quaternion& pose, const float* dof, const float* minimum,
		const float* maximum, const vec3& velocity, bool airborne)
	{
		Written.push_back(Make(location, pose, dof, minimum, maximum, velocity, airborne));
	}

	static Truth Make(const vec3& location, const quaternion& pose, const float* dof, const float* minimum,
		const float* maximum, const vec3& velocity, bool airborne)
	{
		Truth truth{location, pose, {}, {}, {}, RiderStateChunk::QuantizeHeading(velocity), airborne, Game::GetTimer(),
			Game::GetScore()};
		for (int i = 0; i < DOF_COUNT; i++) {
			truth.DOF[i] = dof[i];
			truth.DOFMinimum[i] = minimum[i];
			truth.DOFMaximum[i] = maximum[i];
		}
		return truth;
	}
};

// Slides down the fall line, carves left and right by a script, jumps now and then;
// deterministic for equal steps.
class ScriptedRider : public MDynamic, public UserType {
public:
	void SetActive(bool active) override { Active = active; }
	int GetResumeCheckpointTicks() override { return 0; }
	void ResumeFromCheckpoint() override {}
	void TimestampCheckpoints(int) override {}

	void Reset(const vec3& location, const vec3& facing, const vec3& velocity) override
	{
		SetLocation(location);
		Velocity = facing * 6.0f + vec3(velocity.x, 0, velocity.z);
		Airborne = false;
	}

	// Playback shows the recording and runs no dynamics.
	void Update(const UpdateState& state) override
	{
		if (RecordingPort::ShowsRecording()) {
			Log.Shown = RecordingPort::ReadRiderState(&Log.Sample);
			if (Log.Shown) SetLocation(Log.Sample.Location);
			return;
		}
		MDynamic::Update(state);
	}

	void RunDynamics(const UpdateState& s) override
	{
		if (!Active) return;
		const float dt = s.DeltaT;
		const float t = float(s.Ticks - ScriptStart) * 0.001f;
		Steer = std::sin(t * 1.3f) * 1.1f;
		Crouch = 0.5f + 0.5f * std::sin(t * 3.1f);
		vec3 location = GetLocation();
		vec3 normal;
		TerrainMesh::GetHeightAndNormal(location.x, location.z, &normal);
		if (!Airborne) {
			const vec3 gravity(0, -9.81f, 0);
			const vec3 downhill = gravity - normal * gravity.dot(normal);
			Velocity += (downhill - Velocity * 0.12f) * dt;
			Velocity = Geometry::Rotate(Steer * dt * 0.7f, YAxis, Velocity);
			location += Velocity * dt;
			location.y = TerrainMesh::GetHeightAndNormal(location.x, location.z, &normal);
			// A jump every 2.5 s of the ride.
			if (int(t / 2.5f) > Jumps) {
				Jumps++;
				Velocity.y = 5.0f;
				Airborne = true;
			}
		} else {
			Velocity.y -= 9.81f * dt;
			location += Velocity * dt;
			const float below = TerrainMesh::GetHeightAndNormal(location.x, location.z, &normal);
			if (location.y <= below) {
				location.y = below;
				Velocity.y = 0;
				Airborne = false;
			}
		}
		SetLocation(location);
		const float heading = std::atan2(-Velocity.z, Velocity.x);
		Pose = quaternion(YAxis, heading) * quaternion(XAxis, Steer * 0.4f);
		Pose.normalize();
	}

	void RunLogicPostDynamics(const UpdateState&) override
	{
		if (!RecordingPort::IsRecording()) return;
		float dof[DOF_COUNT], minimum[DOF_COUNT], maximum[DOF_COUNT];
		for (int i = 0; i < DOF_COUNT; i++) {
			minimum[i] = -0.1f * float(i + 1);
			maximum[i] = 0.2f * float(i + 1);
			const float phase = std::clamp((i % 2 ? Steer : Crouch) * (0.5f + 0.03f * float(i)), -1.0f, 1.0f);
			dof[i] = minimum[i] + (maximum[i] - minimum[i]) * (0.5f + 0.5f * phase);
		}
		SprayChunk spray;
		spray.Rate = uint16_t(100 + Jumps);
		Log.Write(GetLocation(), Pose, dof, minimum, maximum, Velocity, Airborne, Airborne ? nullptr : &spray);
	}

	int ScriptStart = RIDE_START_TICKS;
	bool Active = true;
	bool Airborne = false;
	int Jumps = 0;
	float Steer = 0, Crouch = 0;
	quaternion Pose;
	RideLog Log;
};

// The game's rider as it is, driven by an input script; it writes its chunks after
// its dynamics and shows the recorded state in playback by its own run logic. The test
// keeps the truth of each frame it wrote and what the port showed.
class RecordedSnowboarder : public Snowboarder {
public:
	RecordedSnowboarder()
		: Script(InputScript::Parse("0 tilt -0.6\n1500 tilt 0.6\n3000 tilt 0\n3000 control 1\n3400 control 0\n"
									"4500 tilt -0.4\n", "ride script"))
	{
		SetController(Boarder::NewController());
	}

	void Update(const UpdateState& state) override
	{
		if (RecordingPort::ShowsRecording()) {
			Log.Shown = RecordingPort::ReadRiderState(&Log.Sample);
			Snowboarder::Update(state);
			return;
		}
		UpdateState driven = state;
		Script.Advance(state.Ticks - RIDE_START_TICKS, &driven.Inputs);
		Snowboarder::Update(driven);
	}

	void RunLogicPostDynamics(const UpdateState& state) override
	{
		const bool frameDue = RecordingPort::IsRecording() && Recording::IsReadyForStateData();
		Snowboarder::RunLogicPostDynamics(state);
		if (!frameDue) return;
		float minimum[DOF_COUNT], maximum[DOF_COUNT];
		for (int i = 0; i < DOF_COUNT; i++) {
			minimum[i] = Boarder::DOFLimits[i].Minimum;
			maximum[i] = Boarder::DOFLimits[i].Maximum;
		}
		Log.Keep(GetLocation(), Orientation.GetOrientation(), DOF, minimum, maximum, Velocity, BoardAboveSnow);
	}

	InputScript::Player Script;
	RideLog Log;
};

// Steps as the sampler makes them: about 16 ms, a little early or late, now and then a
// slow frame.
int StepLength(int i)
{
	return i % 37 == 36 ? 33 : 16 + (i * 7 % 5) - 2;
}

class RecordingReplayTest : public ScriptTest {
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		if (!BuiltMountains::Exists("testing")) GTEST_SKIP() << "the data build made no mountain \"testing\"";
		Config::SetDefaults();
		Tree = std::make_unique<BuiltMountains::DataTree>(Root.Path());
		InData = std::make_unique<ScopedChdir>(Tree->DataDir());
		BuiltMountains::OpenModules(&Store);
		Game::ModuleHooks hooks = Game::DefaultModuleHooks();
		hooks.GetUIMode = [] { return UIMode; };
		Game::SetModuleHooks(hooks);
		Game::SetLoadingScreen(&Quiet);
		Recording::Open([] { return 0; });
	}

	void TearDown() override
	{
		if (Tree) {
			Recording::Close();
			BuiltMountains::CloseModules();
			Game::SetLoadingScreen(nullptr);
		}
		InData.reset();
		ScriptTest::TearDown();
	}

	// Loads the mountain, puts a rider at the start of run 0 and records its ride of
	// `steps` steps into the last-run channel, as a run does from "Go!".
	template <class Rider>
	Rider* RecordRide(int steps)
	{
		Game::LoadMountain("testing");
		auto* rider = new Rider;
		Model::AddDynamicObject(rider); // the registry owns it
		Game::RegisterUser(rider);
		Game::SetCurrentRun(0);
		Game::ResetRun(0);
		UIMode = Game::MODE_PLAYING;
		Config::SetInt("RewindsAllowed", 3);
		Game::SetScore(0);
		Game::SetTimer(0);
		Game::SetTimerActive(true);

		int ticks = RIDE_START_TICKS;
		// "Go!" comes during the step before the first recorded one.
		Recording::SetChannel(Recorder::CHANNEL_LAST_RUN);
		Recording::SetMode(Recorder::STOP, ticks);
		Recording::SetMode(Recorder::RECORD, ticks);
		Recording::SetPlayerName("Scripted");
		Recording::SetRunIndex(0);
		StartTicks = ticks;
		for (int i = 0; i < steps; i++) {
			const int step = StepLength(i);
			ticks += step;
			if (i % 150 == 149) Game::AddScore(250); // a bonus now and then
			Modules::Update(State(ticks, step));
		}
		Recording::SetScore(Game::GetScore());
		Recording::SetMode(Recorder::RECORD_PAUSE, ticks);
		Recording::SetMode(Recorder::STOP, ticks);
		Game::SetTimerActive(false);
		return rider;
	}

	static UpdateState State(int ticks, int step)
	{
		UpdateState s;
		s.Ticks = ticks;
		s.DeltaTicks = step;
		s.DeltaT = float(step) * 0.001f;
		return s;
	}

	class QuietScreen : public Game::LoadingScreen {
	public:
		void Begin(const char*, const char*) override {}
		void SetMessage(const char*) override {}
		void DrawFrame(int) override {}
		void End() override {}
	} Quiet;

	// Plays the last recording back from the file it was saved to, step by step as the
	// recording screen does, and holds every step against what the rider was.
	void PlayBackAndCompare(RideLog& log, MDynamic* rider, int steps);

	static inline int UIMode = Game::MODE_PLAYING;
	int StartTicks = 0;
	TempDir Root;
	std::unique_ptr<BuiltMountains::DataTree> Tree;
	std::unique_ptr<ScopedChdir> InData;
	RecordingStore Store;
};

} // namespace

void RecordingReplayTest::PlayBackAndCompare(RideLog& log, MDynamic* rider, int steps)
{
	// The recorded frame times, and the truth of each.
	std::map<int, const Truth*> byTime;
	{
		const Recorder& r = Recording::GetRecorder();
		const uint8_t* s = r.GetStream();
		size_t written = 0;
		int frameTime = 0;
		for (int pos = 0; pos < r.GetLength(); pos += s[pos] + 2) {
			if (s[pos + 1] == RecordingStream::TIMESTAMP) frameTime = RecordingStream::TimestampAt(s, pos);
			if (s[pos + 1] == RiderStateChunk::TYPE_ID) byTime[frameTime] = &log.Written[written++];
		}
		ASSERT_EQ(written, log.Written.size()) << "every frame written holds one rider chunk";
	}

	const int finalScore = Game::GetScore();
	ASSERT_TRUE(Recording::Save("ride"));
	Recording::SetChannel(Recorder::CHANNEL_FILE);
	ASSERT_TRUE(Recording::Load("ride"));
	EXPECT_EQ(Recording::GetRecorder().GetHeader().Mountain, "testing");
	EXPECT_STREQ(Recording::GetPlayerName(), "Scripted");
	EXPECT_EQ(Recording::GetScore(), finalScore);

	// The cursor moves by each step, then the modules update. The rider is not
	// simulated while a recording plays, as in the game.
	Game::SetUserActive(false);
	Game::SetTimer(0);
	Game::SetScore(0);
	UIMode = Game::MODE_PLAYBACK;
	int ticks = 900000;
	Recording::SetMode(Recorder::PLAYBACK, ticks);
	int exact = 0, between = 0;
	const Truth* previous = nullptr;
	int previousTime = 0;
	for (int i = 0; i < steps && !Recording::GetAtEnd(); i++) {
		const int step = StepLength(i);
		ticks += step;
		Recording::MoveCursor(step);
		Modules::Update(State(ticks, step));
		const int cursor = Recording::GetCursorTicks();
		ASSERT_TRUE(log.Shown) << "at " << cursor;
		const auto at = byTime.find(cursor);
		if (at != byTime.end()) {
			// On a frame: the state as it was, within the chunk's quantisation.
			const Truth& truth = *at->second;
			const RiderStateSample& shown = log.Sample;
			SCOPED_TRACE("frame at " + std::to_string(cursor));
			EXPECT_EQ(rider->GetLocation().x, truth.Location.x);
			EXPECT_EQ(rider->GetLocation().y, truth.Location.y);
			EXPECT_EQ(rider->GetLocation().z, truth.Location.z);
			EXPECT_NEAR(shown.Orientation.w, truth.Pose.w, 1e-6f);
			EXPECT_NEAR(shown.Orientation.x, truth.Pose.x, 1e-6f);
			EXPECT_NEAR(shown.Orientation.y, truth.Pose.y, 1e-6f);
			EXPECT_NEAR(shown.Orientation.z, truth.Pose.z, 1e-6f);
			for (int d = 0; d < DOF_COUNT; d++) {
				const float range = truth.DOFMaximum[d] - truth.DOFMinimum[d];
				const float value = truth.DOFMinimum[d] + range * shown.DOFFraction[d];
				const float held = std::clamp(truth.DOF[d], truth.DOFMinimum[d], truth.DOFMaximum[d]);
				EXPECT_LE(value, held + 1e-5f * (1 + range)) << "DOF " << d;
				EXPECT_GT(value, held - range / 255.0f - 1e-5f * (1 + range)) << "DOF " << d;
			}
			EXPECT_EQ(shown.Heading, truth.Heading);
			EXPECT_EQ(shown.BoardAboveSnow, truth.Airborne);
			EXPECT_EQ(Game::GetTimer(), truth.Timer);
			EXPECT_EQ(Game::GetScore(), truth.Score);
			exact++;
			previous = &truth;
			previousTime = cursor;
		} else if (previous) {
			// Between frames: on the way from the last frame to the next.
			const auto next = byTime.upper_bound(cursor);
			if (next == byTime.end()) continue;
			const float f = float(cursor - previousTime) / float(next->first - previousTime);
			const vec3 expected = previous->Location + (next->second->Location - previous->Location) * f;
			EXPECT_NEAR(rider->GetLocation().x, expected.x, 1e-3f) << "at " << cursor;
			EXPECT_NEAR(rider->GetLocation().z, expected.z, 1e-3f) << "at " << cursor;
			EXPECT_GE(Game::GetTimer(), previous->Timer);
			EXPECT_LE(Game::GetTimer(), next->second->Timer);
			between++;
		}
		if (HasFailure()) break;
	}
	EXPECT_EQ(exact, int(byTime.size())) << "every recorded frame was shown";
	EXPECT_GT(between, exact);
}

TEST_F(RecordingReplayTest, AScriptedRideShowsTheRecordedStatesFrameByFrame)
{
	constexpr int STEPS = 1200; // about 20 s
	ScriptedRider* rider = RecordRide<ScriptedRider>(STEPS);
	ASSERT_GT(rider->Log.Written.size(), 300u);
	ASSERT_GT(rider->Jumps, 4) << "the script jumps";
	PlayBackAndCompare(rider->Log, rider, STEPS);
}

TEST_F(RecordingReplayTest, TheGameRidersRideShowsTheRecordedStatesFrameByFrame)
{
	constexpr int STEPS = 600; // about 10 s
	RecordedSnowboarder* rider = RecordRide<RecordedSnowboarder>(STEPS);
	ASSERT_GT(rider->Log.Written.size(), 150u);
	EXPECT_GT((rider->Log.Written.back().Location - rider->Log.Written.front().Location).magnitude(), 10.0f)
		<< "the rider rode down the slope";
	PlayBackAndCompare(rider->Log, rider, STEPS);
}

TEST_F(RecordingReplayTest, TheSameRideRecordsTheSameBytes)
{
	// Each rider's ride twice, from a fresh load of the mountain each time.
	RecordRide<ScriptedRider>(600);
	ASSERT_TRUE(Recording::Save("scripted-1"));
	Game::ClearMountain();
	RecordRide<ScriptedRider>(600);
	ASSERT_TRUE(Recording::Save("scripted-2"));
	Game::ClearMountain();
	RecordRide<RecordedSnowboarder>(600);
	ASSERT_TRUE(Recording::Save("rider-1"));
	Game::ClearMountain();
	RecordRide<RecordedSnowboarder>(600);
	ASSERT_TRUE(Recording::Save("rider-2"));
	for (const char* name : {"scripted", "rider"}) {
		SCOPED_TRACE(name);
		const std::string first = TempDir::Read(Root / ("Recordings/" + std::string(name) + "-1.vmr"));
		EXPECT_GT(first.size(), 10000u);
		EXPECT_EQ(first, TempDir::Read(Root / ("Recordings/" + std::string(name) + "-2.vmr")));
	}
}
