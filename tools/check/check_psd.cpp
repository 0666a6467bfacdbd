/*
 * Loads a Photoshop image and reports its size, channels, compression and, if the file has one,
 * its resolution.
 */
#include "checkers.h"

#include "image/psdread.h"

#include <cstdio>

std::string SummarizePsd(const std::string& path)
{
	PSDRead::ImageInfo info;
	PSDRead::Load(path, &info);
	char summary[200];
	// Four or more channels are shown as including alpha, and whatever is not PackBits is shown as
	// raw.
	std::snprintf(summary, sizeof summary, "Photoshop image %d x %d, %d channels%s, %s", info.width, info.height,
		info.channels, info.channels >= 4 ? " (alpha)" : "", info.compression == PSDRead::PACKBITS ? "PackBits" : "raw");
	std::string text = summary;
	if (info.hasResolution) {
		// Back from pixels per metre to the pixels per inch the file holds.
		const float toInch = 65536.0f * PSDRead::RESOLUTION_TO_PIXELS_PER_METRE;
		std::snprintf(summary, sizeof summary, ", %.0f x %.0f ppi", info.hres / toInch, info.vres / toInch);
		text += summary;
	}
	return text;
}
