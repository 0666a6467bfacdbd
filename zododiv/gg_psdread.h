#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace GG_PSDRead {

struct bitmap {
	int width = 0;
	int height = 0;
};

// Pixels red | green << 8 | blue << 16 | alpha << 24 (bytes R, G, B, A in memory),
// rows from the top.
struct bitmap32 : bitmap {
	std::vector<uint32_t> pixels;
};

// Reads an 8-bit RGB Photoshop file (the name as is: callers add the current path).
// Missing colour channels are 0, a missing alpha channel 255. Null for anything else
// or for a damaged file.
std::unique_ptr<bitmap32> ReadImageData32(const char* fileName);
std::unique_ptr<bitmap32> DecodeImageData32(const uint8_t* data, size_t size);

} // namespace GG_PSDRead
