#include "zododiv/gg_psdread.h"

#include "zododiv/gg_bytes.h"
#include "zododiv/gg_psdformat.h"

#include <cstring>

namespace GG_PSDRead {

namespace {

using namespace GG_PSDFormat;

constexpr size_t MAX_FILE_SIZE = 256u << 20;

// PackBits into exactly out.size() bytes; false when the data ends early or a run
// would overrun the plane.
bool DecodeRunLength(GG_ByteReader& in, uint8_t* out, size_t size)
{
	size_t filled = 0;
	while (filled < size) {
		uint8_t count = in.u8();
		if (!in.ok()) return false;
		if (count < 128) {
			size_t n = static_cast<size_t>(count) + 1;
			const uint8_t* literal = in.take(n);
			if (!literal || n > size - filled) return false;
			std::memcpy(out + filled, literal, n);
			filled += n;
		} else if (count > 128) {
			size_t n = 257 - static_cast<size_t>(count);
			uint8_t value = in.u8();
			if (!in.ok() || n > size - filled) return false;
			std::memset(out + filled, value, n);
			filled += n;
		}
	}
	return true;
}

} // namespace

std::unique_ptr<bitmap32> DecodeImageData32(const uint8_t* data, size_t size)
{
	GG_ByteReader in(data, size);
	const uint8_t* signature = in.take(sizeof SIGNATURE);
	if (!signature || std::memcmp(signature, SIGNATURE, sizeof SIGNATURE) != 0) return nullptr;
	if (in.u16BE() != VERSION) return nullptr;
	in.skip(RESERVED_BYTES);
	uint16_t channels = in.u16BE();
	uint32_t height = in.u32BE();
	uint32_t width = in.u32BE();
	uint16_t depth = in.u16BE();
	uint16_t mode = in.u16BE();
	if (!in.ok() || channels > MAX_CHANNELS || depth != DEPTH || mode != MODE_RGB) return nullptr;
	if (width > MAX_SIDE || height > MAX_SIDE) return nullptr;
	for (int section = 0; section < 3; ++section) in.skip(in.u32BE());  // colour mode, resources, layers
	uint16_t compression = in.u16BE();
	if (!in.ok() || (compression != COMPRESSION_RAW && compression != COMPRESSION_RLE)) return nullptr;

	const size_t planeSize = static_cast<size_t>(width) * height;
	const int decoded = channels < PIXEL_CHANNELS ? channels : PIXEL_CHANNELS;
	if (compression == COMPRESSION_RLE) {
		in.skip(static_cast<size_t>(channels) * height * 2);  // row byte counts
		// Each two input bytes give at most MAX_RUN output bytes: refuse a header that
		// asks for far more pixels than the file could hold before allocating them.
		if (!in.ok() || planeSize * decoded > in.remaining() / 2 * MAX_RUN + MAX_RUN) return nullptr;
	} else if (planeSize * decoded > in.remaining()) {
		return nullptr;
	}

	auto image = std::make_unique<bitmap32>();
	image->width = static_cast<int>(width);
	image->height = static_cast<int>(height);
	image->pixels.assign(planeSize, 0);
	std::vector<uint8_t> plane(planeSize);
	for (int channel = 0; channel < PIXEL_CHANNELS; ++channel) {
		const int shift = 8 * channel;
		if (channel >= channels) {
			if (channel == 3) {
				for (uint32_t& pixel : image->pixels) pixel |= 0xFFu << shift;
			}
			continue;
		}
		if (compression == COMPRESSION_RLE) {
			if (!DecodeRunLength(in, plane.data(), planeSize)) return nullptr;
		} else {
			const uint8_t* raw = in.take(planeSize);
			if (!raw) return nullptr;
			if (planeSize > 0) std::memcpy(plane.data(), raw, planeSize);
		}
		for (size_t i = 0; i < planeSize; ++i) image->pixels[i] |= static_cast<uint32_t>(plane[i]) << shift;
	}
	return image;
}

std::unique_ptr<bitmap32> ReadImageData32(const char* fileName)
{
	if (!fileName) return nullptr;
	std::vector<uint8_t> bytes;
	if (!GG_ReadWholeFile(fileName, MAX_FILE_SIZE, &bytes)) return nullptr;
	return DecodeImageData32(bytes.data(), bytes.size());
}

} // namespace GG_PSDRead
