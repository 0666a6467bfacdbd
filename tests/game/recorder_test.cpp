// The recorder: frames in time, modes and their transitions, the cursor against a
// brute-force walk of the stream, the chunk pairs readers interpolate, resuming after
// a rewind, and a full channel. Every stream the recorder makes must validate.
#include "core/error.h"
#include "game/recorder.h"
#include "game/recordingfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace RecordingFixtures;

namespace {

std::vector<std::string> Lines;
std::string MountainName = "testing";

void LogLine(const char* line) { Lines.push_back(line); }
const char* CurrentMountain() { return MountainName.c_str(); }

// A timestamp as the test reads the stream bytes itself.
struct Stamp {
	int Position;
	int Time;
};

std::vector<Stamp> Stamps(const Recorder& r)
{
	std::vector<Stamp> stamps;
	const uint8_t* s = r.GetStream();
	for (int pos = 0; pos < r.GetLength(); pos += s[pos] + 2) {
		if (s[pos + 1] == 0) stamps.push_back({pos, int(s[pos + 2] | s[pos + 3] << 8 | s[pos + 4] << 16 | s[pos + 5] << 24)});
	}
	return stamps;
}

std::vector<int> FrameTimes(const Recorder& r)
{
	std::vector<int> times;
	for (const Stamp& s : Stamps(r)) times.push_back(s.Time);
	return times;
}

void ExpectValid(const Recorder& r)
{
	EXPECT_NO_THROW(RecordingStream::Validate(r.GetStream(), r.GetLength(), RecordingFile::CURRENT_VERSION, "stream"));
}

class RecorderTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		Lines.clear();
		MountainName = "testing";
	}

	// The chunks a frame gets, as the game and the rider write them: the game state,
	// then a rider state whose x is the time of the step since the start (in a fresh
	// recording the frame's time).
	void WriteFrame(int ticks, bool withRider = true)
	{
		if (!R.IsReadyForStateData()) return;
		if (uint8_t* p = R.NewChunk(GameStateChunk::TYPE_ID, GameStateChunk::PAYLOAD_SIZE)) {
			GameStateChunk{ticks - Start, 3, 0}.Encode(p);
		}
		if (!withRider) return;
		if (uint8_t* p = R.NewChunk(RiderStateChunk::TYPE_ID, RiderStateChunk::PAYLOAD_SIZE)) {
			RiderStateChunk c;
			c.Location = vec3(float((ticks - Start) % 100000), 0, 0); // on the mountain
			c.Encode(p);
		}
	}

	// Records from `Start` for `duration` ms in steps of `step` ms (the game loop's
	// order: a frame is started, then the chunks of the step are written), then pauses.
	void Record(int duration, int step, bool (*riderInFrame)(int frame) = nullptr)
	{
		R.SetMode(Recorder::STOP, Start); // from a pause, RECORD would record on
		R.SetMode(Recorder::RECORD, Start);
		WriteFrame(Start);
		int frame = 0;
		for (int t = Start + step; t <= Start + duration; t += step) {
			R.InsertTimestamp(t);
			if (R.IsReadyForStateData()) frame++;
			WriteFrame(t, !riderInFrame || riderInFrame(frame));
		}
		Now = Start + duration;
		R.SetMode(Recorder::RECORD_PAUSE, Now);
	}

	Recorder R{{&CurrentMountain, &LogLine}};
	int Start = 100000; // game-loop ticks at the start of the run
	int Now = 0;
};

TEST_F(RecorderTest, FramesFollowTheStepsAtTwentyASecond)
{
	struct Case {
		int Step;
		std::set<int> Gaps; // after the second frame
	};
	// The first interval is shortened by the 49 ms a fresh recording carries; a late
	// frame shortens the next one by what it was late.
	const Case cases[] = {
		{16, {48, 64}},
		{10, {50}},
		{33, {33, 66}},
		{50, {50}},
		{100, {100}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE("steps of " + std::to_string(c.Step) + " ms");
		Record(10000, c.Step);
		const std::vector<int> times = FrameTimes(R);
		ASSERT_GE(times.size(), 3u);
		EXPECT_EQ(times[0], 0);
		EXPECT_EQ(times[1], c.Step);
		for (size_t i = 2; i < times.size(); i++) {
			EXPECT_TRUE(c.Gaps.count(times[i] - times[i - 1])) << "gap " << times[i] - times[i - 1] << " before "
															  << times[i];
		}
		const double rate = (times.size() - 1) * 1000.0 / times.back();
		EXPECT_NEAR(rate, c.Step > 50 ? 1000.0 / c.Step : 20.0, 0.5);
		ExpectValid(R);
	}
}

TEST_F(RecorderTest, AFreshRecordingStartsAtTimeZeroWhateverTheClock)
{
	Start = 0;
	Record(200, 16);
	EXPECT_EQ(FrameTimes(R).front(), 0);
	EXPECT_EQ(FrameTimes(R)[1], 16);
}

TEST_F(RecorderTest, ModeTransitions)
{
	enum Setup { EMPTY, COMPLETE, RECORDING, RECORD_PAUSED, PLAYING, PLAY_PAUSED };
	struct Case {
		Setup From;
		int Asked;
		Recorder::Mode Expected;
		bool Complete; // the channel holds a complete recording afterwards
	};
	const Case cases[] = {
		{EMPTY, Recorder::PLAYBACK, Recorder::STOP, false},
		{EMPTY, Recorder::RECORD_PAUSE, Recorder::STOP, false},
		{COMPLETE, Recorder::PLAYBACK, Recorder::PLAYBACK, true},
		{RECORDING, Recorder::RECORD_PAUSE, Recorder::RECORD_PAUSE, true},
		{RECORDING, Recorder::PLAYBACK_PAUSE, Recorder::RECORD_PAUSE, true},
		{RECORDING, Recorder::STOP, Recorder::STOP, true},
		// Not complete while it is written: refused, but what was recorded is kept.
		{RECORDING, Recorder::PLAYBACK, Recorder::STOP, true},
		{RECORD_PAUSED, Recorder::RECORD_PAUSE, Recorder::RECORD_PAUSE, true},
		{RECORD_PAUSED, Recorder::RECORD, Recorder::RECORD, false},
		{RECORD_PAUSED, Recorder::PLAYBACK, Recorder::PLAYBACK, true},
		{RECORD_PAUSED, Recorder::STOP, Recorder::STOP, true},
		{PLAYING, Recorder::RECORD_PAUSE, Recorder::PLAYBACK_PAUSE, true},
		{PLAYING, Recorder::PLAYBACK_PAUSE, Recorder::PLAYBACK_PAUSE, true},
		{PLAY_PAUSED, Recorder::PLAYBACK_PAUSE, Recorder::PLAYBACK_PAUSE, true},
		{PLAY_PAUSED, Recorder::PLAYBACK, Recorder::PLAYBACK, true},
		{PLAYING, 7, Recorder::PLAYBACK, true},
		{RECORDING, -1, Recorder::RECORD, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE("from setup " + std::to_string(c.From) + ", asked " + std::to_string(c.Asked));
		R.Clear();
		R.SetChannel(Recorder::CHANNEL_LAST_RUN);
		if (c.From != EMPTY) Record(1000, 16);
		if (c.From == COMPLETE) R.SetMode(Recorder::STOP, Now);
		if (c.From == RECORDING) R.SetMode(Recorder::RECORD, Now); // recording on
		if (c.From == PLAYING || c.From == PLAY_PAUSED) R.SetMode(Recorder::PLAYBACK, Now);
		if (c.From == PLAY_PAUSED) R.SetMode(Recorder::PLAYBACK_PAUSE, Now);
		R.SetMode(c.Asked, Now + 10);
		EXPECT_EQ(R.GetMode(), c.Expected);
		EXPECT_EQ(R.ChannelHasData(Recorder::CHANNEL_LAST_RUN), c.Complete);
		ExpectValid(R);
	}
}

TEST_F(RecorderTest, PausingARecordingPutsTheCursorAtItsEnd)
{
	Record(10000, 16);
	const std::vector<Stamp> stamps = Stamps(R);
	EXPECT_EQ(R.GetCursor(), stamps.back().Position);
	EXPECT_EQ(R.GetCursorTicks(), stamps.back().Time);
	EXPECT_TRUE(R.GetAtEnd());

	R.MoveCursor(-3000);
	const int target = stamps.back().Time - 3000;
	EXPECT_EQ(R.GetCursorTicks(), target);
	EXPECT_FALSE(R.GetAtEnd());
	const auto at = std::find_if(stamps.rbegin(), stamps.rend(), [&](const Stamp& s) { return s.Time <= target; });
	EXPECT_EQ(R.GetCursor(), at->Position);
}

TEST_F(RecorderTest, CursorMovesAgreeWithAWalkOfTheStream)
{
	Record(20000, 16);
	R.SetMode(Recorder::PLAYBACK, Now);
	const std::vector<Stamp> stamps = Stamps(R);
	const int last = stamps.back().Time;

	// The cursor is the last timestamp at or before the time; beyond the last one the
	// time holds there and the recording is at its end.
	auto expectAt = [&](int target, const char* what) {
		SCOPED_TRACE(std::string(what) + ", target " + std::to_string(target));
		const int clamped = std::clamp(target, 0, last);
		const auto at = std::find_if(stamps.rbegin(), stamps.rend(), [&](const Stamp& s) { return s.Time <= clamped; });
		EXPECT_EQ(R.GetCursor(), at->Position);
		EXPECT_EQ(R.GetCursorTicks(), clamped);
		EXPECT_EQ(R.GetAtEnd(), target >= last);
	};

	struct Move {
		int Delta;
		const char* What;
	};
	const Move moves[] = {
		{16, "a step forwards"},
		{5000, "forwards past many frames"},
		{-16, "a step back"},
		{-2000, "back past many frames"},
		{-1000000, "past the start"},
		{-5, "before the start again"},
		{stamps[7].Time, "onto a timestamp"},
		{1000000, "past the end"},
		{1, "on past the end"},
		{-1000000, "from the end to the start"},
	};
	int expected = 0;
	for (const Move& m : moves) {
		const int target = std::max(expected + m.Delta, 0);
		R.MoveCursor(m.Delta);
		expectAt(target, m.What);
		expected = std::min(target, last);
	}

	// Sampled: random moves, small and large, both ways.
	std::mt19937 random(7);
	for (int i = 0; i < 2000; i++) {
		const int delta = (random() % 4 == 0) ? int(random() % 40001) - 20000 : int(random() % 201) - 100;
		const int target = std::max(expected + delta, 0);
		R.MoveCursor(delta);
		expectAt(target, "sampled");
		expected = std::min(target, last);
		if (HasFailure()) break;
	}
}

TEST_F(RecorderTest, MovingTheCursorOfAnEmptyChannelDoesNothing)
{
	R.MoveCursor(500);
	EXPECT_EQ(R.GetCursorTicks(), 0);
	EXPECT_EQ(R.GetCursor(), 0);
	EXPECT_FALSE(R.GetAtEnd());
	const uint8_t *a, *b;
	float f;
	R.GetCurrentChunkPair(RiderStateChunk::TYPE_ID, &a, &b, &f);
	EXPECT_EQ(a, nullptr);
}

TEST_F(RecorderTest, ChunkPairsAreTheFramesAroundTheCursor)
{
	// Every fifth frame has no rider chunk: b skips it, and at it a is missing.
	auto riderInFrame = [](int frame) { return frame % 5 != 3; };
	Record(3000, 16, riderInFrame);
	R.SetMode(Recorder::PLAYBACK, Now);
	const std::vector<Stamp> stamps = Stamps(R);

	// Which frames have a rider, by their timestamps' order.
	std::vector<bool> hasRider;
	for (size_t i = 0; i < stamps.size(); i++) hasRider.push_back(i == 0 || riderInFrame(int(i)));

	for (int t = 0; t <= stamps.back().Time + 10; t += 7) {
		SCOPED_TRACE("cursor at " + std::to_string(t));
		R.MoveCursor(t - R.GetCursorTicks());
		const uint8_t *a, *b;
		float f;
		R.GetCurrentChunkPair(RiderStateChunk::TYPE_ID, &a, &b, &f);

		size_t frame = 0;
		while (frame + 1 < stamps.size() && stamps[frame + 1].Time <= R.GetCursorTicks()) frame++;
		if (!hasRider[frame]) {
			EXPECT_EQ(a, nullptr);
			continue;
		}
		ASSERT_NE(a, nullptr);
		EXPECT_EQ(RiderStateChunk::Decode(a).Location.x, float(stamps[frame].Time));
		size_t next = frame + 1;
		while (next < stamps.size() && !hasRider[next]) next++;
		if (next == stamps.size()) {
			EXPECT_EQ(b, a);
			EXPECT_EQ(f, 0.0f);
			continue;
		}
		EXPECT_EQ(RiderStateChunk::Decode(b).Location.x, float(stamps[next].Time));
		const float expected = float(R.GetCursorTicks() - stamps[frame].Time) / float(stamps[next].Time - stamps[frame].Time);
		EXPECT_FLOAT_EQ(f, expected);
		EXPECT_LT(b, R.GetStream() + R.GetLength());
	}
}

TEST_F(RecorderTest, NewChunkRefusesWhatARecordingCannotHold)
{
	EXPECT_EQ(R.NewChunk(RiderStateChunk::TYPE_ID, RiderStateChunk::PAYLOAD_SIZE), nullptr) << "not recording";
	R.SetMode(Recorder::RECORD, Start);
	struct Case {
		int Type;
		int Size;
	};
	const Case refused[] = {
		{RecordingStream::TIMESTAMP, 4}, // only frames write timestamps, in order
		{2, 46},                         // an unused type
		{RiderStateChunk::TYPE_ID, RiderStateChunk::PAYLOAD_SIZE - 1},
		{GameStateChunk::TYPE_ID, -1},
		{300, 4},
	};
	for (const Case& c : refused) {
		EXPECT_EQ(R.NewChunk(c.Type, c.Size), nullptr) << "type " << c.Type << ", " << c.Size << " bytes";
	}
	uint8_t* payload = R.NewChunk(SprayChunk::TYPE_ID, SprayChunk::PAYLOAD_SIZE);
	ASSERT_NE(payload, nullptr);
	EXPECT_EQ(payload, R.GetStream() + RecordingStream::TIMESTAMP_CHUNK_SIZE + 2);
	EXPECT_EQ(std::count(payload, payload + SprayChunk::PAYLOAD_SIZE, 0), SprayChunk::PAYLOAD_SIZE);
	ExpectValid(R);
}

TEST_F(RecorderTest, AFullChannelStopsGrowingAndSaysSoOnce)
{
	Record(250000, 50);
	EXPECT_LE(R.GetLength(), RecordingStream::CAPACITY);
	EXPECT_GT(R.GetLength(), RecordingStream::CAPACITY - 60);
	ExpectValid(R);
	const auto full = std::count_if(Lines.begin(), Lines.end(), [](const std::string& l) { return l.find("full") != std::string::npos; });
	EXPECT_EQ(full, 1) << "one console line for the whole run";
	EXPECT_TRUE(R.ChannelHasData(Recorder::CHANNEL_FILE));

	// A new recording may fill it again and says so again.
	Record(250000, 50);
	EXPECT_EQ(std::count_if(Lines.begin(), Lines.end(), [](const std::string& l) { return l.find("full") != std::string::npos; }), 2);
}

TEST_F(RecorderTest, ResumingCutsAtTheCheckpointAndRecordsOnFromThere)
{
	Record(5000, 16);
	const std::vector<Stamp> before = Stamps(R);
	R.MoveCursor(-3000); // the rewind
	const int checkpoint = Start + 2000;
	const int resumeAt = Now + 4000;
	R.SetResumePosition(checkpoint, resumeAt);
	for (const Stamp& s : Stamps(R)) EXPECT_LT(s.Time, 2000);
	EXPECT_EQ(Stamps(R).size(), size_t(std::count_if(before.begin(), before.end(), [](const Stamp& s) { return s.Time < 2000; })));
	EXPECT_LT(R.GetCursor(), R.GetLength());
	EXPECT_LE(R.GetCursorTicks(), 2000);

	R.SetMode(Recorder::RECORD, resumeAt);
	EXPECT_EQ(R.GetMode(), Recorder::RECORD);
	EXPECT_EQ(FrameTimes(R).back(), 2000) << "a frame of its own starts at the checkpoint's time";
	WriteFrame(resumeAt);
	for (int t = resumeAt + 16; t <= resumeAt + 1000; t += 16) {
		R.InsertTimestamp(t);
		WriteFrame(t);
	}
	R.SetMode(Recorder::RECORD_PAUSE, resumeAt + 1000);
	const std::vector<int> times = FrameTimes(R);
	EXPECT_GE(times.back(), 2000 + 1000 - 64);
	EXPECT_LE(times.back(), 2000 + 1000);
	ExpectValid(R);
}

TEST_F(RecorderTest, ResumingBeforeTheFirstTimestampEmptiesTheStreamButRecordsOn)
{
	Record(3000, 16);
	R.SetResumePosition(Start - 500, Now + 100);
	EXPECT_EQ(R.GetLength(), 0);
	EXPECT_EQ(R.GetCursor(), 0);
	EXPECT_EQ(R.GetCursorTicks(), 0);

	// Recording resumes a little later than the cut: the stream starts with a timestamp
	// before anything else is written.
	R.SetMode(Recorder::RECORD, Now + 300);
	ASSERT_TRUE(R.IsReadyForStateData());
	WriteFrame(Now + 300);
	for (int t = Now + 316; t <= Now + 1300; t += 16) {
		R.InsertTimestamp(t);
		WriteFrame(t);
	}
	R.SetMode(Recorder::RECORD_PAUSE, Now + 1300);
	ExpectValid(R);
	const std::vector<int> times = FrameTimes(R);
	EXPECT_EQ(times.front(), 200);

	// The start of this recording lies after time 0: moving before it holds at it, so
	// no reader extrapolates.
	R.MoveCursor(-1000000);
	EXPECT_EQ(R.GetCursorTicks(), 200);
	const uint8_t *a, *b;
	float f;
	R.GetCurrentChunkPair(RiderStateChunk::TYPE_ID, &a, &b, &f);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(f, 0.0f);
}

TEST_F(RecorderTest, ChannelsAreSelectedOnlyByTheirIds)
{
	R.SetChannel(Recorder::CHANNEL_LAST_RUN);
	Record(1000, 16);
	R.SetMode(Recorder::RECORD, Now);
	R.SetChannel(2);
	R.SetChannel(-1);
	EXPECT_EQ(R.GetChannel(), Recorder::CHANNEL_LAST_RUN);
	EXPECT_EQ(R.GetMode(), Recorder::RECORD);

	// Switching away stops the recording and keeps it as complete.
	R.SetChannel(Recorder::CHANNEL_FILE);
	EXPECT_EQ(R.GetMode(), Recorder::STOP);
	EXPECT_TRUE(R.ChannelHasData(Recorder::CHANNEL_LAST_RUN));
	EXPECT_FALSE(R.ChannelHasData(Recorder::CHANNEL_FILE));
	EXPECT_EQ(R.GetLength(), 0);

	R.Clear();
	EXPECT_FALSE(R.ChannelHasData(Recorder::CHANNEL_LAST_RUN));
	R.SetChannel(Recorder::CHANNEL_LAST_RUN);
	EXPECT_EQ(R.GetLength(), 0);
}

TEST_F(RecorderTest, HeaderFieldsKeepTheirLimits)
{
	MountainName = std::string(300, 'm');
	R.SetMode(Recorder::RECORD, Start);
	EXPECT_EQ(R.GetHeader().Mountain, std::string(RecordingFile::MAX_MOUNTAIN_NAME, 'm'));
	EXPECT_EQ(R.GetHeader().Version, RecordingFile::CURRENT_VERSION);
	R.SetPlayerName(std::string(100, 'p').c_str());
	EXPECT_EQ(std::string(R.GetPlayerName()), std::string(RecordingFile::MAX_PLAYER_NAME, 'p'));
	R.SetPlayerName("Ann\nBob");
	EXPECT_STREQ(R.GetPlayerName(), "Ann");
	R.SetRunIndex(25);
	EXPECT_EQ(R.GetRunIndex(), -1);
	R.SetRunIndex(3);
	R.SetScore(900);

	// A fresh recording does not inherit the last one's tally.
	R.SetMode(Recorder::STOP, Start);
	R.SetMode(Recorder::RECORD, Start);
	EXPECT_EQ(R.GetScore(), 0);
	EXPECT_STREQ(R.GetPlayerName(), "");
	EXPECT_EQ(R.GetRunIndex(), -1);
}

TEST_F(RecorderTest, PlaybackResumesFromItsPauseAndRestartsOtherwise)
{
	Record(3000, 16);
	R.SetMode(Recorder::PLAYBACK, Now);
	R.MoveCursor(1234);
	R.SetMode(Recorder::PLAYBACK_PAUSE, Now);
	R.SetMode(Recorder::PLAYBACK, Now + 5000);
	EXPECT_EQ(R.GetCursorTicks(), 1234);
	R.SetMode(Recorder::STOP, Now);
	R.SetMode(Recorder::PLAYBACK, Now);
	EXPECT_EQ(R.GetCursorTicks(), 0);
	EXPECT_EQ(R.GetCursor(), 0);
}

} // namespace
