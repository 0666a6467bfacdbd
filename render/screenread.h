#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The file side of screen captures, apart from GL so it can be tested headless.
namespace Render {

constexpr int SCREENSHOT_NAME_COUNT = 100;

// The first of "screen00.psd" .. "screen99.psd" for which exists() is false for it and
// for the PNG of the same number; none when all are taken (an old screenshot is never
// overwritten).
std::optional<std::string> NextScreenshotName(const std::function<bool(const std::string&)>& exists);

// A screenshot in the current directory: "screenNN.psd" (the game's own image format)
// and "screenNN.png" beside it (the one players share), each written through a
// temporary file. Message is the line for the player: the names, or why not.
struct ScreenshotResult {
	bool Written = false; // both files
	std::string Message;
};
ScreenshotResult WriteScreenshotPair(const uint32_t* pixels, int width, int height);

// A raw PPM ("P6") of RGBA pixels given bottom row first: rows written top first,
// alpha dropped.
std::vector<uint8_t> EncodePPM(const uint32_t* pixels, int width, int height);

} // namespace Render
