// The game's chunk of a recording: both layouts round-trip, the wide one keeps what
// the narrow one wraps, and the game module writes it while recording and shows it
// while a recording plays.
#include "core/config.h"
#include "core/scriptfixture.h"
#include "game/game.h"
#include "game/gamefixture.h"
#include "game/gamestatechunk.h"
#include "game/recording.h"
#include "game/recordingfixtures.h"

#include <gtest/gtest.h>

using namespace RecordingFixtures;

TEST(GameStateChunkTest, BothLayoutsRoundTripWithinTheirRange)
{
	struct Case {
		GameStateChunk Value;
		GameStateChunk Narrow; // what the older layout keeps of it
	};
	const Case cases[] = {
		{{0, 0, 0}, {0, 0, 0}},
		{{61234, 3, 1250}, {61230, 3, 1250}},
		{{12000, 2, -400}, {12000, 2, -400}},
		// A long run and a big score: the narrow layout holds at its limits.
		{{700000, 1, 40000}, {655350, 1, 32767}},
		{{655360, 0, -40000}, {655350, 0, -32768}},
		{{1, 300, 5}, {0, 255, 5}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::to_string(c.Value.TimerTicks) + " ms, score " + std::to_string(c.Value.Score));
		uint8_t wide[GameStateChunk::PAYLOAD_SIZE], narrow[GameStateChunk::NARROW_PAYLOAD_SIZE];
		c.Value.Encode(wide);
		c.Value.EncodeNarrow(narrow);
		GameStateChunk expectedWide = c.Value;
		expectedWide.RewindsAllowed = std::min(c.Value.RewindsAllowed, 255);
		EXPECT_EQ(GameStateChunk::Decode(wide), expectedWide);
		EXPECT_EQ(GameStateChunk::DecodeNarrow(narrow), c.Narrow);
	}
	// The narrow layout's bytes: timer / 10, rewinds, score, little-endian.
	uint8_t narrow[GameStateChunk::NARROW_PAYLOAD_SIZE];
	GameStateChunk{12340, 2, -2}.EncodeNarrow(narrow);
	EXPECT_EQ(std::vector<uint8_t>(narrow, narrow + 5), (std::vector<uint8_t>{0xD2, 0x04, 2, 0xFE, 0xFF}));
}

TEST(GameStateChunkTest, TheTimerRunsOnBetweenFrames)
{
	const GameStateChunk a{700000, 2, 40000}, b{700050, 1, 40100};
	const GameStateChunk half = InterpolateGameState(a, b, 0.5f);
	EXPECT_EQ(half.TimerTicks, 700025);
	EXPECT_EQ(half.Score, 40000);
	EXPECT_EQ(half.RewindsAllowed, 2);

	uint8_t na[5], nb[5];
	GameStateChunk{1000, 3, 7}.EncodeNarrow(na);
	GameStateChunk{1050, 3, 9}.EncodeNarrow(nb);
	EXPECT_EQ(InterpolateNarrowGameState(na, nb, 0.5f).TimerTicks, 1025); // 102.5 steps of 10 ms
	EXPECT_EQ(InterpolateNarrowGameState(na, nb, 0.5f).Score, 7);
}

class GameStateRecordingTest : public ScriptTest {
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		PlayLog::Reset();
		Game::SetModuleHooks(PlayLog::Hooks());
		Recording::Clear();
		Recording::SetChannel(Recorder::CHANNEL_LAST_RUN);
	}
	void TearDown() override
	{
		Recording::Clear();
		Game::SetModuleHooks(Game::DefaultModuleHooks());
		Game::SetTimer(0);
		Game::SetScore(0);
		ScriptTest::TearDown();
	}

	// One step in the game loop's order: a frame is started, then the game updates.
	static void Step(int ticks)
	{
		Recording::InsertTimestamp(ticks);
		UpdateGame(ticks);
	}
	static void UpdateGame(int ticks)
	{
		UpdateState state;
		state.Ticks = ticks;
		state.DeltaTicks = 16;
		Game::Update(state);
	}
};

TEST_F(GameStateRecordingTest, WrittenWhileRecordingAndShownInPlayback)
{
	// A long run with a big score: past what the older layout could hold.
	Config::SetInt("RewindsAllowed", 2);
	Game::SetTimer(700000);
	Game::SetScore(45000);
	Game::SetTimerActive(true);
	// The run starts during a step: the rest of that step writes into the first frame.
	Recording::SetMode(Recorder::RECORD, 5000);
	UpdateGame(5000);
	for (int t = 5016; t <= 6000; t += 16) Step(t);
	Recording::SetMode(Recorder::RECORD_PAUSE, 6000);
	Game::SetTimerActive(false);

	// Each frame holds one game chunk with the timer of its step.
	const Recorder& r = Recording::GetRecorder();
	const RecordingStream::Census census = RecordingStream::Count(r.GetStream(), r.GetLength());
	EXPECT_EQ(census.ChunksOfType[GameStateChunk::TYPE_ID], census.Frames);

	Game::SetTimer(0);
	Game::SetScore(0);
	Config::SetInt("RewindsAllowed", 0);
	PlayLog::UIMode = Game::MODE_PLAYBACK;
	Recording::SetMode(Recorder::PLAYBACK, 9000);
	Recording::MoveCursor(500);
	Game::Update(UpdateState());
	EXPECT_NEAR(Game::GetTimer(), 700000 + 16 + 500, 16) << "the timer as it was 500 ms into the run";
	EXPECT_EQ(Game::GetScore(), 45000);
	EXPECT_EQ(Config::GetInt("RewindsAllowed"), 2);

	// The rewind shows the recorded timer and score but keeps the rewinds left now.
	Config::SetInt("RewindsAllowed", 1);
	PlayLog::UIMode = Game::MODE_SHOWREWIND;
	Game::Update(UpdateState());
	EXPECT_EQ(Config::GetInt("RewindsAllowed"), 1);
	EXPECT_EQ(Game::GetScore(), 45000);

	// Outside those modes the game keeps its own state.
	PlayLog::UIMode = Game::MODE_PLAYING;
	Game::SetScore(3);
	Game::Update(UpdateState());
	EXPECT_EQ(Game::GetScore(), 3);
}

TEST_F(GameStateRecordingTest, OlderRecordingsShowTheirNarrowChunks)
{
	StreamBuilder s;
	s.Timestamp(0).NarrowGame(1000, 3, -5).Timestamp(50).NarrowGame(1050, 2, 20);
	RecordingFile::Contents contents;
	contents.Header.Version = 3;
	contents.Stream = s.Data;
	Recording::SetChannel(Recorder::CHANNEL_FILE);
	Recording::GetRecorder().Install(contents);
	Recording::SetMode(Recorder::PLAYBACK, 0);
	PlayLog::UIMode = Game::MODE_PLAYBACK;
	Recording::MoveCursor(25);
	Game::Update(UpdateState());
	EXPECT_EQ(Game::GetTimer(), 1025);
	EXPECT_EQ(Game::GetScore(), -5);
	EXPECT_EQ(Config::GetInt("RewindsAllowed"), 3);
}

TEST_F(GameStateRecordingTest, ClearingTheMountainEmptiesBothChannels)
{
	Recording::SetMode(Recorder::RECORD, 0);
	UpdateGame(0);
	Recording::SetMode(Recorder::STOP, 200);
	ASSERT_TRUE(Recording::ChannelHasData(Recorder::CHANNEL_LAST_RUN));
	ASSERT_EQ(Game::DefaultModuleHooks().ClearRecording, &Recording::Clear);
	Game::DefaultModuleHooks().ClearRecording();
	EXPECT_FALSE(Recording::ChannelHasData(Recorder::CHANNEL_LAST_RUN));
	EXPECT_FALSE(Recording::ChannelHasData(Recorder::CHANNEL_FILE));
	EXPECT_EQ(Recording::GetMode(), Recorder::STOP);
}
