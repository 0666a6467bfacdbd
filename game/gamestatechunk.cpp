/*
 * Packs the run timer, rewinds and score into recording chunks and puts them back on playback.
 * Update drives this: in record mode Write fills a new wide chunk, and in playback or rewind mode
 * Read fetches the current chunk pair, blends it and Update hands the result to the game. No state
 * is kept here between steps.
 */
#include "game/gamestatechunk.h"

#include "core/bytes.h"
#include "core/config.h"
#include "game/game.h"
#include "game/recording.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int NARROW_TIMER_STEP = 10; // ms per unit of the older layout's timer

int32_t DecodeInt32(const uint8_t* payload, int pos)
{
	unsigned value;
	DecodeUInt32(payload, pos, &value);
	return static_cast<int32_t>(value);
}

// The difference is taken in double, so it can't overflow int when a and b lie far apart. The
// offset is cut towards zero: 1000 and 1033 at 0.5 give 16.5, then 16, so 1016.
int InterpolateTicks(int a, int b, float f)
{
	return static_cast<int>(a + static_cast<long long>((static_cast<double>(b) - a) * f));
}

} // namespace

void GameStateChunk::Encode(uint8_t* payload) const
{
	EncodeUInt32(payload, 0, static_cast<unsigned>(std::max(TimerTicks, 0)));
	// Without the clamp the cast would wrap: 300 rewinds would be stored as 44, not 255.
	payload[4] = static_cast<uint8_t>(std::clamp(RewindsAllowed, 0, 255));
	EncodeUInt32(payload, 5, static_cast<unsigned>(Score));
}

GameStateChunk GameStateChunk::Decode(const uint8_t* payload)
{
	GameStateChunk c;
	c.TimerTicks = std::max(DecodeInt32(payload, 0), 0);
	c.RewindsAllowed = payload[4];
	c.Score = DecodeInt32(payload, 5);
	return c;
}

void GameStateChunk::EncodeNarrow(uint8_t* payload) const
{
	// The division drops what is left of a step: 12345 ms is stored as 1234 and reads back as
	// 12340. The top value, 65535, stands for 655350 ms.
	EncodeUInt16(payload, 0, static_cast<unsigned short>(std::clamp(TimerTicks / NARROW_TIMER_STEP, 0, 65535)));
	payload[2] = static_cast<uint8_t>(std::clamp(RewindsAllowed, 0, 255));
	// The casts keep the two's complement bits: -5 is stored as 65531, and the int16_t cast in
	// DecodeNarrow makes it -5 again.
	EncodeUInt16(payload, 3, static_cast<unsigned short>(static_cast<int16_t>(std::clamp(Score, -32768, 32767))));
}

GameStateChunk GameStateChunk::DecodeNarrow(const uint8_t* payload)
{
	unsigned short timer, score;
	DecodeUInt16(payload, 0, &timer);
	DecodeUInt16(payload, 3, &score);
	GameStateChunk c;
	c.TimerTicks = timer * NARROW_TIMER_STEP;
	c.RewindsAllowed = payload[2];
	c.Score = static_cast<int16_t>(score);
	return c;
}

GameStateChunk InterpolateGameState(const GameStateChunk& a, const GameStateChunk& b, float f)
{
	GameStateChunk c = a;
	c.TimerTicks = InterpolateTicks(a.TimerTicks, b.TimerTicks, f);
	return c;
}

GameStateChunk InterpolateNarrowGameState(const uint8_t* a, const uint8_t* b, float f)
{
	unsigned short timerA, timerB;
	DecodeUInt16(a, 0, &timerA);
	DecodeUInt16(b, 0, &timerB);
	GameStateChunk c = GameStateChunk::DecodeNarrow(a);
	// Multiplying last keeps fractions of a step: 100 and 103 at 0.5 give 101.5 steps, so 1015 ms
	// and not 1010.
	c.TimerTicks = static_cast<int>((timerA + (float(timerB) - float(timerA)) * f) * NARROW_TIMER_STEP);
	return c;
}

namespace GameStateRecording {
namespace {

int RewindsAllowed()
{
	return Config::IsOpen() ? Config::GetInt("RewindsAllowed") : 0;
}

void Write()
{
	uint8_t* payload = Recording::NewChunk(GameStateChunk::TYPE_ID, GameStateChunk::PAYLOAD_SIZE);
	if (!payload) return;
	GameStateChunk chunk;
	chunk.TimerTicks = Game::GetTimer();
	chunk.RewindsAllowed = RewindsAllowed();
	chunk.Score = Game::GetScore();
	chunk.Encode(payload);
}

// The recorded state at the cursor: the wide chunks of this program's recordings,
// else the narrow ones of older files.
bool Read(GameStateChunk* out)
{
	const uint8_t* a = nullptr;
	const uint8_t* b = nullptr;
	float f = 0;
	Recording::GetCurrentChunkPair(GameStateChunk::TYPE_ID, &a, &b, &f);
	if (a) {
		*out = InterpolateGameState(GameStateChunk::Decode(a), GameStateChunk::Decode(b), f);
		return true;
	}
	Recording::GetCurrentChunkPair(GameStateChunk::NARROW_TYPE_ID, &a, &b, &f);
	// *out is untouched on false, and Update then leaves the game's own values alone.
	if (!a) return false;
	*out = InterpolateNarrowGameState(a, b, f);
	return true;
}

} // namespace

void Update(const UpdateState&)
{
	if (Recording::GetMode() == Recorder::RECORD && Recording::IsReadyForStateData()) Write();

	const auto getUIMode = Game::GetModuleHooks().GetUIMode;
	// The hook may be null; -1 then stands for no mode, so nothing is called through it.
	const int uiMode = getUIMode ? getUIMode() : -1;
	if (uiMode != Game::MODE_PLAYBACK && uiMode != Game::MODE_SHOWREWIND) return;
	GameStateChunk recorded;
	if (!Read(&recorded)) return;
	Game::SetTimer(recorded.TimerTicks);
	// The rewind shows the run going back, but the rewinds left are the ones now.
	if (uiMode == Game::MODE_PLAYBACK && Config::IsOpen()) Config::SetInt("RewindsAllowed", recorded.RewindsAllowed);
	Game::SetScore(recorded.Score);
}

} // namespace GameStateRecording
