#pragma once

#include <cstdint>
#include <vector>

// PNG pictures for sharing: 8-bit RGB (the alpha channel dropped), compressed.
namespace PNGWrite {

// Encodes width x height RGBA pixels, rows given bottom row first when bottomRowFirst
// (as the screen read-back delivers them), else top row first. Throws Error for a
// size outside 1 ... 65535 a side or when the encoder fails.
std::vector<uint8_t> Encode(const uint32_t* pixels, int width, int height, bool bottomRowFirst);

} // namespace PNGWrite
