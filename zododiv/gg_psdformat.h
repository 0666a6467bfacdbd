#pragma once

// The layout of the Photoshop file subset the library reads and its font tool writes:
// big-endian numbers, a fixed header, three skipped sections, then the channel planes
// raw or run-length (PackBits) encoded.

#include <cstdint>

namespace GG_PSDFormat {

constexpr char SIGNATURE[4] = {'8', 'B', 'P', 'S'};
constexpr uint16_t VERSION = 1;
constexpr int RESERVED_BYTES = 6;
constexpr uint16_t MAX_CHANNELS = 16;
constexpr uint16_t DEPTH = 8;
constexpr uint16_t MODE_RGB = 3;
constexpr uint16_t COMPRESSION_RAW = 0;
constexpr uint16_t COMPRESSION_RLE = 1;
// Larger images are not textures any GL we run on accepts; the bound also keeps a
// forged header from making us allocate gigabytes.
constexpr uint32_t MAX_SIDE = 16384;
// PackBits: one count byte and one value byte give at most 128 bytes.
constexpr int MAX_RUN = 128;

// Channels 0-3 are red, green, blue and alpha: byte k of a pixel is channel k.
constexpr int PIXEL_CHANNELS = 4;

} // namespace GG_PSDFormat
