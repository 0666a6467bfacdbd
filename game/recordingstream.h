#pragma once

#include <cstddef>
#include <cstdint>

// The chunk stream of a recording. Every chunk is a size byte s, a type byte, s - 1
// payload bytes and s again: the leading size steps forward (next chunk at p + s + 2),
// the trailing one steps back (the chunk before p starts at p - s' - 2, s' the byte at
// p - 1). A frame is a timestamp chunk (its time in ms from the recording's start, a
// little-endian uint32) followed by the state chunks written in the same step: game
// state, rider state, then spray when there is one.
namespace RecordingStream {

constexpr int CAPACITY = 300000;
constexpr int FRAMING_BYTES = 3;     // leading size, type, trailing size
constexpr int MAX_PAYLOAD_SIZE = 254; // the size byte holds payload + 1
constexpr int TIMESTAMP_PAYLOAD_SIZE = 4;
constexpr int TIMESTAMP_CHUNK_SIZE = TIMESTAMP_PAYLOAD_SIZE + FRAMING_BYTES;
// Recording times are ints everywhere else.
constexpr uint32_t MAX_TIMESTAMP = 0x7FFFFFFF;

enum ChunkType : int {
	TIMESTAMP = 0,
	RIDER_STATE = 1,
	GAME_STATE = 3,      // timer in 10 ms steps and score in 16 bits (older recordings)
	SPRAY = 4,
	GAME_STATE_WIDE = 5, // timer in ms and score in 32 bits
};

// The payload size of a chunk type in streams of a file version, or -1 when that
// version has no such type. Versions 1 to 4 share one table; a later version that
// tells several riders' chunks apart extends it here.
int PayloadSize(int version, int type);

// Throws Error "<name>: chunk at stream offset N: <what>" unless every chunk of the
// stream is framed within its length with equal sizes, of a known type with that
// type's payload size and a plausible payload, the first chunk is a timestamp and the
// timestamps never decrease.
void Validate(const uint8_t* stream, size_t length, int version, const char* name);

// Walking a validated stream.
inline int ChunkTypeAt(const uint8_t* stream, int pos) { return stream[pos + 1]; }
inline const uint8_t* PayloadAt(const uint8_t* stream, int pos) { return stream + pos + 2; }
inline int NextChunk(const uint8_t* stream, int pos) { return pos + stream[pos] + 2; }
inline int PreviousChunk(const uint8_t* stream, int pos) { return pos - stream[pos - 1] - 2; }
int TimestampAt(const uint8_t* stream, int pos);
void EncodeTimestamp(uint8_t* chunk, int ticks); // all seven bytes

// What a stream holds, for velmora-check.
struct Census {
	int Chunks = 0;
	int Frames = 0;
	int ChunksOfType[256] = {};
	int LastTimestamp = 0;
};
Census Count(const uint8_t* stream, size_t length);

} // namespace RecordingStream
