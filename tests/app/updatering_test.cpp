/*
 * Drives the update ring with chosen times and a sampler that numbers its calls, so each update
 * taken out tells which sample it came from.
 */
#include "app/updatering.h"

#include <gtest/gtest.h>

namespace {

int SamplesTaken = 0;
float LastDt = 0;

void CountingSampler(Input::InputState* state, float dt)
{
	SamplesTaken++;
	LastDt = dt;
	state->Pitch = static_cast<float>(SamplesTaken);
}

} // namespace

TEST(UpdateRing, StepsAreMeasuredBetweenSamplesAndClampedTo1To100Ms)
{
	UpdateRing ring(&CountingSampler);
	ring.Reset(1000);
	// Deltas count from the previous sample's own time: 3017 is 2000 ms after 1017 and is cut to
	// 100, yet 3050 gives 33, so time lost to the clamp is not carried over.
	struct Step {
		int now;
		int expectedDelta;
	} steps[] = {{1016, 16}, {1016, 1}, {1017, 1}, {3017, 100}, {3050, 33}};
	for (const Step& s : steps) {
		ASSERT_TRUE(ring.TrySample(s.now));
		UpdateState state;
		ASSERT_TRUE(ring.TakeOldest(&state));
		EXPECT_EQ(state.Ticks, s.now);
		EXPECT_EQ(state.DeltaTicks, s.expectedDelta) << "at " << s.now;
		EXPECT_FLOAT_EQ(state.DeltaT, s.expectedDelta * 0.001f);
		EXPECT_FLOAT_EQ(LastDt, state.DeltaT);
		EXPECT_EQ(ring.NextSampleTime(), s.now + 16);
	}
}

TEST(UpdateRing, HoldsFifteenAndKeepsOrderAcrossTheWrap)
{
	UpdateRing ring(&CountingSampler);
	ring.Reset(0);
	SamplesTaken = 0;
	int now = 0;
	int expectedPitch = 1;
	for (int round = 0; round < 3; round++) {
		for (int i = 0; i < 15; i++) EXPECT_TRUE(ring.TrySample(now += 16));
		EXPECT_EQ(ring.Count(), 15);
		// A refused sample must not reach the sampler: round two expects pitch 16 first, and a
		// call here would make it 17.
		EXPECT_FALSE(ring.TrySample(now += 16)); // full: one slot always stays free
		for (int i = 0; i < 15; i++) {
			UpdateState state;
			ASSERT_TRUE(ring.TakeOldest(&state));
			EXPECT_EQ(state.Inputs.Pitch, expectedPitch++);
		}
		UpdateState state;
		EXPECT_FALSE(ring.TakeOldest(&state));
	}
}
