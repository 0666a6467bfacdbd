#include "boarder/riderchunks.h"
#include "game/gamestatechunk.h"
#include "game/recorder.h"

#include <benchmark/benchmark.h>

#include <climits>

namespace {

// A channel filled to its capacity as a run fills it: 16 ms steps, each frame with
// the game's chunk, the rider's and, every other frame, the spray.
Recorder& FullChannel()
{
	static Recorder recorder;
	static bool filled = false;
	if (filled) return recorder;
	recorder.SetMode(Recorder::RECORD, 0);
	for (int ticks = 0, frame = 0; recorder.GetLength() < RecordingStream::CAPACITY - 100; ticks += 16) {
		if (ticks > 0) recorder.InsertTimestamp(ticks);
		if (!recorder.IsReadyForStateData()) continue;
		if (uint8_t* p = recorder.NewChunk(GameStateChunk::TYPE_ID, GameStateChunk::PAYLOAD_SIZE)) {
			GameStateChunk{ticks, 3, ticks / 10}.Encode(p);
		}
		if (uint8_t* p = recorder.NewChunk(RiderStateChunk::TYPE_ID, RiderStateChunk::PAYLOAD_SIZE)) {
			RiderStateChunk rider;
			rider.Location = vec3(float(frame), 0, 0);
			rider.Encode(p);
		}
		if (frame++ % 2 == 0) recorder.NewChunk(SprayChunk::TYPE_ID, SprayChunk::PAYLOAD_SIZE);
	}
	recorder.SetMode(Recorder::STOP, 0);
	recorder.SetMode(Recorder::PLAYBACK, 0);
	filled = true;
	return recorder;
}

// Playback moves the cursor by one step of the loop each update.
void BM_RecordingMoveCursorOneStep(benchmark::State& state)
{
	Recorder& recorder = FullChannel();
	recorder.MoveCursor(-INT_MAX);
	recorder.MoveCursor(recorder.GetCursorTicks() + 60000);
	int direction = 16;
	for (auto _ : state) {
		recorder.MoveCursor(direction);
		direction = -direction;
		benchmark::DoNotOptimize(recorder.GetCursor());
	}
}
BENCHMARK(BM_RecordingMoveCursorOneStep);

// The VCR's "back to the start" from the end of a full channel.
void BM_RecordingMoveCursorEndToStart(benchmark::State& state)
{
	Recorder& recorder = FullChannel();
	for (auto _ : state) {
		state.PauseTiming();
		recorder.MoveCursor(INT_MAX);
		state.ResumeTiming();
		recorder.MoveCursor(-1000000000);
		benchmark::DoNotOptimize(recorder.GetCursor());
	}
	state.counters["bytes"] = recorder.GetLength();
}
BENCHMARK(BM_RecordingMoveCursorEndToStart)->Unit(benchmark::kMicrosecond);

// What the rider reads each update during playback.
void BM_RecordingChunkPair(benchmark::State& state)
{
	Recorder& recorder = FullChannel();
	recorder.MoveCursor(-INT_MAX);
	recorder.MoveCursor(60000);
	for (auto _ : state) {
		const uint8_t *a, *b;
		float f;
		recorder.GetCurrentChunkPair(RiderStateChunk::TYPE_ID, &a, &b, &f);
		benchmark::DoNotOptimize(a);
	}
}
BENCHMARK(BM_RecordingChunkPair);

} // namespace
