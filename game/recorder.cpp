/*
 * Records game state as a stream of chunks in time order and moves a cursor through it for
 * playback. While recording, InsertTimestamp opens a frame when one is due and NewChunk appends
 * payloads behind it, so a payload's time is that of the last timestamp before it. For playback,
 * MoveCursor picks the frame and GetCurrentChunkPair finds the payloads to interpolate. Both
 * channels share one mode, cursor and clock, and a stream must begin with a timestamp because the
 * cursor at 0 is read as one.
 */
#include "game/recorder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

using namespace RecordingStream;

Recorder::Recorder(Host host) : HostCalls(host)
{
}

void Recorder::Log(const char* line) const
{
	if (HostCalls.Log) HostCalls.Log(line);
}

void Recorder::ReportFull()
{
	// Every chunk refused for lack of room comes here; the flag, cleared by StartRecording, lets
	// one message through per recording.
	if (FullReported) return;
	FullReported = true;
	char line[80];
	std::snprintf(line, sizeof line, "The recording is full (%d bytes): the rest of the run is not kept.", CAPACITY);
	Log(line);
}

void Recorder::Clear()
{
	for (Channel& channel : Channels) {
		channel.Length = 0;
		channel.Header = RecordingHeader();
	}
	CurrentMode = STOP;
	Cursor = 0;
	CurrentTicks = 0;
	FrameReady = false;
	AtEnd = false;
}

void Recorder::SetChannel(int channel)
{
	if (channel < 0 || channel >= CHANNEL_COUNT) return;
	// Must come before the selection changes: Stop marks the selected channel's recording as
	// complete, which has to be the old channel's.
	Stop();
	Current = channel;
	Cursor = 0;
	CurrentTicks = 0;
	AtEnd = false;
}

bool Recorder::ChannelHasData(int channel) const
{
	if (channel < 0 || channel >= CHANNEL_COUNT) return false;
	return Channels[channel].Header.Valid && Channels[channel].Length > 0;
}

void Recorder::SetMode(int mode, int ticks)
{
	switch (mode) {
	case RECORD:
		// Only a paused recording is continued. RECORD in another mode, RECORD itself included,
		// discards the channel's stream and starts over.
		if (CurrentMode == RECORD_PAUSE) ResumeRecording(ticks);
		else StartRecording(ticks);
		break;
	case PLAYBACK:
		StartPlayback(ticks);
		break;
	case PLAYBACK_PAUSE:
	case RECORD_PAUSE:
		Pause();
		break;
	case STOP:
		Stop();
		break;
	default:
		break;
	}
}

void Recorder::StartRecording(int ticks)
{
	Channel& channel = Selected();
	channel.Header = RecordingHeader();
	channel.Header.Version = RecordingFile::CURRENT_VERSION;
	const char* mountain = HostCalls.CurrentMountain ? HostCalls.CurrentMountain() : nullptr;
	channel.Header.Mountain = RecordingFile::CleanName(mountain ? mountain : "", RecordingFile::MAX_MOUNTAIN_NAME);
	channel.Length = 0;
	Cursor = 0;
	CurrentTicks = 0;
	StartTicks = ticks;
	AtEnd = false;
	FullReported = false;
	CurrentMode = RECORD;
	// A fresh recording begins with the frame at time 0, whatever the loop's clock
	// says; the first interval is then shortened by the most a late frame carries.
	FrameReady = AppendTimestamp(0);
	LastFrameRecorded = ticks;
	// With 49 ms carried over, a step 1 ms later already counts as 1 + 49 = 50 and starts the next
	// frame.
	LeftoverTicks = FRAME_INTERVAL - 1;
}

void Recorder::ResumeRecording(int ticks)
{
	Channel& channel = Selected();
	channel.Header.Version = RecordingFile::CURRENT_VERSION;
	// Until Pause or Stop completes it again, ChannelHasData and StartPlayback treat the channel
	// as having no recording.
	channel.Header.Valid = false;
	const bool empty = channel.Length == 0;
	int now = std::max(ticks - StartTicks, 0);
	// Times must not fall along the stream: with a last timestamp of 900 and a clock that gives
	// 850, the new frame gets 900.
	if (!empty) now = std::max(now, TimestampAt(channel.Stream.get(), LastTimestampBefore(channel.Length)));
	CurrentMode = RECORD;
	AtEnd = false;
	// The chunks of this step belong to a frame of their own: appended to the frame
	// before the cut they would stand at the wrong time, and in an emptied stream they
	// would come before any timestamp.
	FrameReady = AppendTimestamp(now);
	LastFrameRecorded = ticks;
	LeftoverTicks = 0;
	if (empty) {
		Cursor = 0;
		CurrentTicks = now;
	}
}

void Recorder::Pause()
{
	Channel& channel = Selected();
	if (CurrentMode == PLAYBACK) {
		CurrentMode = PLAYBACK_PAUSE;
	} else if (CurrentMode == RECORD) {
		CurrentMode = RECORD_PAUSE;
		FrameReady = false;
		Cursor = 0;
		CurrentTicks = 0;
		if (channel.Length > 0) {
			// The cursor goes to the last frame, so readers get the moment at which recording was
			// paused.
			Cursor = LastTimestampBefore(channel.Length);
			CurrentTicks = TimestampAt(channel.Stream.get(), Cursor);
			AtEnd = true;
			channel.Header.Valid = true;
		}
	} else if (CurrentMode == STOP) {
		Stop();
	}
	// Already paused: pausing again keeps the pause (a second pause must not turn a
	// paused recording into a stopped one that the next RECORD would start over).
}

void Recorder::Stop()
{
	// Only a recording's cursor is sent back to the start; stopping playback leaves it where it
	// is.
	if (CurrentMode == RECORD || CurrentMode == RECORD_PAUSE) {
		CurrentTicks = 0;
		Cursor = 0;
		if (Selected().Length > 0) Selected().Header.Valid = true;
	}
	CurrentMode = STOP;
	FrameReady = false;
}

void Recorder::StartPlayback(int ticks)
{
	const Channel& channel = Selected();
	if (!channel.Header.Valid || channel.Length == 0) {
		Stop();
		return;
	}
	if (CurrentMode == PLAYBACK_PAUSE) {
		// Shifts the start so that the clock agrees with the cursor again: paused at 1200 and
		// continued at 5000, StartTicks becomes 3800.
		StartTicks = ticks - CurrentTicks;
	} else {
		Cursor = 0;
		CurrentTicks = 0;
		StartTicks = ticks;
		AtEnd = false;
	}
	FrameReady = false;
	CurrentMode = PLAYBACK;
}

bool Recorder::AppendTimestamp(int recordingTicks)
{
	Channel& channel = Selected();
	if (channel.Length + TIMESTAMP_CHUNK_SIZE > CAPACITY) {
		ReportFull();
		return false;
	}
	EncodeTimestamp(channel.Stream.get() + channel.Length, std::max(recordingTicks, 0));
	channel.Length += TIMESTAMP_CHUNK_SIZE;
	return true;
}

void Recorder::InsertTimestamp(int ticks)
{
	if (CurrentMode != RECORD) return;
	// With the last frame at 1000 and nothing left over, a step at 1048 is too early. One at 1070
	// starts a frame and carries 20, so the next is due at 1100, not 1120.
	const int elapsed = ticks + LeftoverTicks - LastFrameRecorded;
	if (elapsed < FRAME_INTERVAL) {
		FrameReady = false;
		return;
	}
	// The cap keeps a long stall from being made up by a burst of frames: 500 ms elapsed carries
	// 49, not 450.
	LeftoverTicks = std::clamp(elapsed - FRAME_INTERVAL, 0, FRAME_INTERVAL - 1);
	LastFrameRecorded = ticks;
	const Channel& channel = Selected();
	int now = ticks - StartTicks;
	// Recording time never runs backwards, even if the loop's clock did.
	if (channel.Length > 0) now = std::max(now, TimestampAt(channel.Stream.get(), LastTimestampBefore(channel.Length)));
	FrameReady = AppendTimestamp(now);
}

uint8_t* Recorder::NewChunk(int type, int payloadSize)
{
	if (CurrentMode != RECORD || type == TIMESTAMP) return nullptr;
	if (payloadSize < 0 || PayloadSize(RecordingFile::CURRENT_VERSION, type) != payloadSize) return nullptr;
	Channel& channel = Selected();
	if (channel.Length == 0) return nullptr; // no frame to belong to
	if (channel.Length + payloadSize + FRAMING_BYTES > CAPACITY) {
		ReportFull();
		return nullptr;
	}
	uint8_t* chunk = channel.Stream.get() + channel.Length;
	// The size byte counts type and payload and stands at both ends, so the stream can be walked
	// from behind too. A payload of 12 bytes stores 13 twice and takes 15 bytes in all.
	chunk[0] = static_cast<uint8_t>(payloadSize + 1);
	chunk[1] = static_cast<uint8_t>(type);
	std::memset(chunk + 2, 0, payloadSize);
	chunk[payloadSize + 2] = static_cast<uint8_t>(payloadSize + 1);
	// The chunk belongs to the stream before the caller fills it; thanks to the zeroing, a payload
	// left alone holds zeros and not bytes of an earlier recording.
	channel.Length += payloadSize + FRAMING_BYTES;
	return chunk + 2;
}

int Recorder::LastTimestampBefore(int end) const
{
	const uint8_t* s = Selected().Stream.get();
	// The end given must be a chunk boundary, since the walk steps back chunk by chunk from there.
	int pos = end;
	while (pos > 0) {
		pos = PreviousChunk(s, pos);
		if (pos <= 0) return 0;
		if (ChunkTypeAt(s, pos) == TIMESTAMP) return pos;
	}
	return 0;
}

void Recorder::MoveCursor(int delta)
{
	const Channel& channel = Selected();
	const uint8_t* s = channel.Stream.get();
	const int length = channel.Length;
	if (length == 0) return;
	const int target = static_cast<int>(std::clamp<long long>((long long)CurrentTicks + delta, 0, INT_MAX));
	AtEnd = false;

	// Walks back until the cursor's frame is not after the target, then forward while the next
	// frame is not either. With frames at 0, 50 and 100 and the cursor time at 60, a delta of 30
	// stays on frame 50 at time 90; a delta of 45 ends on frame 100, held at 100 with AtEnd set.
	int t = TimestampAt(s, Cursor);
	while (target < t) {
		if (Cursor <= 0) {
			// Before the first frame (a stream cut and resumed may start later than 0):
			// the cursor time holds at that frame, so no reader extrapolates backwards.
			Cursor = 0;
			CurrentTicks = t;
			return;
		}
		int pos = Cursor;
		do pos = PreviousChunk(s, pos);
		while (pos > 0 && ChunkTypeAt(s, pos) != TIMESTAMP);
		Cursor = std::max(pos, 0);
		t = TimestampAt(s, Cursor);
	}
	for (;;) {
		int pos = NextChunk(s, Cursor);
		while (pos < length && ChunkTypeAt(s, pos) != TIMESTAMP) pos = NextChunk(s, pos);
		if (pos >= length) {
			CurrentTicks = t;
			AtEnd = true;
			return;
		}
		const int next = TimestampAt(s, pos);
		if (next > target) {
			CurrentTicks = target;
			return;
		}
		// Of frames with equal times, which a resumed recording may hold, the cursor ends on the
		// last.
		Cursor = pos;
		t = next;
	}
}

void Recorder::GetCurrentChunkPair(int type, const uint8_t** a, const uint8_t** b, float* f) const
{
	*a = nullptr;
	*b = nullptr;
	*f = 0;
	const Channel& channel = Selected();
	const uint8_t* s = channel.Stream.get();
	const int length = channel.Length;
	if (length == 0 || type == TIMESTAMP) return;

	int t0 = TimestampAt(s, Cursor);
	int pos = NextChunk(s, Cursor);
	for (; pos < length; pos = NextChunk(s, pos)) {
		const int chunkType = ChunkTypeAt(s, pos);
		if (chunkType == type) break;
		// A later timestamp before any payload of the type means the cursor's frame has none; one
		// not after the cursor time becomes the frame searched.
		if (chunkType == TIMESTAMP) {
			t0 = TimestampAt(s, pos);
			if (t0 > CurrentTicks) return;
		}
	}
	if (pos >= length) return;
	*a = *b = PayloadAt(s, pos);

	// Stays -1 until a timestamp is passed, so a second payload in the same frame is not taken for
	// b. With payloads at 100 and 150 and the cursor time at 120, f is 20 / 50 = 0.4.
	int t1 = -1;
	for (pos = NextChunk(s, pos); pos < length; pos = NextChunk(s, pos)) {
		const int chunkType = ChunkTypeAt(s, pos);
		if (chunkType == TIMESTAMP) {
			t1 = TimestampAt(s, pos);
		} else if (chunkType == type && t1 >= 0) {
			*b = PayloadAt(s, pos);
			if (t1 > t0) *f = std::clamp(float(CurrentTicks - t0) / float(t1 - t0), 0.0f, 1.0f);
			return;
		}
	}
}

void Recorder::SetResumePosition(int resumeTicks, int nowTicks)
{
	Channel& channel = Selected();
	const uint8_t* s = channel.Stream.get();
	// Uses the old StartTicks, so it must come before the next line. With StartTicks 1000,
	// resumeTicks 4000 and nowTicks 9000, the recording time is 3000 and StartTicks becomes 6000.
	const int resume = std::max(resumeTicks - StartTicks, 0);
	StartTicks = nowTicks - resume;
	for (int pos = 0; pos < channel.Length; pos = NextChunk(s, pos)) {
		if (ChunkTypeAt(s, pos) == TIMESTAMP && TimestampAt(s, pos) >= resume) {
			channel.Length = pos;
			break;
		}
	}
	// A cursor beyond the cut would still read old bytes in the buffer, so it moves to the last
	// frame left.
	if (Cursor >= channel.Length) {
		Cursor = channel.Length > 0 ? LastTimestampBefore(channel.Length) : 0;
		AtEnd = false;
	}
	CurrentTicks = std::min(CurrentTicks, resume);
	// The frame opened in this step may have been cut; chunks written now would land in an older
	// one.
	if (CurrentMode == RECORD) FrameReady = false;
}

void Recorder::SetScore(int score)
{
	Selected().Header.Score = score;
}

int Recorder::GetScore() const
{
	return Selected().Header.Score;
}

void Recorder::SetPlayerName(const char* name)
{
	Selected().Header.PlayerName = RecordingFile::CleanName(name ? name : "", RecordingFile::MAX_PLAYER_NAME);
}

const char* Recorder::GetPlayerName() const
{
	return Selected().Header.PlayerName.c_str();
}

void Recorder::SetRunIndex(int run)
{
	Selected().Header.RunIndex = RecordingFile::IsRunIndex(run) ? run : -1;
}

int Recorder::GetRunIndex() const
{
	return Selected().Header.RunIndex;
}

const RecordingHeader& Recorder::GetHeader() const
{
	return Selected().Header;
}

const uint8_t* Recorder::GetStream() const
{
	return Selected().Stream.get();
}

int Recorder::GetLength() const
{
	return Selected().Length;
}

void Recorder::Install(RecordingFile::Contents contents)
{
	// Comes first because it may mark the old header valid and move the cursor, which the lines
	// below then overwrite.
	Stop();
	Channel& channel = Selected();
	const int length = static_cast<int>(std::min<size_t>(contents.Stream.size(), CAPACITY));
	std::memcpy(channel.Stream.get(), contents.Stream.data(), length);
	channel.Length = length;
	channel.Header = std::move(contents.Header);
	channel.Header.Valid = true;
	Cursor = 0;
	CurrentTicks = 0;
	AtEnd = false;
}
