#pragma once

// The library's file abstraction: a C stdio stream or a whole file in memory. Every
// name the library opens is the module-wide current path followed by the name.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class GG_File {
public:
	// Origins of seek().
	static constexpr int SEEK_FROM_START = 1;
	static constexpr int SEEK_FROM_CURRENT = 2;
	static constexpr int SEEK_FROM_END = 3;
	// Longest current path, its "/" included.
	static constexpr int MAX_PATH_LENGTH = 254;

	virtual ~GG_File() = default;

	// The next byte, or -1 at end of file.
	virtual int getChar() = 0;
	// One block of size bytes: 0 when all were read, -1 otherwise.
	virtual int read(void* buffer, unsigned int size) = 0;
	// Up to count items of size bytes: the number of whole items read.
	virtual unsigned int read(void* buffer, unsigned int size, unsigned int count) = 0;
	virtual int write(const void* buffer, unsigned int size) = 0;
	virtual unsigned int write(const void* buffer, unsigned int size, unsigned int count) = 0;
	virtual int writeText(const char* text) = 0;
	// Big-endian numbers: 0, or -1 at end of file.
	virtual int read32(unsigned int* value);
	virtual int read16(unsigned int* value);
	virtual long getPos() = 0;
	// 0, -1 when the position would be invalid, -3 for an unknown origin (nothing done).
	virtual int seek(int offset, int origin) = 0;
	// Reads up to size - 1 characters through the next newline (kept), then skips one
	// carriage return that follows it; false at end of file.
	virtual bool readLine(char* buffer, int size) = 0;
	virtual int numLinesRead() { return LinesRead; }
	// Destroys the file object (and closes a stream it owns).
	virtual void close() { delete this; }

	// Null or "" make the path empty; otherwise "/" is appended when missing. A path
	// longer than MAX_PATH_LENGTH returns GG_PATH_TOO_LONG and changes nothing.
	static int setCurrentPath(const char* path);
	// -3 when the buffer is too small (it then holds "").
	static int getCurrentPath(char* buffer, int size);

protected:
	int LinesRead = 0;
};

// A stdio stream; closes it on destruction when it owns it.
class GG_FileC : public GG_File {
public:
	GG_FileC(FILE* stream, bool ownsStream);
	~GG_FileC() override;

	int getChar() override;
	int read(void* buffer, unsigned int size) override;
	unsigned int read(void* buffer, unsigned int size, unsigned int count) override;
	int write(const void* buffer, unsigned int size) override;
	unsigned int write(const void* buffer, unsigned int size, unsigned int count) override;
	int writeText(const char* text) override;
	long getPos() override;
	int seek(int offset, int origin) override;
	bool readLine(char* buffer, int size) override;

private:
	FILE* Stream;
	bool OwnsStream;
};

// A whole file held in memory. Reads, writes and seeks succeed only within it; a
// line also ends at a zero byte.
class GG_FileRAM : public GG_File {
public:
	GG_FileRAM(const void* data, size_t size);

	int getChar() override;
	int read(void* buffer, unsigned int size) override;
	unsigned int read(void* buffer, unsigned int size, unsigned int count) override;
	int write(const void* buffer, unsigned int size) override;
	unsigned int write(const void* buffer, unsigned int size, unsigned int count) override;
	int writeText(const char* text) override;
	long getPos() override { return static_cast<long>(Position); }
	int seek(int offset, int origin) override;
	bool readLine(char* buffer, int size) override;

	const std::vector<uint8_t>& data() const { return Bytes; }

private:
	std::vector<uint8_t> Bytes;
	size_t Position = 0;
};

// Modes of GG_FileOpen.
enum GG_FileMode {
	GG_FILE_READ_BINARY = 1,
	GG_FILE_WRITE_BINARY = 2,
	GG_FILE_APPEND_BINARY = 3,
	GG_FILE_READ_TEXT = 4,
	GG_FILE_WRITE_TEXT = 5,
	GG_FILE_APPEND_TEXT = 6,
};

// The most bytes GG_FileOpen reads from a file unless told otherwise.
constexpr uint64_t GG_MAX_READ_FILE_BYTES = uint64_t(64) << 20;

// Opens current path + name; null for an unknown mode, an unsafe or too long name or
// a failed open. For reading, only a regular file of at most maxReadBytes opens (a
// directory, FIFO or device never does, and opening never waits); *problem (may be
// null) then says why a file that exists did not.
GG_File* GG_FileOpen(const char* name, unsigned int mode, uint64_t maxReadBytes = GG_MAX_READ_FILE_BYTES,
	std::string* problem = nullptr);
// A file on an open stream that stays open when the file object is closed.
GG_File* GG_FileAliasFILE(FILE* stream);
// Reads current path + name whole into memory; null when it cannot be opened or read.
GG_File* GG_FileCreateRAM(const char* name);
