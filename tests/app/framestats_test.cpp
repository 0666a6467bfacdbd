#include "app/framestats.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FrameStats, RatesCoverOnlyTheLastSecond)
{
	std::vector<GameLoop::FrameTime> queue = {
		{100, 50},  // more than a second old: ignored
		{1500, 20}, {1520, 20}, {1560, 40}, {1570, 10},
	};
	FrameStats::FrameRates r = FrameStats::ComputeFrameRates(queue.data(), int(queue.size()), 1600, 10);
	EXPECT_EQ(r.Frames, 4);
	EXPECT_FLOAT_EQ(r.Current, 100);
	EXPECT_FLOAT_EQ(r.Lowest, 25);   // the 40 ms frame
	EXPECT_FLOAT_EQ(r.Highest, 100); // the 10 ms frame
	EXPECT_FLOAT_EQ(r.Average, 4 * 1000.0f / 90);
	EXPECT_EQ(FrameStats::FormatFrameRates(r), "fps: 100.0/25.0/100.0/44.4");
}

TEST(FrameStats, ZeroFrameTimesAndAnEmptyQueueDoNotDivideByZero)
{
	// Two views drawn in the same millisecond store frame times of 0.
	std::vector<GameLoop::FrameTime> zeros(200, {1000, 0});
	FrameStats::FrameRates r = FrameStats::ComputeFrameRates(zeros.data(), 200, 1000, 0);
	EXPECT_EQ(r.Frames, 200);
	EXPECT_FLOAT_EQ(r.Current, 1000);
	EXPECT_FLOAT_EQ(r.Highest, 1000);
	EXPECT_FLOAT_EQ(r.Average, 200000);

	std::vector<GameLoop::FrameTime> empty(200); // all at tick 0, a long time ago
	r = FrameStats::ComputeFrameRates(empty.data(), 200, 50000, 16);
	EXPECT_EQ(r.Frames, 0);
	EXPECT_FLOAT_EQ(r.Average, 0);
	EXPECT_FLOAT_EQ(r.Lowest, 1000);
}
