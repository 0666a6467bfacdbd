#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Bounded reading and the writing of bytes in memory: little-endian numbers (the
// game's own files) and big-endian ones (Photoshop images). Nothing here throws or
// reads past the end: a read past the end sets a sticky failure flag and yields
// zeros (a view: null), so a reader checks Ok() before it trusts what it read. The
// game's BinaryReader (core/) wraps this one and throws Error with the file name.
class ByteReader {
public:
	ByteReader(const uint8_t* data, size_t size) : Begin(data), Length(size) {}

	bool Ok() const { return !Failed; }
	size_t Size() const { return Length; }
	size_t Tell() const { return Position; }
	size_t Remaining() const { return Length - Position; }

	// False, and failed, for an offset beyond the end.
	bool Seek(size_t offset)
	{
		if (offset > Length) return Fail();
		Position = offset;
		return true;
	}

	// A view of the next count bytes, consumed; null (and failed) when fewer are left.
	const uint8_t* Take(size_t count)
	{
		if (Failed || count > Remaining()) {
			Fail();
			return nullptr;
		}
		const uint8_t* p = Begin + Position;
		Position += count;
		return p;
	}
	void Skip(size_t count) { Take(count); }

	uint8_t U8()
	{
		const uint8_t* p = Take(1);
		return p ? p[0] : 0;
	}
	uint16_t U16()
	{
		const uint8_t* p = Take(2);
		return p ? uint16_t(p[0] | p[1] << 8) : 0;
	}
	uint32_t U32()
	{
		const uint8_t* p = Take(4);
		return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
	}
	uint16_t U16BE()
	{
		const uint8_t* p = Take(2);
		return p ? uint16_t(p[0] << 8 | p[1]) : 0;
	}
	uint32_t U32BE()
	{
		const uint8_t* p = Take(4);
		return p ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]) : 0;
	}

private:
	bool Fail()
	{
		Failed = true;
		return false;
	}

	const uint8_t* Begin;
	size_t Length;
	size_t Position = 0;
	bool Failed = false;
};

// Bytes appended to a growing buffer, in the same encodings.
class ByteWriter {
public:
	void U8(uint8_t v) { Bytes.push_back(v); }
	void U16(uint16_t v);
	void U32(uint32_t v);
	void U16BE(uint16_t v);
	void U32BE(uint32_t v);
	void Write(const void* data, size_t count);
	// Overwrites 4 bytes at an earlier offset (lengths known only after writing);
	// false, with nothing written, when they are not all inside the buffer.
	bool PatchU32(size_t offset, uint32_t v);
	bool PatchU32BE(size_t offset, uint32_t v);

	size_t Size() const { return Bytes.size(); }
	const std::vector<uint8_t>& Data() const { return Bytes; }
	std::vector<uint8_t>& Data() { return Bytes; }

private:
	std::vector<uint8_t> Bytes;
};

// Reads a whole regular file of at most maxSize bytes into *bytes (formats/regularfile.h);
// false (and *bytes empty) when it cannot be opened or read, is larger or is no
// regular file, with the reason in *problem (may be null).
bool ReadFileBytes(const char* path, size_t maxSize, std::vector<uint8_t>* bytes, std::string* problem = nullptr);
