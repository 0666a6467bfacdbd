#include "image/psdread.h"

#include "core/binaryreader.h"
#include "core/utility.h"
#include "formats/packbits.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "pixels are addressed as bytes red, green, blue, alpha");

namespace PSDRead {
namespace {

constexpr uint16_t RESOLUTION_RESOURCE = 1005;
constexpr uint16_t MODE_RGB = 3;
constexpr int PIXEL_CHANNELS = 4;
// Signature, id, an empty padded name and the data size: the smallest resource block.
constexpr size_t MIN_RESOURCE_BLOCK = 4 + 2 + 2 + 4;
constexpr size_t RESOLUTION_RECORD_SIZE = 16;

uint8_t* ChannelBytes(bitmap32& b, int channel)
{
	return reinterpret_cast<uint8_t*>(b.data) + channel;
}

void ReadHeader(BinaryReader& r, ImageInfo& info)
{
	if (std::memcmp(r.Take(4), "8BPS", 4) != 0) r.Fail("not a Photoshop image (no \"8BPS\" signature)");
	const unsigned version = r.U16BE();
	if (version != 1) throw Error::Format("%s: Photoshop version %u is not supported (only 1)", r.Name().c_str(), version);
	r.Skip(6);
	const unsigned channels = r.U16BE();
	if (channels < 3 || channels > MAX_CHANNELS) {
		throw Error::Format("%s: %u channels; an RGB image needs 3 to %d", r.Name().c_str(), channels, MAX_CHANNELS);
	}
	const uint32_t rows = r.U32BE(), columns = r.U32BE();
	if (rows < 1 || columns < 1 || rows > uint32_t(BITMAP_MAX_SIDE) || columns > uint32_t(BITMAP_MAX_SIDE) ||
		uint64_t(rows) * columns > uint64_t(BITMAP_MAX_PIXELS)) {
		throw Error::Format("%s: image size %u x %u is outside the limits (1 to %d a side, %d pixels)",
			r.Name().c_str(), columns, rows, BITMAP_MAX_SIDE, BITMAP_MAX_PIXELS);
	}
	const unsigned depth = r.U16BE();
	if (depth != 8) throw Error::Format("%s: %u bits per channel; only 8 are supported", r.Name().c_str(), depth);
	const unsigned mode = r.U16BE();
	if (mode != MODE_RGB) throw Error::Format("%s: colour mode %u; only RGB (3) is supported", r.Name().c_str(), mode);
	info.width = int(columns);
	info.height = int(rows);
	info.channels = int(channels);
}

void SkipSection(BinaryReader& r, const char* what)
{
	const uint32_t length = r.U32BE();
	if (length > r.Remaining()) {
		throw Error::Format("%s: %s of %u bytes runs past the end of the file", r.Name().c_str(), what, length);
	}
	r.Skip(length);
}

void ReadRaw(BinaryReader& r, const ImageInfo& info, bitmap32& b)
{
	const size_t plane = size_t(info.width) * info.height;
	for (int c = 0; c < info.channels; c++) {
		const uint8_t* bytes = r.Take(plane);
		if (c >= PIXEL_CHANNELS) continue; // present, but the game has no use for it
		uint8_t* out = ChannelBytes(b, c);
		for (size_t i = 0; i < plane; i++) out[i * 4] = bytes[i];
	}
}

void ReadPacked(BinaryReader& r, const ImageInfo& info, bitmap32& b)
{
	const size_t rowCount = size_t(info.channels) * info.height;
	const uint8_t* counts = r.Take(rowCount * 2);
	for (int c = 0; c < info.channels; c++) {
		for (int y = 0; y < info.height; y++) {
			const size_t index = size_t(c) * info.height + y;
			const size_t packedSize = (size_t(counts[2 * index]) << 8) | counts[2 * index + 1];
			const uint8_t* packed = r.Take(packedSize);
			if (c >= PIXEL_CHANNELS) continue;
			uint8_t* out = ChannelBytes(b, c) + size_t(y) * info.width * 4;
			const PackBits::DecodeResult result = PackBits::DecodeRow(packed, packedSize, out, info.width, 4);
			if (result == PackBits::DecodeResult::RUN_PAST_ROW) {
				throw Error::Format("%s: packed run passes the end of row %d of channel %d", r.Name().c_str(), y, c);
			}
			if (result == PackBits::DecodeResult::SHORT_ROW) {
				throw Error::Format("%s: packed row %d of channel %d is short of %d bytes", r.Name().c_str(), y, c,
					info.width);
			}
		}
	}
}

} // namespace

bool ScanForResolution(float* hres, float* vres, BinaryReader& r, uint32_t length)
{
	if (length > r.Remaining()) {
		throw Error::Format("%s: image resources of %u bytes run past the end of the file", r.Name().c_str(), length);
	}
	const size_t end = r.Tell() + length;
	bool found = false;
	while (end - r.Tell() >= MIN_RESOURCE_BLOCK) {
		const size_t blockStart = r.Tell();
		if (std::memcmp(r.Take(4), "8BIM", 4) != 0) {
			throw ResourceSignatureError(Error::Format("PSDRead: image resource block has unknown signature. ('%s' at offset %zu)",
				r.Name().c_str(), blockStart));
		}
		const uint16_t id = r.U16BE();
		const size_t nameBytes = size_t(r.U8()) | 1; // name and its length byte have even length
		if (nameBytes + 4 > end - r.Tell()) break;
		r.Skip(nameBytes);
		const uint32_t size = r.U32BE();
		const uint64_t paddedSize = uint64_t(size) + (size & 1);
		if (paddedSize > end - r.Tell()) break;
		if (id == RESOLUTION_RESOURCE && size >= RESOLUTION_RECORD_SIZE) {
			const uint32_t horizontal = r.U32BE();
			r.Skip(4);
			const uint32_t vertical = r.U32BE();
			r.Skip(4);
			r.Skip(size_t(paddedSize) - RESOLUTION_RECORD_SIZE);
			// A resolution of 0 would make the printed size infinite: such a record says nothing.
			if (horizontal && vertical) {
				*hres = float(horizontal) * RESOLUTION_TO_PIXELS_PER_METRE;
				*vres = float(vertical) * RESOLUTION_TO_PIXELS_PER_METRE;
				found = true;
			}
		} else {
			r.Skip(size_t(paddedSize));
		}
	}
	r.Seek(end);
	return found;
}

std::unique_ptr<bitmap32> Decode(BinaryReader& r, ImageInfo* infoOut)
{
	ImageInfo info;
	ReadHeader(r, info);
	SkipSection(r, "colour-mode data");
	const uint32_t resourceLength = r.U32BE();
	if (resourceLength) info.hasResolution = ScanForResolution(&info.hres, &info.vres, r, resourceLength);
	SkipSection(r, "layer and mask section");
	info.compression = r.U16BE();
	if (info.compression != RAW && info.compression != PACKBITS) {
		throw Error::Format("%s: compression %d; only raw (0) and PackBits (1) are supported", r.Name().c_str(),
			info.compression);
	}
	auto b = std::make_unique<bitmap32>(info.width, info.height);
	b->Fill(MakePixel(0, 0, 0, 255));
	if (info.compression == RAW) {
		ReadRaw(r, info, *b);
	} else {
		ReadPacked(r, info, *b);
	}
	if (infoOut) *infoOut = info;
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
		file = nullptr;
		image = Decode(reader, &info);
	} catch (const ResourceSignatureError&) {
		throw;
	} catch (const Error&) {
		if (file) std::fclose(file);
		return nullptr;
	}
	if (info.hasResolution) {
		if (widthOut) *widthOut = float(info.width) / info.hres * 100.0f;
		if (heightOut) *heightOut = float(std::bit_floor(unsigned(info.height))) / info.vres * 100.0f;
	}
	return image.release();
}

std::vector<uint8_t> Encode(const uint32_t* pixels, int width, int height, bool alpha, bool bottomRowFirst,
	Compression compression)
{
	if (width < 1 || height < 1) throw Error::Format("PSDRead: can't write an image of %d x %d", width, height);
	const int channels = alpha ? 4 : 3;
	BinaryWriter w;
	w.Write("8BPS", 4);
	w.U16BE(1);
	w.Write("\0\0\0\0\0\0", 6);
	w.U16BE(uint16_t(channels));
	w.U32BE(uint32_t(height));
	w.U32BE(uint32_t(width));
	w.U16BE(8);
	w.U16BE(MODE_RGB);
	w.U32BE(0); // colour-mode data
	w.U32BE(0); // image resources
	w.U32BE(0); // layers and masks
	w.U16BE(uint16_t(compression));

	auto rowOf = [&](int fileRow) {
		const int row = bottomRowFirst ? height - 1 - fileRow : fileRow;
		return reinterpret_cast<const uint8_t*>(pixels + size_t(row) * width);
	};
	if (compression == RAW) {
		for (int c = 0; c < channels; c++) {
			for (int y = 0; y < height; y++) {
				const uint8_t* row = rowOf(y) + c;
				for (int x = 0; x < width; x++) w.U8(row[4 * x]);
			}
		}
		return std::move(w.Data());
	}
	const size_t countsAt = w.Size();
	w.Data().resize(countsAt + size_t(channels) * height * 2);
	std::vector<uint8_t> packed;
	for (int c = 0; c < channels; c++) {
		for (int y = 0; y < height; y++) {
			packed.clear();
			PackBits::EncodeRow(rowOf(y) + c, size_t(width), 4, packed);
			if (packed.size() > 0xFFFF) throw Error::Format("PSDRead: packed row of %zu bytes is too long", packed.size());
			const size_t at = countsAt + (size_t(c) * height + y) * 2;
			w.Data()[at] = uint8_t(packed.size() >> 8);
			w.Data()[at + 1] = uint8_t(packed.size());
			w.Write(packed.data(), packed.size());
		}
	}
	return std::move(w.Data());
}

std::vector<uint8_t> Encode(const bitmap32& image, bool alpha, Compression compression)
{
	return Encode(image.data, image.width, image.height, alpha, false, compression);
}

bool WriteImageData32(const char* path, const uint32_t* pixels, int width, int height, bool alpha)
{
	try {
		WriteFileAtomically(path, Encode(pixels, width, height, alpha, true));
		return true;
	} catch (const Error&) {
		return false;
	}
}

} // namespace PSDRead
