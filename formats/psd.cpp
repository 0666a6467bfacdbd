/*
 * Reads a Photoshop file in two steps and writes one in a single pass. ReadHeader walks the
 * sections in file order and fills an Info; DecodePixels then relies on its size, compression and
 * PixelsOffset, so the header must have been accepted first. Both read through a ByteReader whose
 * state is tested after the reads, and both report trouble in a Failure, which Describe turns into
 * text. Encode writes the same layout with its three middle sections empty.
 */
#include "formats/psd.h"

#include "formats/packbits.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "pixels are addressed as bytes red, green, blue, alpha");

namespace PSD {
namespace {

// Signature, id, an empty padded name and the data size: the smallest resource block.
constexpr size_t MIN_RESOURCE_BLOCK = 4 + 2 + 2 + 4;
// Two groups of a 4-byte resolution and 4 bytes that are skipped.
constexpr size_t RESOLUTION_RECORD_SIZE = 16;

// Blanks the Failure first so that nothing of an earlier one remains. The offset is the reader's
// position at the call; for a bad field that is just after it, since the field has been read by
// then.
Result Fail(Failure* failure, Result code, const ByteReader& in, uint32_t value = 0, uint32_t value2 = 0)
{
	*failure = Failure();
	failure->Code = code;
	failure->Value = value;
	failure->Value2 = value2;
	failure->Offset = in.Tell();
	return code;
}

// Whatever is not RUN_PAST_ROW becomes SHORT_ROW, so callers must have ruled out OK before.
Result FailRow(Failure* failure, PackBits::DecodeResult result, size_t offset, int channel, int row)
{
	*failure = Failure();
	failure->Code = result == PackBits::DecodeResult::RUN_PAST_ROW ? Result::RUN_PAST_ROW : Result::SHORT_ROW;
	failure->Channel = channel;
	failure->Row = row;
	failure->Offset = offset;
	return failure->Code;
}

// A section length, checked against what is left; the reader is left at the section.
Result SectionLength(ByteReader& in, const char* what, uint32_t* length, Failure* failure)
{
	*length = in.U32BE();
	if (!in.Ok()) return Fail(failure, Result::TRUNCATED, in);
	if (*length > in.Remaining()) {
		Fail(failure, Result::SECTION_PAST_END, in, *length);
		// Set after Fail, which blanks it. Only the pointer is kept, so what must outlive the
		// Failure; the callers pass string literals.
		failure->What = what;
		return Result::SECTION_PAST_END;
	}
	return Result::OK;
}

// Byte k of each pixel is channel k, so writing from here in steps of 4 fills one channel and
// leaves the other three alone.
uint8_t* ChannelBytes(uint32_t* pixels, int channel)
{
	return reinterpret_cast<uint8_t*>(pixels) + channel;
}

} // namespace

Result ScanResources(ByteReader& in, uint32_t length, float* hres, float* vres, Failure* failure, bool* found)
{
	if (found) *found = false;
	const size_t end = in.Tell() + length;
	// The subtraction cannot wrap, because the reader never passes end: the 12-byte minimum covers
	// the signature, id and length byte, and the name and data are each checked before they are
	// skipped.
	while (end - in.Tell() >= MIN_RESOURCE_BLOCK) {
		const size_t blockStart = in.Tell();
		if (std::memcmp(in.Take(4), "8BIM", 4) != 0) {
			Fail(failure, Result::BAD_RESOURCE_SIGNATURE, in);
			// The reader has already taken the signature, so the position Fail noted is replaced
			// by the start of the block.
			failure->Offset = blockStart;
			return Result::BAD_RESOURCE_SIGNATURE;
		}
		const uint16_t id = in.U16BE();
		// The length byte is already read, so an odd number of bytes must follow it: a length of 0
		// skips 1 byte, 3 skips 3 and 4 skips 5.
		const size_t nameBytes = size_t(in.U8()) | 1; // name and its length byte have even length
		// The 4 is the data size field after the name.
		if (nameBytes + 4 > end - in.Tell()) break;
		in.Skip(nameBytes);
		const uint32_t size = in.U32BE();
		// Held in 64 bits, since a size of 0xFFFFFFFF is padded to 0x100000000.
		const uint64_t paddedSize = uint64_t(size) + (size & 1);
		if (paddedSize > end - in.Tell()) break;
		// A record that is too short is skipped like any other resource. The walk goes on after a
		// good one, so the last usable record wins.
		if (id == RESOLUTION_RESOURCE && size >= RESOLUTION_RECORD_SIZE) {
			const uint32_t horizontal = in.U32BE();
			in.Skip(4);
			const uint32_t vertical = in.U32BE();
			in.Skip(4);
			// Skips what follows the 16 bytes just read, pad byte included, so that the next block
			// starts in the right place: a size of 17 is padded to 18 and leaves 2.
			in.Skip(size_t(paddedSize) - RESOLUTION_RECORD_SIZE);
			// A resolution of 0 would make the printed size infinite: such a record says nothing.
			if (horizontal && vertical) {
				*hres = float(horizontal) * RESOLUTION_TO_PIXELS_PER_METRE;
				*vres = float(vertical) * RESOLUTION_TO_PIXELS_PER_METRE;
				if (found) *found = true;
			}
		} else {
			in.Skip(size_t(paddedSize));
		}
	}
	// Passes over a tail too small for a block, or a block that one of the breaks left half read.
	in.Seek(end);
	return Result::OK;
}

// The fields are filled step by step, so after a failure info may hold defaults or only part of
// the header. Use it only when the result is OK.
Result ReadHeader(const uint8_t* data, size_t size, const Limits& limits, Info* info, Failure* failure)
{
	*info = Info();
	ByteReader in(data, size);
	const uint8_t* signature = in.Take(sizeof SIGNATURE);
	// A file shorter than the signature is TRUNCATED; NOT_PSD needs enough bytes that differ.
	if (!signature) return Fail(failure, Result::TRUNCATED, in);
	if (std::memcmp(signature, SIGNATURE, sizeof SIGNATURE) != 0) return Fail(failure, Result::NOT_PSD, in);
	const uint16_t version = in.U16BE();
	if (!in.Ok()) return Fail(failure, Result::TRUNCATED, in);
	if (version != VERSION) return Fail(failure, Result::BAD_VERSION, in, version);
	// Not checked on its own: the test after the next read covers the skip too.
	in.Skip(RESERVED_BYTES);
	const uint16_t channels = in.U16BE();
	if (!in.Ok()) return Fail(failure, Result::TRUNCATED, in);
	if (channels < limits.MinChannels || channels > MAX_CHANNELS) return Fail(failure, Result::BAD_CHANNELS, in, channels);
	const uint32_t rows = in.U32BE(), columns = in.U32BE();
	if (!in.Ok()) return Fail(failure, Result::TRUNCATED, in);
	// The product is taken in 64 bits, as two sides of 65536 would multiply to 0 in 32.
	if (rows < limits.MinSide || columns < limits.MinSide || rows > limits.MaxSide || columns > limits.MaxSide ||
		uint64_t(rows) * columns > limits.MaxPixels) {
		return Fail(failure, Result::BAD_SIZE, in, columns, rows);
	}
	const uint16_t depth = in.U16BE();
	if (!in.Ok()) return Fail(failure, Result::TRUNCATED, in);
	if (depth != DEPTH) return Fail(failure, Result::BAD_DEPTH, in, depth);
	const uint16_t mode = in.U16BE();
	if (!in.Ok()) return Fail(failure, Result::TRUNCATED, in);
	if (mode != MODE_RGB) return Fail(failure, Result::BAD_MODE, in, mode);
	info->Width = int(columns);
	info->Height = int(rows);
	info->Channels = channels;

	uint32_t length = 0;
	if (SectionLength(in, "colour-mode data", &length, failure) != Result::OK) return failure->Code;
	in.Skip(length);
	if (SectionLength(in, "image resources", &length, failure) != Result::OK) return failure->Code;
	// An empty section, or a reader that does not want the resolution, leaves HasResolution false
	// and the defaults in place.
	if (length && limits.ReadResolution) {
		if (ScanResources(in, length, &info->HorizontalResolution, &info->VerticalResolution, failure,
				&info->HasResolution) != Result::OK) {
			return failure->Code;
		}
	} else {
		in.Skip(length);
	}
	if (SectionLength(in, "layer and mask section", &length, failure) != Result::OK) return failure->Code;
	in.Skip(length);

	const uint16_t compression = in.U16BE();
	if (!in.Ok()) return Fail(failure, Result::TRUNCATED, in);
	if (compression != RAW && compression != PACKBITS) return Fail(failure, Result::BAD_COMPRESSION, in, compression);
	info->Compression = compression;
	// Just after the compression field: the raw planes or the table of row counts start here, and
	// DecodePixels seeks to it.
	info->PixelsOffset = in.Tell();

	// Refuse a header that asks for far more pixels than the file could hold before
	// anyone allocates them: raw planes need a byte a pixel, packed ones at least two
	// bytes for every MAX_RUN.
	const size_t plane = size_t(columns) * rows;
	// The same choice as in DecodePixels, so the estimate covers the planes that will be read: a
	// file of 5 channels counts as 4 unless ReadAllChannels is set.
	const int read = limits.ReadAllChannels ? channels : std::min<int>(channels, PIXEL_CHANNELS);
	const size_t left = in.Remaining();
	// The added MAX_RUN makes up for the odd byte lost in left / 2: with 11 bytes left, up to 5 *
	// 128 + 128 = 768 packed pixels pass. This is only an upper bound; DecodePixels still finds
	// the planes that are really short.
	const bool fits = compression == RAW ? plane * read <= left : plane * read <= left / 2 * MAX_RUN + MAX_RUN;
	if (!fits) return Fail(failure, Result::PIXELS_PAST_END, in);
	*failure = Failure();
	return Result::OK;
}

// pixels must have room for Width * Height values. After a failure it holds the fill and whatever
// was decoded up to then.
Result DecodePixels(const uint8_t* data, size_t size, const Info& info, const Limits& limits, uint32_t* pixels,
	Failure* failure)
{
	ByteReader in(data, size);
	in.Seek(info.PixelsOffset);
	const size_t width = size_t(info.Width), height = size_t(info.Height), plane = width * height;
	const int read = limits.ReadAllChannels ? info.Channels : std::min(info.Channels, PIXEL_CHANNELS);
	// Has to come before the planes, since each of them replaces just one byte of every pixel.
	std::fill(pixels, pixels + plane, info.Channels > 3 ? 0u : 0xFF000000u);

	if (info.Compression == RAW) {
		for (int c = 0; c < read; c++) {
			const uint8_t* bytes = in.Take(plane);
			if (!bytes) return Fail(failure, Result::TRUNCATED, in);
			// Tested after Take, so that an extra plane cut short still fails.
			if (c >= PIXEL_CHANNELS) continue; // present, but there is no use for it
			uint8_t* out = ChannelBytes(pixels, c);
			for (size_t i = 0; i < plane; i++) out[i * 4] = bytes[i];
		}
		*failure = Failure();
		return Result::OK;
	}

	// The table has two bytes a row for every channel of the file, not only those read: 4 channels
	// of 100 rows take 800 bytes. It is passed over even when its counts go unused.
	const uint8_t* counts = in.Take(size_t(info.Channels) * height * 2);
	if (!counts) return Fail(failure, Result::TRUNCATED, in);
	for (int c = 0; c < read; c++) {
		if (!limits.RowCounts) {
			// One packed stream per plane.
			if (c >= PIXEL_CHANNELS) break;
			// Where this plane's stream ends is not known beforehand, so the decoder gets all that
			// is left, and used then says where the next plane starts.
			size_t used = 0;
			const PackBits::DecodeResult result =
				PackBits::DecodeSpan(data + in.Tell(), in.Remaining(), ChannelBytes(pixels, c), plane, 4, &used);
			// The reader has not moved for this plane yet, hence the added used. The row is 0
			// because the plane is decoded as one long row.
			if (result != PackBits::DecodeResult::OK) return FailRow(failure, result, in.Tell() + used, c, 0);
			in.Skip(used);
			continue;
		}
		for (size_t y = 0; y < height; y++) {
			// Counts run channel by channel: with 100 rows, row 5 of channel 2 is entry 205, at
			// bytes 410 and 411, high byte first.
			const size_t index = size_t(c) * height + y;
			const size_t packedSize = size_t(counts[2 * index]) << 8 | counts[2 * index + 1];
			const uint8_t* packed = in.Take(packedSize);
			if (!packed) return Fail(failure, Result::TRUNCATED, in);
			// The row was taken to prove that it is there; it is not decoded.
			if (c >= PIXEL_CHANNELS) continue;
			const PackBits::DecodeResult result =
				PackBits::DecodeRow(packed, packedSize, ChannelBytes(pixels, c) + y * width * 4, width, 4);
			// The whole row has been taken by now, so the offset is the row's end and not the
			// place of the bad run.
			if (result != PackBits::DecodeResult::OK) return FailRow(failure, result, in.Tell(), c, int(y));
		}
	}
	*failure = Failure();
	return Result::OK;
}

std::string Describe(const Failure& f, const Limits& limits, int width, size_t start)
{
	char text[200];
	// Failure offsets count from the start of the data: data starting at 100 in its file and
	// failing at 26 is reported at 126.
	const size_t offset = start + f.Offset;
	switch (f.Code) {
	case Result::OK: return "no failure";
	case Result::NOT_PSD:
		std::snprintf(text, sizeof text, "not a Photoshop image (no \"8BPS\" signature) (at offset %zu)", offset);
		break;
	case Result::BAD_VERSION:
		std::snprintf(text, sizeof text, "Photoshop version %u is not supported (only 1)", f.Value);
		break;
	case Result::BAD_CHANNELS:
		std::snprintf(text, sizeof text, "%u channels; an RGB image needs %d to %d", f.Value, limits.MinChannels,
			MAX_CHANNELS);
		break;
	case Result::BAD_SIZE:
		std::snprintf(text, sizeof text, "image size %u x %u is outside the limits (%u to %u a side, %llu pixels)",
			f.Value, f.Value2, limits.MinSide, limits.MaxSide, static_cast<unsigned long long>(limits.MaxPixels));
		break;
	case Result::BAD_DEPTH:
		std::snprintf(text, sizeof text, "%u bits per channel; only 8 are supported", f.Value);
		break;
	case Result::BAD_MODE:
		std::snprintf(text, sizeof text, "colour mode %u; only RGB (3) is supported", f.Value);
		break;
	case Result::SECTION_PAST_END:
		std::snprintf(text, sizeof text, "%s of %u bytes runs past the end of the file", f.What, f.Value);
		break;
	case Result::BAD_RESOURCE_SIGNATURE:
		std::snprintf(text, sizeof text, "image resource block has unknown signature (at offset %zu)", offset);
		break;
	case Result::BAD_COMPRESSION:
		std::snprintf(text, sizeof text, "compression %u; only raw (0) and PackBits (1) are supported", f.Value);
		break;
	case Result::PIXELS_PAST_END:
		std::snprintf(text, sizeof text, "the image data is too short for its size (at offset %zu)", offset);
		break;
	case Result::RUN_PAST_ROW:
		std::snprintf(text, sizeof text, "packed run passes the end of row %d of channel %d", f.Row, f.Channel);
		break;
	case Result::SHORT_ROW:
		std::snprintf(text, sizeof text, "packed row %d of channel %d is short of %d bytes", f.Row, f.Channel, width);
		break;
	// Sharing the default means text is filled for any code before it is returned.
	case Result::TRUNCATED:
	default:
		std::snprintf(text, sizeof text, "unexpected end of file (at offset %zu)", offset);
		break;
	}
	return text;
}

std::vector<uint8_t> Encode(const uint32_t* pixels, int width, int height, const EncodeOptions& options)
{
	// Negative sides are caught before the casts make them large. A side of 0 passes and gives a
	// file without pixels, which ReadHeader refuses under the default MinSide of 1.
	if (width < 0 || height < 0 || uint32_t(width) > MAX_SIDE || uint32_t(height) > MAX_SIDE) return {};
	if (options.Channels != 3 && options.Channels != 4) return {};
	const int channels = options.Channels;
	ByteWriter w;
	w.Write(SIGNATURE, sizeof SIGNATURE);
	w.U16BE(VERSION);
	for (int i = 0; i < RESERVED_BYTES; i++) w.U8(0);
	w.U16BE(uint16_t(channels));
	w.U32BE(uint32_t(height));
	w.U32BE(uint32_t(width));
	w.U16BE(DEPTH);
	w.U16BE(MODE_RGB);
	w.U32BE(0); // colour-mode data
	w.U32BE(0); // image resources
	w.U32BE(0); // layers and masks
	w.U16BE(options.Compressed);

	// With BottomRowFirst and a height of 3, file rows 0, 1, 2 come from rows 2, 1, 0 of pixels.
	// The result is a byte pointer, so adding c picks the channel.
	auto rowOf = [&](int fileRow) {
		const int row = options.BottomRowFirst ? height - 1 - fileRow : fileRow;
		return reinterpret_cast<const uint8_t*>(pixels + size_t(row) * width);
	};
	if (options.Compressed == RAW) {
		for (int c = 0; c < channels; c++) {
			for (int y = 0; y < height; y++) {
				const uint8_t* row = rowOf(y) + c;
				for (int x = 0; x < width; x++) w.U8(row[4 * x]);
			}
		}
		return std::move(w.Data());
	}
	// A row of MAX_SIDE bytes packs into at most MAX_SIDE + MAX_SIDE / 128 bytes, so
	// every count fits its 16 bits.
	const size_t countsAt = w.Size();
	// A packed size is known only after encoding, so the table is reserved here and filled in row
	// by row. Its place is kept as an index, because later writes may move the vector's storage.
	w.Data().resize(countsAt + size_t(channels) * height * 2);
	std::vector<uint8_t> packed;
	for (int c = 0; c < channels; c++) {
		for (int y = 0; y < height; y++) {
			// EncodeRow appends, so without this the count would include the rows before.
			packed.clear();
			PackBits::EncodeRow(rowOf(y) + c, size_t(width), 4, packed);
			const size_t at = countsAt + (size_t(c) * height + y) * 2;
			w.Data()[at] = uint8_t(packed.size() >> 8);
			w.Data()[at + 1] = uint8_t(packed.size());
			w.Write(packed.data(), packed.size());
		}
	}
	return std::move(w.Data());
}

} // namespace PSD
