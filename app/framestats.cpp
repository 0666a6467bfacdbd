/*
 * Turns the frame times of the last second into four rates and formats them as one line of text.
 */
#include "app/framestats.h"

#include <algorithm>
#include <cstdio>

namespace FrameStats {

FrameRates ComputeFrameRates(const GameLoop::FrameTime* queue, int count, int currentTicks, int thisFrameMs)
{
	// The longest frame gives the lowest rate and the shortest the highest: frames of 10, 20 and
	// 30 ms give 33.3 and 100, with an average of 3 * 1000 / 60 = 50.
	int frames = 0, sum = 0, largest = 1, smallest = 1000;
	for (int i = 0; i < count; i++) {
		const GameLoop::FrameTime& e = queue[i];
		if (e.Ticks > currentTicks || currentTicks - e.Ticks > 999) continue;
		frames++;
		sum += e.FrameMs;
		largest = std::max(largest, e.FrameMs);
		smallest = std::min(smallest, e.FrameMs);
	}
	FrameRates rates;
	rates.Frames = frames;
	rates.Current = 1000.0f / std::max(thisFrameMs, 1);
	rates.Lowest = 1000.0f / std::max(largest, 1);
	rates.Highest = 1000.0f / std::max(smallest, 1);
	// With no entry in the last second the average is 0.
	rates.Average = frames ? frames * 1000.0f / std::max(sum, 1) : 0.0f;
	return rates;
}

std::string FormatFrameRates(const FrameRates& r)
{
	char text[96];
	std::snprintf(text, sizeof text, "fps: %.1f/%.1f/%.1f/%.1f", r.Current, r.Lowest, r.Highest, r.Average);
	return text;
}

} // namespace FrameStats
