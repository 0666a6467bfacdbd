#include "zododiv/gg_psdwrite.h"

#include "zododiv/gg_bytes.h"
#include "zododiv/gg_psdformat.h"

namespace GG_PSDWrite {

namespace {

using namespace GG_PSDFormat;

// PackBits of one row: runs of 3 or more equal bytes repeat, the rest are literals.
void EncodeRow(const uint8_t* row, size_t length, std::vector<uint8_t>* out)
{
	size_t i = 0;
	while (i < length) {
		size_t run = 1;
		while (i + run < length && run < MAX_RUN && row[i + run] == row[i]) ++run;
		if (run >= 3) {
			out->push_back(static_cast<uint8_t>(257 - run));
			out->push_back(row[i]);
			i += run;
			continue;
		}
		size_t start = i;
		size_t literal = 0;
		while (i < length && literal < MAX_RUN) {
			if (i + 2 < length && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
			++i;
			++literal;
		}
		out->push_back(static_cast<uint8_t>(literal - 1));
		out->insert(out->end(), row + start, row + start + literal);
	}
}

} // namespace

std::vector<uint8_t> EncodeImageData32(const GG_PSDRead::bitmap32& image)
{
	const size_t width = static_cast<size_t>(image.width);
	const size_t height = static_cast<size_t>(image.height);
	if (image.width < 0 || image.height < 0 || width > MAX_SIDE || height > MAX_SIDE || image.pixels.size() != width * height) {
		return {};
	}
	GG_ByteWriter out;
	out.bytes(SIGNATURE, sizeof SIGNATURE);
	out.u16BE(VERSION);
	for (int i = 0; i < RESERVED_BYTES; ++i) out.u8(0);
	out.u16BE(PIXEL_CHANNELS);
	out.u32BE(static_cast<uint32_t>(height));
	out.u32BE(static_cast<uint32_t>(width));
	out.u16BE(DEPTH);
	out.u16BE(MODE_RGB);
	for (int section = 0; section < 3; ++section) out.u32BE(0);
	out.u16BE(COMPRESSION_RLE);

	std::vector<uint16_t> rowSizes;
	std::vector<uint8_t> packed;
	std::vector<uint8_t> row(width);
	for (int channel = 0; channel < PIXEL_CHANNELS; ++channel) {
		for (size_t y = 0; y < height; ++y) {
			for (size_t x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(image.pixels[y * width + x] >> (8 * channel));
			size_t before = packed.size();
			EncodeRow(row.data(), width, &packed);
			// A row of MAX_SIDE bytes packs into at most MAX_SIDE + MAX_SIDE / 128 bytes.
			rowSizes.push_back(static_cast<uint16_t>(packed.size() - before));
		}
	}
	for (uint16_t size : rowSizes) out.u16BE(size);
	out.bytes(packed.data(), packed.size());
	return std::move(out.data());
}

} // namespace GG_PSDWrite
