/*
 * Appends numbers to a buffer by shifting, so the byte order does not depend on the machine, and
 * reads whole files through RegularFile::Read.
 */
#include "formats/bytes.h"

#include "formats/regularfile.h"

#include <cstdio>

void ByteWriter::U16(uint16_t v)
{
	Bytes.push_back(uint8_t(v));
	Bytes.push_back(uint8_t(v >> 8));
}

void ByteWriter::U32(uint32_t v)
{
	// Lowest byte first: 0x11223344 is stored as 44 33 22 11.
	for (int shift = 0; shift < 32; shift += 8) Bytes.push_back(uint8_t(v >> shift));
}

void ByteWriter::U16BE(uint16_t v)
{
	Bytes.push_back(uint8_t(v >> 8));
	Bytes.push_back(uint8_t(v));
}

void ByteWriter::U32BE(uint32_t v)
{
	for (int shift = 24; shift >= 0; shift -= 8) Bytes.push_back(uint8_t(v >> shift));
}

void ByteWriter::Write(const void* data, size_t count)
{
	const uint8_t* p = static_cast<const uint8_t*>(data);
	// The source must not lie inside Bytes itself, since insert may move the buffer.
	Bytes.insert(Bytes.end(), p, p + count);
}

bool ByteWriter::PatchU32(size_t offset, uint32_t v)
{
	// The offset is checked first because the unsigned subtraction would wrap. With 10 bytes,
	// offset 6 passes and 7 is refused.
	if (offset > Bytes.size() || Bytes.size() - offset < 4) return false;
	for (int i = 0; i < 4; i++) Bytes[offset + i] = uint8_t(v >> (8 * i));
	return true;
}

bool ByteWriter::PatchU32BE(size_t offset, uint32_t v)
{
	if (offset > Bytes.size() || Bytes.size() - offset < 4) return false;
	for (int i = 0; i < 4; i++) Bytes[offset + i] = uint8_t(v >> (8 * (3 - i)));
	return true;
}

bool ReadFileBytes(const char* path, size_t maxSize, std::vector<uint8_t>* bytes, std::string* problem)
{
	bytes->clear();
	if (problem) problem->clear();
	if (!path) return false;
	const RegularFile::Outcome outcome = RegularFile::Read(path, maxSize, bytes);
	if (problem) *problem = outcome.message;
	return outcome.ok();
}
