#pragma once

#include "core/updatestate.h"

#include <atomic>
#include <mutex>

// The ring of update states between the input sampler thread and the main thread.
// Sixteen slots, full at fifteen. Writers (either thread) take the mutex with
// try-lock only, so neither thread ever blocks; the main thread alone reads and
// advances Rear, and an entry is complete before Front moves past it.
class UpdateRing {
public:
	static constexpr int SLOTS = 16;
	static constexpr int MIN_STEP_MS = 1;
	static constexpr int MAX_STEP_MS = 100;
	static constexpr int SAMPLE_INTERVAL_MS = 16;

	// Fills the control state of a new sample; Input::GetInputState in the game.
	using InputSampler = void (*)(Input::InputState* state, float dt);

	explicit UpdateRing(InputSampler sampler);
	void SetSampler(InputSampler sampler) { Sampler = sampler; }

	// Takes one sample at now (Timer ticks) if the ring has room and the lock is free.
	bool TrySample(int now);
	// Main thread only. Returns false when empty.
	bool TakeOldest(UpdateState* out);
	int Count() const;
	bool Empty() const { return Count() == 0; }

	int NextSampleTime() const { return NextSample.load(); }
	void Reset(int now);

private:
	InputSampler Sampler;
	UpdateState Buffer[SLOTS];
	std::atomic<int> Front{0};
	std::atomic<int> Rear{0};
	std::mutex Mutex;
	int LastSampleTime = 0; // under Mutex
	std::atomic<int> NextSample{0};
};
