/*
 * Describes an AVI movie from its checked header information; playing time is frames times
 * microseconds per frame, so 50 frames of 40000 us print as 2.000 s.
 */
#include "checkers.h"

#include "render/avi_tools.h"

#include <cstdio>

std::string SummarizeAvi(const std::string& path)
{
	const avi_tools::MovieInfo info = avi_tools::CheckFile(path);
	char summary[200];
	std::snprintf(summary, sizeof summary, "AVI movie %d x %d, 24-bit uncompressed, %d frames per second, %d frames (%.3f s)",
		info.Width, info.Height, info.FramesPerSecond, info.FrameCount, info.FrameCount * (info.UsPerFrame / 1e6));
	return summary;
}
