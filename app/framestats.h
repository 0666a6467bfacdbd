#pragma once

#include "app/gameloop.h"

#include <string>

// The frame-rate display: current, lowest, highest and average frames per second
// over the last second of the frame-time queue.
namespace FrameStats {

struct FrameRates {
	float Current = 0, Lowest = 0, Highest = 0, Average = 0;
	int Frames = 0; // entries in the last second
};

// queue holds the last frames oldest first (GameLoop::GetFrameTimes). A frame time of
// 0 ms (two views in one millisecond) counts as 1 ms, so no rate divides by zero.
FrameRates ComputeFrameRates(const GameLoop::FrameTime* queue, int count, int currentTicks, int thisFrameMs);
std::string FormatFrameRates(const FrameRates& rates);

} // namespace FrameStats
