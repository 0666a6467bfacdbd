#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The PackBits run-length scheme of Photoshop images: a header byte n of 0-127 is
// followed by n + 1 literal bytes, one of 129-255 by one byte repeated 257 - n times;
// 128 is a no-op.
namespace PackBits {

enum class DecodeResult {
	OK,
	RUN_PAST_ROW,  // a run would write beyond the end of the row
	SHORT_ROW,     // the packed bytes end before the row is complete
};

// Unpacks one row of rowLength bytes from packed[0 .. packedSize) into out, out + stride,
// out + 2 * stride, ... (stride 4 writes one channel of 32-bit pixels). Every header
// byte of the packed row is used; no-op headers after a complete row are allowed.
DecodeResult DecodeRow(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t rowLength, size_t stride);

// Unpacks length bytes the same way from the front of packed[0 .. available) and
// stops as soon as they are complete; *consumed receives the packed bytes used (also
// on failure: those read before it).
DecodeResult DecodeSpan(const uint8_t* packed, size_t available, uint8_t* out, size_t length, size_t stride,
	size_t* consumed);

// Packs length bytes taken at data, data + stride, ... and appends them to out.
void EncodeRow(const uint8_t* data, size_t length, size_t stride, std::vector<uint8_t>& out);

} // namespace PackBits
