#pragma once

#include "game/recordingfile.h"
#include "game/recordingstream.h"

#include <cstdint>
#include <memory>

// Records a run while it is played and plays recordings back. Two channels, one for
// a recording loaded from a file and one for the last run, each a stream of up to
// RecordingStream::CAPACITY bytes with its header. A time cursor moves through the
// selected channel; readers ask for the chunks of a type around it and interpolate.
// Recording frames start at most every FRAME_INTERVAL ms of game-loop time; a late
// frame shortens the next interval by up to FRAME_INTERVAL - 1 ms.
class Recorder {
public:
	enum Mode : int {
		STOP = 0,
		PLAYBACK_PAUSE = 1,
		RECORD_PAUSE = 2, // the cursor stands at the end of the recorded stream
		PLAYBACK = 3,     // the cursor is moved by its users
		RECORD = 4,
	};
	enum ChannelID : int { CHANNEL_FILE = 0, CHANNEL_LAST_RUN = 1, CHANNEL_COUNT = 2 };
	static constexpr int FRAME_INTERVAL = 50;

	// What the recorder asks of the program: the loaded mountain's name (null for none)
	// and a console line. Either may be null.
	struct Host {
		const char* (*CurrentMountain)();
		void (*Log)(const char* line);
	};

	explicit Recorder(Host host = Host{nullptr, nullptr});

	// Both channels empty and without a recording; mode STOP, cursor at 0.
	void Clear();

	// Ignored outside the channel ids. Stops first (a recording in progress is kept as
	// complete), then selects the channel with the cursor at 0.
	void SetChannel(int channel);
	int GetChannel() const { return Current; }
	bool ChannelHasData(int channel) const;

	Mode GetMode() const { return CurrentMode; }
	// Values outside the modes are ignored.
	void SetMode(int mode, int ticks);

	// Starts a frame when due; every step while recording.
	void InsertTimestamp(int ticks);
	bool IsReadyForStateData() const { return FrameReady; }
	// The zeroed payload of a new chunk for the caller to fill; null unless recording,
	// when the type is not one a recording holds (or a timestamp, which only frames
	// write) or has another payload size, and when the stream has no room.
	uint8_t* NewChunk(int type, int payloadSize);

	// Moves the cursor time by delta ms (never below 0, never past the last timestamp,
	// which sets the at-end flag). Nothing on an empty stream.
	void MoveCursor(int delta);
	// a: the payload of the type in the cursor's frame (null when that frame has none);
	// b: the next frame's that has one (a when none follows); f: how far the cursor time
	// lies between their frame times.
	void GetCurrentChunkPair(int type, const uint8_t** a, const uint8_t** b, float* f) const;
	int GetCursorTicks() const { return CurrentTicks; }
	int GetCursor() const { return Cursor; }
	bool GetAtEnd() const { return AtEnd; }

	// Cuts the recording back to the recording time of resumeTicks (game-loop time) and
	// continues the clock from there at nowTicks: the stream ends before the first
	// timestamp at or after that time. The cursor and its time are held within the cut.
	void SetResumePosition(int resumeTicks, int nowTicks);

	// The selected channel's header fields.
	void SetScore(int score);
	int GetScore() const;
	void SetPlayerName(const char* name); // at most RecordingFile::MAX_PLAYER_NAME characters
	const char* GetPlayerName() const;
	void SetRunIndex(int run);
	int GetRunIndex() const;
	const RecordingHeader& GetHeader() const;

	// The selected channel's stream.
	const uint8_t* GetStream() const;
	int GetLength() const;
	// Puts a recording read from a file into the selected channel, complete, with the
	// cursor at its start and mode STOP. The stream must have been validated.
	void Install(RecordingFile::Contents contents);

private:
	struct Channel {
		std::unique_ptr<uint8_t[]> Stream{new uint8_t[RecordingStream::CAPACITY]};
		int Length = 0;
		RecordingHeader Header;
	};

	Channel& Selected() { return Channels[Current]; }
	const Channel& Selected() const { return Channels[Current]; }
	void StartRecording(int ticks);
	void ResumeRecording(int ticks);
	void Pause();
	void Stop();
	void StartPlayback(int ticks);
	// Appends the timestamp of a frame; false when the stream is full.
	bool AppendTimestamp(int recordingTicks);
	// The start of the last timestamp chunk before `end` (0 when there is none).
	int LastTimestampBefore(int end) const;
	void ReportFull();
	void Log(const char* line) const;

	Host HostCalls;
	Channel Channels[CHANNEL_COUNT];
	int Current = CHANNEL_FILE;
	Mode CurrentMode = STOP;
	int Cursor = 0;         // the timestamp chunk at or before the cursor time
	int CurrentTicks = 0;   // the cursor time, ms from the recording's start
	int StartTicks = 0;     // game-loop time of recording time 0
	int LastFrameRecorded = 0;
	int LeftoverTicks = 0;  // carried into the next frame interval
	bool FrameReady = false;
	bool AtEnd = false;
	bool FullReported = false;
};
