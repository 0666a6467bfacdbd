#pragma once

#include "formats/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The subset of the Photoshop document format that the game reads for its textures
// and the GUI library for its images, and that both write (screenshots, font
// atlases): 8-bit RGB, up to 16 channels of which the first four are red, green,
// blue and alpha, raw or PackBits, and the resolution resource. Big-endian
// throughout. Nothing here throws: a decode answers a Result and a Failure saying
// where, which each reader turns into its own kind of answer.
namespace PSD {

constexpr char SIGNATURE[4] = {'8', 'B', 'P', 'S'};
constexpr uint16_t VERSION = 1;
constexpr int RESERVED_BYTES = 6;
constexpr int MAX_CHANNELS = 16;
constexpr uint16_t DEPTH = 8;
constexpr uint16_t MODE_RGB = 3;
enum Compression : uint16_t { RAW = 0, PACKBITS = 1 };
// Channels 0-3 are red, green, blue and alpha: byte k of a pixel is channel k.
constexpr int PIXEL_CHANNELS = 4;
// PackBits: one count byte and one value byte give at most 128 bytes.
constexpr int MAX_RUN = 128;
// Larger images are not textures any GL we run on accepts.
constexpr uint32_t MAX_SIDE = 16384;
constexpr uint16_t RESOLUTION_RESOURCE = 1005;
// Pixels per inch (16.16 fixed point) to pixels per metre, at 39.4 inches a metre.
constexpr float RESOLUTION_TO_PIXELS_PER_METRE = 0.0006011963f;

enum class Result {
	OK,
	TRUNCATED,              // the file ends inside the header, a count table or a plane
	NOT_PSD,                // no "8BPS" signature
	BAD_VERSION,            // Value: the version
	BAD_CHANNELS,           // Value: the channel count
	BAD_SIZE,               // Value: columns, Value2: rows
	BAD_DEPTH,              // Value: bits per channel
	BAD_MODE,               // Value: the colour mode
	SECTION_PAST_END,       // What: the section, Value: its length
	BAD_RESOURCE_SIGNATURE, // Offset: the resource block
	BAD_COMPRESSION,        // Value: the compression
	PIXELS_PAST_END,        // the header asks for more pixels than the rest of the file can hold
	RUN_PAST_ROW,           // Channel, Row: a packed run passes the end of the row (or plane)
	SHORT_ROW,              // Channel, Row: the packed bytes end before the row (or plane) is full
};

struct Failure {
	Result Code = Result::OK;
	uint32_t Value = 0;
	uint32_t Value2 = 0;
	int Channel = 0;
	int Row = 0;
	size_t Offset = 0;     // where the reading stopped, from the start of the data
	const char* What = ""; // the section of SECTION_PAST_END
};

// What a reader accepts and how strictly it reads.
struct Limits {
	int MinChannels = 3;
	uint32_t MinSide = 1;
	uint32_t MaxSide = MAX_SIDE;
	uint64_t MaxPixels = uint64_t(MAX_SIDE) * MAX_SIDE;
	// Each packed row is exactly the bytes its count gives; else the counts are
	// skipped and each plane is one packed stream.
	bool RowCounts = true;
	// Channels past the fourth must be present in full, though unused.
	bool ReadAllChannels = true;
	// The resource section is walked for the resolution; else it is skipped unread.
	bool ReadResolution = true;
};

// What a file says about itself besides its pixels.
struct Info {
	int Width = 0;
	int Height = 0;
	int Channels = 0;
	int Compression = RAW;
	bool HasResolution = false; // resource 1005 was present with two non-zero values
	float HorizontalResolution = 1.0f; // pixels per metre, 1 when not given
	float VerticalResolution = 1.0f;
	size_t PixelsOffset = 0; // where the image data starts
};

// Everything before the pixels.
Result ReadHeader(const uint8_t* data, size_t size, const Limits& limits, Info* info, Failure* failure);

// The pixels of data whose header ReadHeader accepted with the same limits, into
// info.Width x info.Height pixels, rows from the top, bytes red, green, blue, alpha
// (red | green << 8 | blue << 16 | alpha << 24 on the little-endian machines we run
// on). Channels the file lacks are 0, a missing alpha 255.
Result DecodePixels(const uint8_t* data, size_t size, const Info& info, const Limits& limits, uint32_t* pixels,
	Failure* failure);

// Walks length bytes of resource blocks at the reader's position and leaves it after
// them; the caller has checked that they are there. Sets the resolutions (pixels per
// metre), and *found (may be null), when resource 1005 is met with two non-zero
// values; other resources say nothing of the size. A block that does not fit what is
// left ends the walk, a block without the "8BIM" signature fails it.
Result ScanResources(ByteReader& reader, uint32_t length, float* hres, float* vres, Failure* failure,
	bool* found = nullptr);

// What went wrong, in words for a player or a log, without the file's name: the
// game's reader and the GUI library's say the same. width is the image's (for a
// short row), start where the data began in the file (for offsets).
std::string Describe(const Failure& failure, const Limits& limits, int width = 0, size_t start = 0);

struct EncodeOptions {
	int Channels = PIXEL_CHANNELS; // 3 (no alpha) or 4
	Compression Compressed = PACKBITS;
	bool BottomRowFirst = false; // the pixels are given bottom row first (screen read-back)
};

// A file of the pixels (as DecodePixels gives them), without resources. The same
// image always gives the same bytes. Empty for a side outside 0 .. MAX_SIDE or a
// channel count other than 3 or 4.
std::vector<uint8_t> Encode(const uint32_t* pixels, int width, int height, const EncodeOptions& options);

} // namespace PSD
