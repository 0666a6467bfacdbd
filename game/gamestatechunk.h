#pragma once

#include "core/updatestate.h"

#include <cstdint>

// The game's chunk of a recording frame: the run timer, the rewinds left and the
// current player's score, so playback shows the HUD as it was.
//
// Older recordings hold the 5-byte layout (type 3): the timer in 10 ms steps as an
// unsigned 16-bit value, which wraps after 655.35 s, the rewinds as a byte and the
// score as a signed 16-bit value, which wraps at 32768. Recordings are written with the
// 9-byte layout (type 5): timer in ms and score as signed 32-bit values. Both are read.
struct GameStateChunk {
	static constexpr int TYPE_ID = 5;
	static constexpr int PAYLOAD_SIZE = 9;
	static constexpr int NARROW_TYPE_ID = 3;
	static constexpr int NARROW_PAYLOAD_SIZE = 5;

	int TimerTicks = 0;
	int RewindsAllowed = 0;
	int Score = 0;

	// The timer held to 0 and up, the rewinds to 0 .. 255.
	void Encode(uint8_t* payload) const;
	static GameStateChunk Decode(const uint8_t* payload);
	// The older layout; values beyond its range are held to its limits, not wrapped.
	void EncodeNarrow(uint8_t* payload) const;
	static GameStateChunk DecodeNarrow(const uint8_t* payload);

	bool operator==(const GameStateChunk&) const = default;
};

// The state between frames a and b at fraction f: the timer runs on between them, the
// rewinds and the score are frame a's.
GameStateChunk InterpolateGameState(const GameStateChunk& a, const GameStateChunk& b, float f);
// The same for the older layout, whose timer interpolates in its 10 ms steps.
GameStateChunk InterpolateNarrowGameState(const uint8_t* a, const uint8_t* b, float f);

namespace GameStateRecording {

// One step of the game module: while recording and a frame has started, the chunk of
// the game's state now; while the player watches a recording (or its rewind), the
// timer, the score and, outside the rewind, the rewinds left as recorded.
void Update(const UpdateState& state);

} // namespace GameStateRecording
