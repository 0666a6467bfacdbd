#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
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

// The most pixels an image may have, as the game's bitmaps (sides up to 16384).
constexpr uint64_t MAX_PIXELS = uint64_t(4096) * 4096;

// Reads an 8-bit RGB Photoshop file of 3 to 16 channels (the name as is: callers add
// the current path), as strictly as the game reads its textures; a missing alpha
// channel is 255. Null for anything else, for a damaged file and for one that is no
// regular file, with the reason in *problem (may be null).
std::unique_ptr<bitmap32> ReadImageData32(const char* fileName, std::string* problem = nullptr);
std::unique_ptr<bitmap32> DecodeImageData32(const uint8_t* data, size_t size, std::string* problem = nullptr);

} // namespace GG_PSDRead
