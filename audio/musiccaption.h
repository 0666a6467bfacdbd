#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// The caption shown when a music track starts: four lines read from the track index
// and their fade in and out on screen.
namespace MusicCaption {

constexpr int LINE_COUNT = 4;
constexpr int LINE_LIMITS[LINE_COUNT] = {50, 50, 80, 80}; // characters per line
constexpr int SHOW_TIME = 8000; // ms
constexpr int FADE_TIME = 1000; // ms, in and out

struct Caption {
	std::string Lines[LINE_COUNT];
};

// Reads one caption per track: blank lines before a caption are skipped, then up to
// four lines follow, an empty line ending the caption early. Longer lines are cut to
// their limit; a track the text does not reach keeps an empty caption.
std::vector<Caption> Parse(std::istream& in, int trackCount);

// Opacity 0..255 at a remaining show time: rising over the first second, falling
// over the last.
int Alpha(int timer);

struct Line {
	const std::string* Text = nullptr;
	int X = 0, Y = 0;
	uint32_t Color = 0; // 0xAARRGGBB
	int ShadowX = 0, ShadowY = 0;
	uint32_t ShadowColor = 0;
};

// Where the lines go on the 640 x 480 overlay screen for a font of fontHeight
// pixels: bottom left, each over a dark shadow.
void Layout(const Caption& caption, int alpha, int fontHeight, Line out[LINE_COUNT]);

} // namespace MusicCaption
