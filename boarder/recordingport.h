#pragma once

#include "boarder/riderchunks.h"

#include <cstdint>

// How the rider reaches the recorder, which sits above it with the rest of play: the
// game installs these calls when it opens the recorder. Without them the rider records
// nothing and plays nothing back.
namespace RecordingPort {

struct Calls {
	bool (*IsRecording)() = nullptr;       // recording now: write this frame's chunks
	bool (*ShowsRecording)() = nullptr;    // playing back or paused: show the cursor's state
	bool (*IsReadyForStateData)() = nullptr;
	// The payload of a new chunk, or null when the stream has no room.
	uint8_t* (*NewChunk)(int type, int payloadSize) = nullptr;
	// The chunks of a type around the cursor: a, b (a when none follows) and the fraction.
	void (*GetCurrentChunkPair)(int type, const uint8_t** a, const uint8_t** b, float* f) = nullptr;
};

void Install(const Calls& calls);
void Uninstall();

bool IsRecording();
bool ShowsRecording();

// The rider's writer, after its dynamics: when a frame has started, its state chunk and,
// when given, the spray chunk. False when no frame was ready or the stream is full (no
// spray chunk is written without a state chunk).
bool WriteRiderFrame(const RiderStateChunk& state, const SprayChunk* spray);

// The rider's reader during playback: the state at the cursor. False when the
// recording holds none there.
bool ReadRiderState(RiderStateSample* out);
// The two state chunks around the cursor and the fraction of the way from a to b (b
// is a again when none follows); false when the recording holds none there.
bool ReadRiderFrames(RiderStateChunk* a, RiderStateChunk* b, float* f);
// The spray chunks around the cursor; false unless both frames have one with both
// sources active.
bool ReadSpray(SprayChunk* a, SprayChunk* b, float* f);

} // namespace RecordingPort
