/*
 * Each accepted sample is stamped, given a clamped step and filled with input before the front
 * index publishes it; taking copies the oldest entry before its slot is given back.
 */
#include "app/updatering.h"

#include <algorithm>

UpdateRing::UpdateRing(InputSampler sampler) : Sampler(sampler)
{
}

int UpdateRing::Count() const
{
	// Adding SLOTS keeps a wrapped difference positive: Front 2 and Rear 14 give (2 - 14 + 16) %
	// 16 = 4.
	return (Front.load() - Rear.load() + SLOTS) % SLOTS;
}

void UpdateRing::Reset(int now)
{
	std::lock_guard<std::mutex> lock(Mutex);
	Front.store(0);
	Rear.store(0);
	LastSampleTime = now;
	NextSample.store(now);
}

bool UpdateRing::TrySample(int now)
{
	if (Count() >= SLOTS - 1) return false;
	std::unique_lock<std::mutex> lock(Mutex, std::try_to_lock);
	if (!lock.owns_lock()) return false;
	if (Count() >= SLOTS - 1) return false; // the other thread filled it meanwhile

	int front = Front.load();
	UpdateState& slot = Buffer[front];
	slot.Ticks = now;
	slot.DeltaTicks = std::clamp(now - LastSampleTime, MIN_STEP_MS, MAX_STEP_MS);
	slot.DeltaT = slot.DeltaTicks * 0.001f;
	if (Sampler) Sampler(&slot.Inputs, slot.DeltaT);

	LastSampleTime = now;
	NextSample.store(now + SAMPLE_INTERVAL_MS);
	Front.store((front + 1) % SLOTS);
	return true;
}

bool UpdateRing::TakeOldest(UpdateState* out)
{
	if (Empty()) return false;
	int rear = Rear.load();
	*out = Buffer[rear];
	// Moves only after the copy, since a writer may then refill the slot.
	Rear.store((rear + 1) % SLOTS);
	return true;
}
