/*
 * Packs and unpacks rows of bytes, stepping by stride on the unpacked side so that one channel of
 * interleaved pixels can be handled in place. DecodeSpan does the unpacking and reports how much
 * input it used; DecodeRow calls it and then judges the bytes left over. EncodeRow goes the other
 * way, and nothing is kept between calls.
 */
#include "formats/packbits.h"

namespace PackBits {

DecodeResult DecodeSpan(const uint8_t* packed, size_t available, uint8_t* out, size_t length, size_t stride,
	size_t* consumed)
{
	size_t in = 0, produced = 0;
	DecodeResult result = DecodeResult::OK;
	while (produced < length) {
		if (in >= available) {
			result = DecodeResult::SHORT_ROW;
			break;
		}
		const uint8_t header = packed[in++];
		if (header == 128) continue;
		if (header < 128) {
			const size_t count = size_t(header) + 1;
			// Both checks come before the copy, so a failing run writes nothing.
			if (count > length - produced) {
				result = DecodeResult::RUN_PAST_ROW;
				break;
			}
			if (count > available - in) {
				result = DecodeResult::SHORT_ROW;
				break;
			}
			for (size_t i = 0; i < count; i++) out[(produced + i) * stride] = packed[in + i];
			in += count;
			produced += count;
		} else {
			// Header 255 gives 2 copies, 129 gives 128.
			const size_t count = 257 - size_t(header);
			if (count > length - produced) {
				result = DecodeResult::RUN_PAST_ROW;
				break;
			}
			if (in >= available) {
				result = DecodeResult::SHORT_ROW;
				break;
			}
			const uint8_t value = packed[in++];
			for (size_t i = 0; i < count; i++) out[(produced + i) * stride] = value;
			produced += count;
		}
	}
	*consumed = in;
	return result;
}

DecodeResult DecodeRow(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t rowLength, size_t stride)
{
	size_t in = 0;
	const DecodeResult result = DecodeSpan(packed, packedSize, out, rowLength, stride, &in);
	if (result != DecodeResult::OK) return result;
	// The row is complete: anything after it but no-op headers would run past it.
	for (; in < packedSize; in++) {
		if (packed[in] != 128) return DecodeResult::RUN_PAST_ROW;
	}
	return DecodeResult::OK;
}

void EncodeRow(const uint8_t* data, size_t length, size_t stride, std::vector<uint8_t>& out)
{
	auto at = [&](size_t i) { return data[i * stride]; };
	size_t i = 0;
	while (i < length) {
		// A repeat of 3 or more is worth a run (2 only at the start of a literal).
		size_t repeat = 1;
		while (i + repeat < length && repeat < 128 && at(i + repeat) == at(i)) repeat++;
		if (repeat >= 2) {
			out.push_back(uint8_t(257 - repeat));
			out.push_back(at(i));
			i += repeat;
			continue;
		}
		size_t literal = 1;
		while (i + literal < length && literal < 128) {
			const size_t j = i + literal;
			// Ends the literal before three equal bytes, which the next turn packs as a run. A
			// pair inside stays literal: 1 2 2 3 becomes header 3 and the four bytes.
			if (j + 2 < length && at(j) == at(j + 1) && at(j) == at(j + 2)) break;
			literal++;
		}
		out.push_back(uint8_t(literal - 1));
		for (size_t k = 0; k < literal; k++) out.push_back(at(i + k));
		i += literal;
	}
}

} // namespace PackBits
