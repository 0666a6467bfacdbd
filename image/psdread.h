#pragma once

#include "core/error.h"
#include "formats/psd.h"
#include "image/bitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BinaryReader;

// The game's entry points to the Photoshop images of formats/psd.h, which it reads for
// every texture and writes for screenshots: 3 to 16 channels, 1 to BITMAP_MAX_SIDE a
// side. They throw Error naming the file where the format answers a failure.
namespace PSDRead {

using Compression = PSD::Compression;
constexpr Compression RAW = PSD::RAW;
constexpr Compression PACKBITS = PSD::PACKBITS;

// What a file says about itself besides its pixels.
struct ImageInfo {
	int width = 0;
	int height = 0;
	int channels = 0;
	int compression = RAW;
	bool hasResolution = false; // resource 1005 was present with two non-zero values
	float hres = 1.0f;          // pixels per metre, 1 when not given
	float vres = 1.0f;
};

// A resource block without the "8BIM" signature. Unlike the other faults of a file,
// ReadImageData32 passes it on instead of answering null.
class ResourceSignatureError : public Error {
public:
	explicit ResourceSignatureError(const Error& e) : Error(e) {}
};

// Decodes a whole file; throws Error naming the file and what was wrong. Channels the
// file lacks get their default (alpha 255).
std::unique_ptr<bitmap32> Decode(BinaryReader& reader, ImageInfo* info = nullptr);
std::unique_ptr<bitmap32> Load(const std::string& path, ImageInfo* info = nullptr);

// The game's entry, finding path through Utility::FileOpen (the mountain's directory
// first): a new bitmap the caller deletes, or null when the file is missing,
// damaged or outside the subset. When the file holds a resolution (resource 1005),
// widthOut and heightOut (either may be null) receive the printed size in centimetres:
// columns over the horizontal resolution, and the largest power of two not above the
// rows over the vertical one. Without one they keep what the caller preset: other
// resources say nothing of the size.
bitmap32* ReadImageData32(const char* path, float* widthOut, float* heightOut);

// Walks length bytes of resource blocks at the reader's position and leaves it after
// them. Sets the resolutions (pixels per metre) and answers true when resource 1005 is
// met with two non-zero values; a block that does not fit what is left ends the walk.
bool ScanForResolution(float* hres, float* vres, BinaryReader& reader, uint32_t length);

// Pixels to a file image with 3 channels, or 4 with alpha.
std::vector<uint8_t> Encode(const uint32_t* pixels, int width, int height, bool alpha, bool bottomRowFirst,
	Compression compression = RAW);
std::vector<uint8_t> Encode(const bitmap32& image, bool alpha, Compression compression = RAW);

// Writes pixels given bottom row first (as the screen read-back delivers them) as a
// raw file, through a temporary file and a rename. False when it cannot be written.
bool WriteImageData32(const char* path, const uint32_t* pixels, int width, int height, bool alpha);

constexpr float RESOLUTION_TO_PIXELS_PER_METRE = PSD::RESOLUTION_TO_PIXELS_PER_METRE;
constexpr int MAX_CHANNELS = PSD::MAX_CHANNELS;
// The largest file the reader takes: every channel of the largest image packed at
// PackBits' worst (one header byte per 128 bytes, plus each row's count and its
// last short run), and 64 MiB for the colour, resource and layer sections it skips.
constexpr uint64_t MAX_PLANE_BYTES = uint64_t(BITMAP_MAX_PIXELS) + BITMAP_MAX_PIXELS / 128 + 3 * uint64_t(BITMAP_MAX_SIDE);
constexpr uint64_t MAX_FILE_BYTES = MAX_CHANNELS * MAX_PLANE_BYTES + (uint64_t(64) << 20);

} // namespace PSDRead
