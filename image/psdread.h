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
	bool hasResolution = false; // resource 1005 was present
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
// damaged or outside the subset. When the file has a resource section, widthOut and
// heightOut (either may be null) receive the printed size in centimetres: columns over
// the horizontal resolution, and the largest power of two not above the rows over the
// vertical one. Without one they keep what the caller preset.
bitmap32* ReadImageData32(const char* path, float* widthOut, float* heightOut);

// Walks length bytes of resource blocks at the reader's position and leaves it after
// them. Sets the resolutions (pixels per metre) when resource 1005 is met with a
// non-zero value; a block that does not fit what is left ends the walk.
void ScanForResolution(float* hres, float* vres, BinaryReader& reader, uint32_t length);

// Pixels to a file image with 3 channels, or 4 with alpha.
std::vector<uint8_t> Encode(const uint32_t* pixels, int width, int height, bool alpha, bool bottomRowFirst,
	Compression compression = RAW);
std::vector<uint8_t> Encode(const bitmap32& image, bool alpha, Compression compression = RAW);

// Writes pixels given bottom row first (as the screen read-back delivers them) as a
// raw file, through a temporary file and a rename. False when it cannot be written.
bool WriteImageData32(const char* path, const uint32_t* pixels, int width, int height, bool alpha);

constexpr float RESOLUTION_TO_PIXELS_PER_METRE = PSD::RESOLUTION_TO_PIXELS_PER_METRE;
constexpr int MAX_CHANNELS = PSD::MAX_CHANNELS;

} // namespace PSDRead
