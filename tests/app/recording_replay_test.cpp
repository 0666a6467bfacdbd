// Replays are exact: a scripted ride on the testing mountain, recorded through the
// game loop's module update, saved, loaded again and played back, shows frame by frame
// the states the rider had, within what the chunks keep of them; recording the same
// ride twice writes the same bytes.
//
// The ride comes from a rider of the test's own that carves and jumps down the
// slope by a script, writing and reading its chunks through the rider's recording
// port as the game's rider does.
#include "app/modules.h"
#include "boarder/recordingport.h"
#include "core/config.h"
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

float DOFMinimum(int i) { return -0.1f * float(i + 1); }
float DOFMaximum(int i) { return 0.2f * float(i + 1); }

// What the rider was after a step in which it wrote its chunks.
struct Truth {
	vec3 Location;
	quaternion Pose;
	float DOF[DOF_COUNT];
	uint16_t Heading;
	bool Airborne;
	int Timer;
	int Score;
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
			Shown = RecordingPort::ReadRiderState(&Sample);
			if (Shown) SetLocation(Sample.Location);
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
		RiderStateChunk chunk;
		chunk.Location = GetLocation();
		chunk.Orientation = Pose;
		Truth truth{GetLocation(), Pose, {}, RiderStateChunk::QuantizeHeading(Velocity), Airborne, Game::GetTimer(),
			Game::GetScore()};
		for (int i = 0; i < DOF_COUNT; i++) {
			const float phase = std::clamp((i % 2 ? Steer : Crouch) * (0.5f + 0.03f * float(i)), -1.0f, 1.0f);
			truth.DOF[i] = DOFMinimum(i) + (DOFMaximum(i) - DOFMinimum(i)) * (0.5f + 0.5f * phase);
			chunk.DOF[i] = RiderStateChunk::QuantizeDOF(truth.DOF[i], DOFMinimum(i), DOFMaximum(i));
		}
		chunk.Heading = truth.Heading;
		chunk.BoardAboveSnow = Airborne ? 1 : 0;
		SprayChunk spray;
		spray.Rate = uint16_t(100 + Jumps);
		if (RecordingPort::WriteRiderFrame(chunk, Airborne ? nullptr : &spray)) Written.push_back(truth);
	}

	int ScriptStart = 0;
	bool Active = true;
	bool Airborne = false;
	int Jumps = 0;
	float Steer = 0, Crouch = 0;
	quaternion Pose;
	std::vector<Truth> Written;
	bool Shown = false;
	RiderStateSample Sample;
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

	// Loads the mountain, puts a scripted rider at the start of run 0 and records its
	// ride of `steps` steps into the last-run channel, as a run does from "Go!".
	ScriptedRider* RecordRide(int steps)
	{
		Game::LoadMountain("testing");
		auto* rider = new ScriptedRider;
		Model::AddDynamicObject(rider); // the registry owns it
		Game::RegisterUser(rider);
		Game::SetCurrentRun(0);
		Game::ResetRun(0);
		UIMode = Game::MODE_PLAYING;
		Config::SetInt("RewindsAllowed", 3);
		Game::SetScore(0);
		Game::SetTimer(0);
		Game::SetTimerActive(true);

		int ticks = 50000;
		rider->ScriptStart = ticks;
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

	static inline int UIMode = Game::MODE_PLAYING;
	int StartTicks = 0;
	TempDir Root;
	std::unique_ptr<BuiltMountains::DataTree> Tree;
	std::unique_ptr<ScopedChdir> InData;
	RecordingStore Store;
};

} // namespace

TEST_F(RecordingReplayTest, APlayedBackRideShowsTheRecordedStatesFrameByFrame)
{
	constexpr int STEPS = 1200; // about 20 s
	ScriptedRider* rider = RecordRide(STEPS);
	ASSERT_GT(rider->Written.size(), 300u);
	ASSERT_GT(rider->Jumps, 4) << "the script jumps";

	// The recorded frame times, and the truth of each.
	std::map<int, const Truth*> byTime;
	{
		const Recorder& r = Recording::GetRecorder();
		const uint8_t* s = r.GetStream();
		size_t written = 0;
		int frameTime = 0;
		for (int pos = 0; pos < r.GetLength(); pos += s[pos] + 2) {
			if (s[pos + 1] == RecordingStream::TIMESTAMP) frameTime = RecordingStream::TimestampAt(s, pos);
			if (s[pos + 1] == RiderStateChunk::TYPE_ID) byTime[frameTime] = &rider->Written[written++];
		}
		ASSERT_EQ(written, rider->Written.size()) << "every frame written holds one rider chunk";
	}

	ASSERT_TRUE(Recording::Save("scripted-ride"));
	Recording::SetChannel(Recorder::CHANNEL_FILE);
	ASSERT_TRUE(Recording::Load("scripted-ride"));
	EXPECT_EQ(Recording::GetRecorder().GetHeader().Mountain, "testing");
	EXPECT_STREQ(Recording::GetPlayerName(), "Scripted");
	EXPECT_EQ(Recording::GetScore(), Game::GetScore());

	// Played back as the recording screen does: the cursor moves by each step, then the
	// modules update.
	Game::SetTimer(0);
	Game::SetScore(0);
	UIMode = Game::MODE_PLAYBACK;
	int ticks = 900000;
	Recording::SetMode(Recorder::PLAYBACK, ticks);
	int exact = 0, between = 0;
	const Truth* previous = nullptr;
	int previousTime = 0;
	for (int i = 0; i < STEPS && !Recording::GetAtEnd(); i++) {
		const int step = StepLength(i);
		ticks += step;
		Recording::MoveCursor(step);
		Modules::Update(State(ticks, step));
		const int cursor = Recording::GetCursorTicks();
		ASSERT_TRUE(rider->Shown) << "at " << cursor;
		const auto at = byTime.find(cursor);
		if (at != byTime.end()) {
			// On a frame: the state as it was, within the chunk's quantisation.
			const Truth& truth = *at->second;
			SCOPED_TRACE("frame at " + std::to_string(cursor));
			EXPECT_EQ(rider->GetLocation().x, truth.Location.x);
			EXPECT_EQ(rider->GetLocation().y, truth.Location.y);
			EXPECT_EQ(rider->GetLocation().z, truth.Location.z);
			EXPECT_NEAR(rider->Sample.Orientation.w, truth.Pose.w, 1e-6f);
			EXPECT_NEAR(rider->Sample.Orientation.x, truth.Pose.x, 1e-6f);
			EXPECT_NEAR(rider->Sample.Orientation.y, truth.Pose.y, 1e-6f);
			EXPECT_NEAR(rider->Sample.Orientation.z, truth.Pose.z, 1e-6f);
			for (int d = 0; d < DOF_COUNT; d++) {
				const float range = DOFMaximum(d) - DOFMinimum(d);
				const float shown = DOFMinimum(d) + range * rider->Sample.DOFFraction[d];
				EXPECT_LE(shown, truth.DOF[d] + 1e-5f) << "DOF " << d;
				EXPECT_GT(shown, truth.DOF[d] - range / 255.0f - 1e-5f) << "DOF " << d;
			}
			EXPECT_EQ(rider->Sample.Heading, truth.Heading);
			EXPECT_EQ(rider->Sample.BoardAboveSnow, truth.Airborne);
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

TEST_F(RecordingReplayTest, TheSameRideRecordsTheSameBytes)
{
	RecordRide(600);
	ASSERT_TRUE(Recording::Save("first"));
	Game::ClearMountain();
	RecordRide(600);
	ASSERT_TRUE(Recording::Save("second"));
	const std::string first = TempDir::Read(Root / "Recordings/first.vmr");
	EXPECT_GT(first.size(), 10000u);
	EXPECT_EQ(first, TempDir::Read(Root / "Recordings/second.vmr"));
}
