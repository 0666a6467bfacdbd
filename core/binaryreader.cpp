#include "core/binaryreader.h"

#include "core/bytes.h"
#include "core/error.h"
#include "formats/regularfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

BinaryReader BinaryReader::FromFile(const std::string& path, uint64_t maxBytes)
{
	std::vector<uint8_t> bytes;
	const RegularFile::Outcome outcome = RegularFile::Read(path.c_str(), maxBytes, &bytes);
	if (!outcome.ok()) throw Error(outcome.message.c_str());
	return BinaryReader(std::move(bytes), path);
}

BinaryReader BinaryReader::FromStream(FILE* f, const std::string& name, uint64_t maxBytes)
{
	std::vector<uint8_t> bytes;
	const RegularFile::Outcome outcome = RegularFile::ReadStream(f, name.c_str(), maxBytes, &bytes);
	if (!outcome.ok()) throw Error(outcome.message.c_str());
	return BinaryReader(std::move(bytes), name);
}

BinaryReader::BinaryReader(std::vector<uint8_t> bytes, std::string name)
	: Bytes(std::move(bytes)), FileName(std::move(name))
{
}

void BinaryReader::Fail(const char* what) const
{
	throw Error::Format("%s: %s (at offset %zu)", FileName.c_str(), what, Position);
}

void BinaryReader::Need(size_t count, const char* what) const
{
	if (count > Remaining()) {
		throw Error::Format("%s: unexpected end of file reading %s (%zu bytes wanted at offset %zu, %zu left)",
			FileName.c_str(), what, count, Position, Remaining());
	}
}

void BinaryReader::Seek(size_t offset)
{
	if (offset > Bytes.size()) {
		throw Error::Format("%s: seek to offset %zu beyond the end (%zu bytes)", FileName.c_str(), offset, Bytes.size());
	}
	Position = offset;
}

void BinaryReader::Skip(size_t count)
{
	Need(count, "skipped bytes");
	Position += count;
}

uint8_t BinaryReader::U8()
{
	Need(1, "a byte");
	return Bytes[Position++];
}

uint16_t BinaryReader::U16()
{
	Need(2, "a 16-bit number");
	uint16_t v = static_cast<uint16_t>(Bytes[Position] | (Bytes[Position + 1] << 8));
	Position += 2;
	return v;
}

uint32_t BinaryReader::U32()
{
	Need(4, "a 32-bit number");
	unsigned v;
	DecodeUInt32(Bytes.data() + Position, 0, &v);
	Position += 4;
	return v;
}

float BinaryReader::Float()
{
	return FloatFromBits(U32());
}

uint16_t BinaryReader::U16BE()
{
	Need(2, "a 16-bit number");
	uint16_t v = static_cast<uint16_t>((Bytes[Position] << 8) | Bytes[Position + 1]);
	Position += 2;
	return v;
}

uint32_t BinaryReader::U32BE()
{
	Need(4, "a 32-bit number");
	const uint8_t* b = Bytes.data() + Position;
	uint32_t v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
	Position += 4;
	return v;
}

void BinaryReader::Read(void* out, size_t count)
{
	Need(count, "a block of bytes");
	if (count) std::memcpy(out, Bytes.data() + Position, count);
	Position += count;
}

const uint8_t* BinaryReader::Take(size_t count)
{
	Need(count, "a block of bytes");
	const uint8_t* p = Bytes.data() + Position;
	Position += count;
	return p;
}

uint32_t BinaryReader::Count(int64_t value, uint64_t limit, size_t minItemBytes, const char* what)
{
	if (value < 0) throw Error::Format("%s: negative %s %lld (at offset %zu)", FileName.c_str(), what, (long long)value, Position);
	if (uint64_t(value) > limit) {
		throw Error::Format("%s: %s %lld exceeds the limit %llu (at offset %zu)", FileName.c_str(), what,
			(long long)value, (unsigned long long)limit, Position);
	}
	if (minItemBytes && uint64_t(value) > Remaining() / minItemBytes) {
		throw Error::Format("%s: %s %lld does not fit the %zu bytes left (at offset %zu)", FileName.c_str(), what,
			(long long)value, Remaining(), Position);
	}
	return static_cast<uint32_t>(value);
}

std::string BinaryReader::CString(size_t maxLength)
{
	std::string text;
	for (;;) {
		if (AtEnd()) Fail("unterminated text");
		char c = static_cast<char>(Bytes[Position++]);
		if (c == 0) return text;
		if (text.size() >= maxLength) Fail("text too long");
		text.push_back(c);
	}
}

void BinaryWriter::U16(uint16_t v)
{
	Bytes.push_back(v & 0xFF);
	Bytes.push_back(v >> 8);
}

void BinaryWriter::U32(uint32_t v)
{
	for (int i = 0; i < 4; i++) Bytes.push_back((v >> (8 * i)) & 0xFF);
}

void BinaryWriter::Float(float v)
{
	U32(FloatBits(v));
}

void BinaryWriter::U16BE(uint16_t v)
{
	Bytes.push_back(v >> 8);
	Bytes.push_back(v & 0xFF);
}

void BinaryWriter::U32BE(uint32_t v)
{
	for (int i = 3; i >= 0; i--) Bytes.push_back((v >> (8 * i)) & 0xFF);
}

void BinaryWriter::Write(const void* data, size_t count)
{
	const uint8_t* p = static_cast<const uint8_t*>(data);
	Bytes.insert(Bytes.end(), p, p + count);
}

void BinaryWriter::CString(const std::string& text)
{
	Write(text.data(), text.size());
	U8(0);
}

void BinaryWriter::PatchU32(size_t offset, uint32_t v)
{
	if (offset + 4 > Bytes.size()) throw Error("BinaryWriter: patch beyond the end");
	EncodeUInt32(Bytes.data(), static_cast<int>(offset), v);
}

void BinaryWriter::PatchU32BE(size_t offset, uint32_t v)
{
	if (offset + 4 > Bytes.size()) throw Error("BinaryWriter: patch beyond the end");
	for (int i = 0; i < 4; i++) Bytes[offset + i] = (v >> (8 * (3 - i))) & 0xFF;
}

void WriteFileAtomically(const std::string& path, const void* data, size_t size)
{
	std::string temp = path + ".tmp" + std::to_string(::getpid());
	FILE* f = std::fopen(temp.c_str(), "wb");
	if (!f) throw Error::Format("Can't write '%s': %s", temp.c_str(), std::strerror(errno));
	bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
	ok = (std::fflush(f) == 0) && ok;
	ok = (::fsync(fileno(f)) == 0 || errno == EINVAL) && ok;
	ok = (std::fclose(f) == 0) && ok;
	if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
		int err = errno;
		std::remove(temp.c_str());
		throw Error::Format("Can't write '%s': %s", path.c_str(), std::strerror(err));
	}
}
