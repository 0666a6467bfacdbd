#pragma once

// Bounded access to the bytes of a binary file held in memory. The library never
// throws, so a read past the end sets a sticky failure flag and yields zeros; a
// reader checks ok() before it trusts what it read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GG_ByteReader {
public:
	GG_ByteReader(const uint8_t* data, size_t size) : Data(data), Size(size) {}

	bool ok() const { return !Failed; }
	size_t remaining() const { return Size - Position; }

	uint8_t u8();
	uint16_t u16BE();
	uint32_t u32BE();
	// Consumes count bytes and returns a view of them, or null (and fails) when fewer are left.
	const uint8_t* take(size_t count);
	void skip(size_t count) { take(count); }

private:
	const uint8_t* Data;
	size_t Size;
	size_t Position = 0;
	bool Failed = false;
};

class GG_ByteWriter {
public:
	void u8(uint8_t v) { Bytes.push_back(v); }
	void u16BE(uint16_t v);
	void u32BE(uint32_t v);
	void bytes(const void* data, size_t count);

	size_t size() const { return Bytes.size(); }
	std::vector<uint8_t>& data() { return Bytes; }

private:
	std::vector<uint8_t> Bytes;
};

// Reads a whole regular file of at most maxSize bytes; false when it cannot be opened
// or read, is larger or is no regular file, with the reason in *problem (may be null).
bool GG_ReadWholeFile(const char* path, size_t maxSize, std::vector<uint8_t>* bytes, std::string* problem = nullptr);
