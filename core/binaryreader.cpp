/*
 * Holds a file's bytes in memory and hands them out piece by piece, with the matching output side
 * after it. Numbers, blocks and skips go through Need, which throws before the position moves, so
 * a failed read leaves the reader where it was; text is checked byte by byte instead. Copies,
 * moves and assignments keep Reader pointing into the Bytes of its own object.
 */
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

// Offset 0 is where the stream stood at the call, so offsets in messages count from there and not
// from the start of the file.
BinaryReader BinaryReader::FromStream(FILE* f, const std::string& name, uint64_t maxBytes)
{
	std::vector<uint8_t> bytes;
	const RegularFile::Outcome outcome = RegularFile::ReadStream(f, name.c_str(), maxBytes, &bytes);
	if (!outcome.ok()) throw Error(outcome.message.c_str());
	return BinaryReader(std::move(bytes), name);
}

BinaryReader::BinaryReader(std::vector<uint8_t> bytes, std::string name)
	: Bytes(std::move(bytes)), FileName(std::move(name)), Reader(Bytes.data(), Bytes.size())
{
}

// The reader points into Bytes, so a copy or a move takes the position over to the
// bytes it holds.
BinaryReader::BinaryReader(const BinaryReader& other)
	: Bytes(other.Bytes), FileName(other.FileName), Reader(Bytes.data(), Bytes.size())
{
	Reader.Seek(other.Tell());
}

BinaryReader::BinaryReader(BinaryReader&& other) noexcept
	: Bytes(std::move(other.Bytes)), FileName(std::move(other.FileName)), Reader(Bytes.data(), Bytes.size())
{
	Reader.Seek(other.Tell());
	// The moved bytes now belong to this object, so the source gets a reader over whatever its own
	// vector holds and no longer points here.
	other.Reader = ByteReader(other.Bytes.data(), other.Bytes.size());
}

BinaryReader& BinaryReader::operator=(const BinaryReader& other)
{
	// The copy is made in full before anything here changes: if it throws, this reader keeps its
	// old bytes and position.
	if (this != &other) *this = BinaryReader(other);
	return *this;
}

BinaryReader& BinaryReader::operator=(BinaryReader&& other) noexcept
{
	if (this == &other) return *this;
	const size_t position = other.Tell();
	Bytes = std::move(other.Bytes);
	FileName = std::move(other.FileName);
	Reader = ByteReader(Bytes.data(), Bytes.size());
	Reader.Seek(position);
	other.Reader = ByteReader(other.Bytes.data(), other.Bytes.size());
	return *this;
}

void BinaryReader::Fail(const char* what) const
{
	throw Error::Format("%s: %s (at offset %zu)", FileName.c_str(), what, Tell());
}

void BinaryReader::Need(size_t count, const char* what) const
{
	if (count > Remaining()) {
		throw Error::Format("%s: unexpected end of file reading %s (%zu bytes wanted at offset %zu, %zu left)",
			FileName.c_str(), what, count, Tell(), Remaining());
	}
}

void BinaryReader::Seek(size_t offset)
{
	// The end itself is a valid position: with 10 bytes, 10 is accepted and 11 throws.
	if (offset > Bytes.size()) {
		throw Error::Format("%s: seek to offset %zu beyond the end (%zu bytes)", FileName.c_str(), offset, Bytes.size());
	}
	Reader.Seek(offset);
}

void BinaryReader::Skip(size_t count)
{
	Need(count, "skipped bytes");
	Reader.Skip(count);
}

uint8_t BinaryReader::U8()
{
	Need(1, "a byte");
	return Reader.U8();
}

uint16_t BinaryReader::U16()
{
	Need(2, "a 16-bit number");
	return Reader.U16();
}

uint32_t BinaryReader::U32()
{
	Need(4, "a 32-bit number");
	return Reader.U32();
}

float BinaryReader::Float()
{
	return FloatFromBits(U32());
}

uint16_t BinaryReader::U16BE()
{
	Need(2, "a 16-bit number");
	return Reader.U16BE();
}

uint32_t BinaryReader::U32BE()
{
	Need(4, "a 32-bit number");
	return Reader.U32BE();
}

void BinaryReader::Read(void* out, size_t count)
{
	Need(count, "a block of bytes");
	const uint8_t* p = Reader.Take(count);
	// An empty block may come with null pointers, which memcpy does not accept even for zero
	// bytes.
	if (count) std::memcpy(out, p, count);
}

const uint8_t* BinaryReader::Take(size_t count)
{
	Need(count, "a block of bytes");
	return Reader.Take(count);
}

uint32_t BinaryReader::Count(int64_t value, uint64_t limit, size_t minItemBytes, const char* what)
{
	if (value < 0) throw Error::Format("%s: negative %s %lld (at offset %zu)", FileName.c_str(), what, (long long)value, Tell());
	if (uint64_t(value) > limit) {
		throw Error::Format("%s: %s %lld exceeds the limit %llu (at offset %zu)", FileName.c_str(), what,
			(long long)value, (unsigned long long)limit, Tell());
	}
	// Dividing avoids the overflow that value * minItemBytes could have. With 10 bytes left and
	// items of 4, 10 / 4 gives 2, so a count of 3 throws. A minItemBytes of 0 skips the test.
	if (minItemBytes && uint64_t(value) > Remaining() / minItemBytes) {
		throw Error::Format("%s: %s %lld does not fit the %zu bytes left (at offset %zu)", FileName.c_str(), what,
			(long long)value, Remaining(), Tell());
	}
	return static_cast<uint32_t>(value);
}

std::string BinaryReader::CString(size_t maxLength)
{
	std::string text;
	for (;;) {
		if (AtEnd()) Fail("unterminated text");
		const char c = static_cast<char>(Reader.U8());
		if (c == 0) return text;
		// The terminator is not counted: with maxLength 3, "abc" and its zero pass, while a fourth
		// character throws.
		if (text.size() >= maxLength) Fail("text too long");
		text.push_back(c);
	}
}

void BinaryWriter::Float(float v)
{
	U32(FloatBits(v));
}

void BinaryWriter::CString(const std::string& text)
{
	Write(text.data(), text.size());
	U8(0);
}

void BinaryWriter::PatchU32(size_t offset, uint32_t v)
{
	if (!ByteWriter::PatchU32(offset, v)) throw Error("BinaryWriter: patch beyond the end");
}

void BinaryWriter::PatchU32BE(size_t offset, uint32_t v)
{
	if (!ByteWriter::PatchU32BE(offset, v)) throw Error("BinaryWriter: patch beyond the end");
}

void WriteFileAtomically(const std::string& path, const void* data, size_t size)
{
	std::string temp = path + ".tmp" + std::to_string(::getpid());
	FILE* f = std::fopen(temp.c_str(), "wb");
	if (!f) throw Error::Format("Can't write '%s': %s", temp.c_str(), std::strerror(errno));
	bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
	// The calls stand left of "&& ok" so that flush, sync and close still run after an earlier
	// failure. The flush has to precede fsync, which knows nothing of bytes still in stdio's
	// buffer.
	ok = (std::fflush(f) == 0) && ok;
	// EINVAL means that this kind of file cannot be synced, which does not count as a failure.
	ok = (::fsync(fileno(f)) == 0 || errno == EINVAL) && ok;
	ok = (std::fclose(f) == 0) && ok;
	if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
		// Kept before remove, which may set errno itself.
		int err = errno;
		std::remove(temp.c_str());
		throw Error::Format("Can't write '%s': %s", path.c_str(), std::strerror(err));
	}
}
