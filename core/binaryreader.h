#pragma once

#include "formats/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A bounded reader over the bytes of one file (or a part of one): the ByteReader of
// formats/bytes.h over bytes it owns, where every read checks the remaining length
// and throws Error naming the file and the offset, so a truncated or hostile file can
// never be read past its end.
class BinaryReader {
public:
	// Reads a whole file into memory. maxBytes is the most a file of its format can
	// hold: a larger one is refused before anything is allocated. Throws Error when the
	// file cannot be opened or read, is larger, or is no regular file (a directory, a
	// FIFO, a device: none is ever waited on).
	static BinaryReader FromFile(const std::string& path, uint64_t maxBytes);
	// Reads an already opened stream from its current position to the end, with the
	// same checks; the stream stays open (the caller closes it). name is used in messages.
	static BinaryReader FromStream(FILE* f, const std::string& name, uint64_t maxBytes);

	BinaryReader(std::vector<uint8_t> bytes, std::string name);
	BinaryReader(const BinaryReader& other);
	BinaryReader(BinaryReader&& other) noexcept;
	BinaryReader& operator=(const BinaryReader& other);
	BinaryReader& operator=(BinaryReader&& other) noexcept;

	const std::string& Name() const { return FileName; }
	size_t Size() const { return Bytes.size(); }
	size_t Tell() const { return Reader.Tell(); }
	size_t Remaining() const { return Reader.Remaining(); }
	bool AtEnd() const { return Reader.Remaining() == 0; }

	void Seek(size_t offset);
	void Skip(size_t count);

	uint8_t U8();
	uint16_t U16();
	uint32_t U32();
	int16_t I16() { return static_cast<int16_t>(U16()); }
	int32_t I32() { return static_cast<int32_t>(U32()); }
	float Float();
	uint16_t U16BE();
	uint32_t U32BE();
	int16_t I16BE() { return static_cast<int16_t>(U16BE()); }
	int32_t I32BE() { return static_cast<int32_t>(U32BE()); }

	void Read(void* out, size_t count);
	// A view of the next count bytes, consumed; valid while the reader lives.
	const uint8_t* Take(size_t count);
	// A count read from the file, checked against a limit and against what is left
	// when each item needs at least minItemBytes: throws on a negative or huge count.
	uint32_t Count(int64_t value, uint64_t limit, size_t minItemBytes, const char* what);
	// Reads a NUL-terminated text of at most maxLength characters.
	std::string CString(size_t maxLength);

	// Throws Error "<file>: <what> (at offset N)".
	[[noreturn]] void Fail(const char* what) const;

private:
	void Need(size_t count, const char* what) const;

	std::vector<uint8_t> Bytes;
	std::string FileName;
	ByteReader Reader; // over Bytes
};

// The writer side of the same formats: the ByteWriter of formats/bytes.h with the
// game's signed numbers, floats and texts; a patch outside the buffer throws Error.
class BinaryWriter : public ByteWriter {
public:
	void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
	void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
	void Float(float v);
	void I16BE(int16_t v) { U16BE(static_cast<uint16_t>(v)); }
	void CString(const std::string& text);
	// Overwrites 4 bytes at an earlier offset (lengths known only after writing).
	void PatchU32(size_t offset, uint32_t v);
	void PatchU32BE(size_t offset, uint32_t v);
};

// Writes bytes to path through a temporary file in the same directory and a rename,
// so a crash or a full disk never leaves a half-written file in place of a good one.
// Throws Error on failure (the old file, if any, is kept).
void WriteFileAtomically(const std::string& path, const void* data, size_t size);
inline void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes)
{
	WriteFileAtomically(path, bytes.data(), bytes.size());
}
