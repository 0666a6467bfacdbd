/*
 * Converts 16-bit and 32-bit numbers to and from bytes with shifts and masks, whatever the byte
 * order of the machine; floats travel as bit patterns through the 32-bit functions. The buffer
 * functions take no length: the caller makes sure that the 2 or 4 bytes at pos exist.
 */
#include "core/bytes.h"

#include <cstring>

namespace {

// At the end of the stream fgetc gives -1, which the mask turns into 0xFF; a Read16 there returns
// 65535.
unsigned ReadByte(FILE* f)
{
	return static_cast<unsigned>(std::fgetc(f)) & 0xFF;
}

} // namespace

uint32_t FloatBits(float value)
{
	uint32_t bits;
	// memcpy keeps to the aliasing rules that a pointer cast would break; 1.0f gives 0x3F800000.
	std::memcpy(&bits, &value, sizeof bits);
	return bits;
}

float FloatFromBits(uint32_t bits)
{
	float value;
	std::memcpy(&value, &bits, sizeof value);
	return value;
}

unsigned Read32(FILE* f)
{
	// Declared one after another, the four reads happen in this order, which calls inside a single
	// expression would not guarantee. The bytes 78 56 34 12 give 0x12345678.
	unsigned b0 = ReadByte(f), b1 = ReadByte(f), b2 = ReadByte(f), b3 = ReadByte(f);
	return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

unsigned Read16(FILE* f)
{
	unsigned b0 = ReadByte(f), b1 = ReadByte(f);
	return b0 | (b1 << 8);
}

unsigned Read32BE(FILE* f)
{
	unsigned b0 = ReadByte(f), b1 = ReadByte(f), b2 = ReadByte(f), b3 = ReadByte(f);
	return (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
}

unsigned Read16BE(FILE* f)
{
	unsigned b0 = ReadByte(f), b1 = ReadByte(f);
	return (b0 << 8) | b1;
}

float ReadFloat(FILE* f)
{
	return FloatFromBits(Read32(f));
}

void Write32(FILE* f, unsigned value)
{
	for (int i = 0; i < 4; i++) std::fputc((value >> (8 * i)) & 0xFF, f);
}

void Write16(FILE* f, unsigned value)
{
	std::fputc(value & 0xFF, f);
	std::fputc((value >> 8) & 0xFF, f);
}

int Write32BE(FILE* f, unsigned value)
{
	for (int i = 3; i >= 0; i--) std::fputc((value >> (8 * i)) & 0xFF, f);
	return 4;
}

int Write16BE(FILE* f, unsigned value)
{
	std::fputc((value >> 8) & 0xFF, f);
	std::fputc(value & 0xFF, f);
	return 2;
}

void WriteFloat(FILE* f, float value)
{
	Write32(f, FloatBits(value));
}

int EncodeUInt32(unsigned char* buffer, int pos, unsigned value)
{
	for (int i = 0; i < 4; i++) buffer[pos + i] = (value >> (8 * i)) & 0xFF;
	return 4;
}

int DecodeUInt32(const unsigned char* buffer, int pos, unsigned* value)
{
	// Each byte is widened to unsigned before its shift: as an int, a top byte of 0x80 or more
	// shifted by 24 would not fit.
	const unsigned char* b = buffer + pos;
	*value = unsigned(b[0]) | (unsigned(b[1]) << 8) | (unsigned(b[2]) << 16) | (unsigned(b[3]) << 24);
	return 4;
}

int EncodeUInt16(unsigned char* buffer, int pos, unsigned short value)
{
	buffer[pos] = value & 0xFF;
	buffer[pos + 1] = (value >> 8) & 0xFF;
	return 2;
}

int DecodeUInt16(const unsigned char* buffer, int pos, unsigned short* value)
{
	*value = static_cast<unsigned short>(buffer[pos] | (buffer[pos + 1] << 8));
	return 2;
}

int EncodeFloat32(unsigned char* buffer, int pos, float value)
{
	return EncodeUInt32(buffer, pos, FloatBits(value));
}

int DecodeFloat32(const unsigned char* buffer, int pos, float* value)
{
	unsigned bits;
	int n = DecodeUInt32(buffer, pos, &bits);
	*value = FloatFromBits(bits);
	return n;
}
