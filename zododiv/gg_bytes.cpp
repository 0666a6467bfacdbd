/*
 * Converts big-endian bytes to numbers and back, whatever the byte order of the host. The number
 * readers all go through take, so bounds and the sticky failure are decided in one place.
 */
#include "zododiv/gg_bytes.h"

#include "formats/regularfile.h"

#include <cstdio>
#include <cstring>

uint8_t GG_ByteReader::u8()
{
	const uint8_t* p = take(1);
	return p ? p[0] : 0;
}

uint16_t GG_ByteReader::u16BE()
{
	const uint8_t* p = take(2);
	return p ? static_cast<uint16_t>(p[0] << 8 | p[1]) : 0;
}

uint32_t GG_ByteReader::u32BE()
{
	const uint8_t* p = take(4);
	if (!p) return 0;
	return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

const uint8_t* GG_ByteReader::take(size_t count)
{
	// Comparing count with what remains, rather than adding it to Position, cannot overflow for a
	// huge count. A failed take consumes nothing, yet later ones fail too, even if they would fit.
	if (Failed || count > remaining()) {
		Failed = true;
		return nullptr;
	}
	const uint8_t* p = Data + Position;
	Position += count;
	return p;
}

void GG_ByteWriter::u16BE(uint16_t v)
{
	Bytes.push_back(static_cast<uint8_t>(v >> 8));
	Bytes.push_back(static_cast<uint8_t>(v));
}

void GG_ByteWriter::u32BE(uint32_t v)
{
	for (int shift = 24; shift >= 0; shift -= 8) Bytes.push_back(static_cast<uint8_t>(v >> shift));
}

void GG_ByteWriter::bytes(const void* data, size_t count)
{
	const uint8_t* p = static_cast<const uint8_t*>(data);
	Bytes.insert(Bytes.end(), p, p + count);
}

bool GG_ReadWholeFile(const char* path, size_t maxSize, std::vector<uint8_t>* bytes, std::string* problem)
{
	const RegularFile::Outcome outcome = RegularFile::Read(path, maxSize, bytes);
	if (problem) *problem = outcome.message;
	return outcome.ok();
}
