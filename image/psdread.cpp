/*
 * Turns Photoshop files into bitmaps and pixels into Photoshop files, leaving the format itself to
 * the PSD functions. Those answer failures as codes, which Throw changes into an Error with the
 * file's name and offset. Loading passes through Decode, which checks the header before it
 * allocates and decodes. ReadImageData32 turns most of these errors into null, and
 * WriteImageData32 turns them into false.
 */
#include "image/psdread.h"

#include "core/binaryreader.h"
#include "core/utility.h"

#include <bit>
#include <cstdio>

namespace PSDRead {
namespace {

// What the game accepts: RGB with up to 16 channels, every packed row exactly its
// count, and the image within the bitmap limits.
PSD::Limits GameLimits()
{
	PSD::Limits limits;
	limits.MinChannels = 3;
	limits.MinSide = 1;
	limits.MaxSide = uint32_t(BITMAP_MAX_SIDE);
	limits.MaxPixels = uint64_t(BITMAP_MAX_PIXELS);
	return limits;
}

// The reader's message for a failure the format reported at start + failure.Offset.
[[noreturn]] void Throw(const std::string& name, const PSD::Failure& f, size_t start, int width = 0)
{
	// A type of its own lets ReadImageData32 tell this failure from the others and pass it on.
	if (f.Code == PSD::Result::BAD_RESOURCE_SIGNATURE) {
		throw ResourceSignatureError(Error::Format("PSDRead: image resource block has unknown signature. ('%s' at offset %zu)",
			name.c_str(), start + f.Offset));
	}
	throw Error::Format("%s: %s", name.c_str(), PSD::Describe(f, GameLimits(), width, start).c_str());
}

} // namespace

bool ScanForResolution(float* hres, float* vres, BinaryReader& r, uint32_t length)
{
	if (length > r.Remaining()) {
		throw Error::Format("%s: image resources of %u bytes run past the end of the file", r.Name().c_str(), length);
	}
	// Taken before Take moves the reader: failure offsets count from the first resource byte, and
	// start makes them offsets in the reader.
	const size_t start = r.Tell();
	ByteReader resources(r.Take(length), length);
	PSD::Failure failure;
	bool found = false;
	if (PSD::ScanResources(resources, length, hres, vres, &failure, &found) != PSD::Result::OK) {
		Throw(r.Name(), failure, start);
	}
	return found;
}

std::unique_ptr<bitmap32> Decode(BinaryReader& r, ImageInfo* infoOut)
{
	const size_t start = r.Tell();
	const size_t size = r.Remaining();
	const uint8_t* data = r.Take(size);
	const PSD::Limits limits = GameLimits();
	PSD::Info header;
	PSD::Failure failure;
	if (PSD::ReadHeader(data, size, limits, &header, &failure) != PSD::Result::OK) Throw(r.Name(), failure, start);
	// Allocated only after ReadHeader has held the sides against the limits, so a damaged header
	// can't ask for a huge bitmap.
	auto b = std::make_unique<bitmap32>(header.Width, header.Height);
	if (PSD::DecodePixels(data, size, header, limits, b->data, &failure) != PSD::Result::OK) {
		Throw(r.Name(), failure, start, header.Width);
	}
	// Filled last, so a decode that throws leaves the caller's record as it was.
	if (infoOut) {
		infoOut->width = header.Width;
		infoOut->height = header.Height;
		infoOut->channels = header.Channels;
		infoOut->compression = header.Compression;
		infoOut->hasResolution = header.HasResolution;
		infoOut->hres = header.HorizontalResolution;
		infoOut->vres = header.VerticalResolution;
	}
	return b;
}

std::unique_ptr<bitmap32> Load(const std::string& path, ImageInfo* info)
{
	BinaryReader reader = BinaryReader::FromFile(path, MAX_FILE_BYTES);
	return Decode(reader, info);
}

bitmap32* ReadImageData32(const char* path, float* widthOut, float* heightOut)
{
	ImageInfo info;
	std::unique_ptr<bitmap32> image;
	FILE* file = Utility::FileOpen(path, "rb");
	if (!file) return nullptr;
	try {
		BinaryReader reader = BinaryReader::FromStream(file, path, MAX_FILE_BYTES);
		std::fclose(file);
		// Null marks the stream as closed; the handler below then closes it only when FromStream
		// threw.
		file = nullptr;
		image = Decode(reader, &info);
	} catch (const ResourceSignatureError&) {
		// Must come before the handler for Error, its base class, which would answer null instead.
		// The stream is already closed, as this error comes out of Decode.
		throw;
	} catch (const Error&) {
		if (file) std::fclose(file);
		return nullptr;
	}
	if (info.hasResolution) {
		if (widthOut) *widthOut = float(info.width) / info.hres * 100.0f;
		// Only the texture's rows count, not the MIP rows below them: 384 rows at 2560 per metre
		// give 256 / 2560 * 100 = 10 cm.
		if (heightOut) *heightOut = float(std::bit_floor(unsigned(info.height))) / info.vres * 100.0f;
	}
	return image.release();
}

std::vector<uint8_t> Encode(const uint32_t* pixels, int width, int height, bool alpha, bool bottomRowFirst,
	Compression compression)
{
	PSD::EncodeOptions options;
	options.Channels = alpha ? 4 : 3;
	options.Compressed = compression;
	options.BottomRowFirst = bottomRowFirst;
	std::vector<uint8_t> bytes;
	// A side below 1 skips the encoder and leaves bytes empty, so it ends in the same Error as a
	// refusal by the encoder.
	if (width >= 1 && height >= 1) bytes = PSD::Encode(pixels, width, height, options);
	if (bytes.empty()) throw Error::Format("PSDRead: can't write an image of %d x %d", width, height);
	return bytes;
}

std::vector<uint8_t> Encode(const bitmap32& image, bool alpha, Compression compression)
{
	return Encode(image.data, image.width, image.height, alpha, false, compression);
}

bool WriteImageData32(const char* path, const uint32_t* pixels, int width, int height, bool alpha)
{
	try {
		// Encoding finishes before the file is touched, so an image that can't be encoded leaves
		// an existing file alone.
		WriteFileAtomically(path, Encode(pixels, width, height, alpha, true));
		return true;
	} catch (const Error&) {
		return false;
	}
}

} // namespace PSDRead
