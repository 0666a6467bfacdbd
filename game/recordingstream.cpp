/*
 * Checks, measures and walks the chunk stream of a recording. Validate tests each chunk against
 * the layout table and steps on by the size it has just verified; Count then walks with the
 * unchecked inline helpers, so it may only be given a stream that passed. Payload sizes come from
 * the one table, through FindLayout, for both Validate and PayloadSize.
 */
#include "game/recordingstream.h"

#include "core/bytes.h"
#include "core/error.h"
#include "boarder/riderchunks.h"
#include "game/gamestatechunk.h"

namespace RecordingStream {
namespace {

struct ChunkLayout {
	int Type;
	int PayloadSize;
	bool (*IsPlausible)(const uint8_t* payload); // null: every payload of the size is
};

// The chunk types of versions 1 to 4. Any payload of the game's own types and of the
// spray is a possible one; the rider's floats must be numbers on the mountain.
constexpr ChunkLayout VERSION_1_TO_4[] = {
	{TIMESTAMP, TIMESTAMP_PAYLOAD_SIZE, nullptr},
	{RIDER_STATE, RiderStateChunk::PAYLOAD_SIZE, &RiderStateChunk::IsPlausible},
	{GAME_STATE, GameStateChunk::NARROW_PAYLOAD_SIZE, nullptr},
	{SPRAY, SprayChunk::PAYLOAD_SIZE, nullptr},
	{GAME_STATE_WIDE, GameStateChunk::PAYLOAD_SIZE, nullptr},
};
// The table pairs this namespace's type numbers with sizes from the chunk headers, so a number
// changed on one side only must stop the build.
static_assert(RiderStateChunk::TYPE_ID == RIDER_STATE && SprayChunk::TYPE_ID == SPRAY);
static_assert(GameStateChunk::TYPE_ID == GAME_STATE_WIDE && GameStateChunk::NARROW_TYPE_ID == GAME_STATE);

const ChunkLayout* FindLayout(int version, int type)
{
	if (version < 1 || version > 4) return nullptr;
	for (const ChunkLayout& layout : VERSION_1_TO_4)
		if (layout.Type == type) return &layout;
	return nullptr;
}

// Returns all 32 bits, unlike TimestampAt, so that Validate can see and refuse a value with the
// top bit set.
uint32_t RawTimestamp(const uint8_t* stream, int pos)
{
	unsigned value;
	DecodeUInt32(stream, pos + 2, &value);
	return value;
}

} // namespace

int PayloadSize(int version, int type)
{
	const ChunkLayout* layout = FindLayout(version, type);
	return layout ? layout->PayloadSize : -1;
}

int TimestampAt(const uint8_t* stream, int pos)
{
	return static_cast<int>(RawTimestamp(stream, pos) & MAX_TIMESTAMP);
}

void EncodeTimestamp(uint8_t* chunk, int ticks)
{
	// The size byte counts the type byte too: both ends hold 5, the time fills bytes 2 to 5, and
	// the whole chunk takes 7 bytes.
	chunk[0] = TIMESTAMP_PAYLOAD_SIZE + 1;
	chunk[1] = TIMESTAMP;
	EncodeUInt32(chunk, 2, static_cast<unsigned>(ticks));
	chunk[6] = TIMESTAMP_PAYLOAD_SIZE + 1;
}

void Validate(const uint8_t* stream, size_t length, int version, const char* name)
{
	if (length > size_t(CAPACITY)) throw Error::Format("%s: stream of %zu bytes exceeds %d", name, length, CAPACITY);
	const int end = static_cast<int>(length);
	uint32_t lastTimestamp = 0;
	// An empty stream passes, since no chunk is tested, not even for the leading timestamp.
	for (int pos = 0; pos < end;) {
		// Throws, so each test below can rely on those above it: the type byte is read only once
		// it is known to exist, and a payload is examined only at its full size.
		auto fail = [&](const char* what) {
			throw Error::Format("%s: chunk at stream offset %d: %s", name, pos, what);
		};
		const int size = stream[pos];
		if (end - pos < 2) fail("cut short");
		// With size 0 the trailing size would fall on the type byte.
		if (size < 1) fail("size 0");
		// A chunk of size 5 at offset 0 needs 7 bytes; in a stream of 6 it fails here, before its
		// trailing size is read.
		if (pos + size + 2 > end) fail("runs past the end of the stream");
		if (stream[pos + size + 1] != size) fail("trailing size differs from the leading one");
		const int type = stream[pos + 1];
		const ChunkLayout* layout = FindLayout(version, type);
		if (!layout) fail("unknown chunk type");
		if (size - 1 != layout->PayloadSize) fail("payload size wrong for its type");
		if (pos == 0 && type != TIMESTAMP) fail("the stream does not start with a timestamp");
		if (layout->IsPlausible && !layout->IsPlausible(stream + pos + 2)) fail("payload holds impossible values");
		if (type == TIMESTAMP) {
			const uint32_t t = RawTimestamp(stream, pos);
			if (t > MAX_TIMESTAMP) fail("timestamp out of range");
			// Equal times are accepted, so two frames may share a millisecond.
			if (t < lastTimestamp) fail("timestamp earlier than the one before");
			lastTimestamp = t;
		}
		pos += size + 2;
	}
}

Census Count(const uint8_t* stream, size_t length)
{
	Census census;
	const int end = static_cast<int>(length);
	for (int pos = 0; pos < end; pos = NextChunk(stream, pos)) {
		const int type = ChunkTypeAt(stream, pos);
		census.Chunks++;
		// The type comes from a single byte, so it cannot exceed the 256 counters.
		census.ChunksOfType[type]++;
		if (type == TIMESTAMP) {
			census.Frames++;
			census.LastTimestamp = TimestampAt(stream, pos);
		}
	}
	return census;
}

} // namespace RecordingStream
