#include "formats/packbits.h"

namespace PackBits {

DecodeResult DecodeRow(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t rowLength, size_t stride)
{
	size_t in = 0, produced = 0;
	while (in < packedSize) {
		const uint8_t header = packed[in++];
		if (header == 128) continue;
		if (header < 128) {
			const size_t count = size_t(header) + 1;
			if (count > rowLength - produced) return DecodeResult::RUN_PAST_ROW;
			if (count > packedSize - in) return DecodeResult::SHORT_ROW;
			for (size_t i = 0; i < count; i++) out[(produced + i) * stride] = packed[in + i];
			in += count;
			produced += count;
		} else {
			const size_t count = 257 - size_t(header);
			if (count > rowLength - produced) return DecodeResult::RUN_PAST_ROW;
			if (in >= packedSize) return DecodeResult::SHORT_ROW;
			const uint8_t value = packed[in++];
			for (size_t i = 0; i < count; i++) out[(produced + i) * stride] = value;
			produced += count;
		}
	}
	return produced == rowLength ? DecodeResult::OK : DecodeResult::SHORT_ROW;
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
			if (j + 2 < length && at(j) == at(j + 1) && at(j) == at(j + 2)) break;
			literal++;
		}
		out.push_back(uint8_t(literal - 1));
		for (size_t k = 0; k < literal; k++) out.push_back(at(i + k));
		i += literal;
	}
}

} // namespace PackBits
