/*
 * Implements the file abstraction twice, over a stdio stream and over a copy of a file in memory,
 * and the factories that create either one. Names given to the factories go through GG_BuildPath,
 * while setCurrentPath keeps the directory they are relative to. The memory version has a fixed
 * size: its position stays between 0 and the size, and its reads, writes and seeks rely on that.
 */
#include "zododiv/gg_file.h"

#include "formats/bytes.h"
#include "zododiv/gg_path.h"
#include "zododiv/zododiv.h"
#include "formats/regularfile.h"

#include <cstring>

namespace {

// Either empty or ending in "/", so a name can be appended directly. The extra byte holds the
// terminator.
char CurrentPath[GG_File::MAX_PATH_LENGTH + 1] = "";
// GUI files are small; a larger one is not one of ours.
constexpr size_t MAX_RAM_FILE_SIZE = 64u << 20;

} // namespace

int GG_File::read32(unsigned int* value)
{
	unsigned char bytes[4];
	// All four bytes are fetched before *value is touched, so a short read leaves it unchanged.
	if (read(bytes, 4) != 0) return -1;
	*value = static_cast<unsigned int>(bytes[0]) << 24 | static_cast<unsigned int>(bytes[1]) << 16 |
		static_cast<unsigned int>(bytes[2]) << 8 | bytes[3];
	return 0;
}

int GG_File::read16(unsigned int* value)
{
	unsigned char bytes[2];
	if (read(bytes, 2) != 0) return -1;
	*value = static_cast<unsigned int>(bytes[0]) << 8 | bytes[1];
	return 0;
}

int GG_File::setCurrentPath(const char* path)
{
	if (!path || !path[0]) {
		// An empty path stays empty: "/" would send every name to the file system root.
		CurrentPath[0] = '\0';
		return 0;
	}
	size_t length = std::strlen(path);
	bool needsSlash = path[length - 1] != '/';
	// The slash to be added counts: 253 characters without one just fit, 254 fit only if the last
	// is already "/". The test comes before the copy, so a refused path leaves the old one in
	// force.
	if (length + (needsSlash ? 1 : 0) > static_cast<size_t>(MAX_PATH_LENGTH)) return GG_PATH_TOO_LONG;
	std::memcpy(CurrentPath, path, length);
	if (needsSlash) CurrentPath[length++] = '/';
	CurrentPath[length] = '\0';
	return 0;
}

int GG_File::getCurrentPath(char* buffer, int size)
{
	if (!buffer || size <= 0) return -3;
	size_t length = std::strlen(CurrentPath);
	// Equal is too small as well, since the terminator needs a byte.
	if (length >= static_cast<size_t>(size)) {
		buffer[0] = '\0';
		return -3;
	}
	std::memcpy(buffer, CurrentPath, length + 1);
	return 0;
}

// --- stdio stream ---

GG_FileC::GG_FileC(FILE* stream, bool ownsStream) : Stream(stream), OwnsStream(ownsStream)
{
}

GG_FileC::~GG_FileC()
{
	// A stream from GG_FileAliasFILE is left open for its owner.
	if (OwnsStream && Stream) std::fclose(Stream);
}

int GG_FileC::getChar()
{
	int c = std::fgetc(Stream);
	return c == EOF ? -1 : c;
}

int GG_FileC::read(void* buffer, unsigned int size)
{
	return std::fread(buffer, 1, size, Stream) == size ? 0 : -1;
}

unsigned int GG_FileC::read(void* buffer, unsigned int size, unsigned int count)
{
	// With a size of 0 there are no items to count; the memory version answers the same and would
	// otherwise divide by zero.
	if (size == 0) return 0;
	return static_cast<unsigned int>(std::fread(buffer, size, count, Stream));
}

int GG_FileC::write(const void* buffer, unsigned int size)
{
	return std::fwrite(buffer, 1, size, Stream) == size ? 0 : -1;
}

unsigned int GG_FileC::write(const void* buffer, unsigned int size, unsigned int count)
{
	if (size == 0) return 0;
	return static_cast<unsigned int>(std::fwrite(buffer, size, count, Stream));
}

int GG_FileC::writeText(const char* text)
{
	return std::fputs(text, Stream) < 0 ? -1 : 0;
}

long GG_FileC::getPos()
{
	return std::ftell(Stream);
}

int GG_FileC::seek(int offset, int origin)
{
	int whence;
	switch (origin) {
	case SEEK_FROM_START: whence = SEEK_SET; break;
	case SEEK_FROM_CURRENT: whence = SEEK_CUR; break;
	case SEEK_FROM_END: whence = SEEK_END; break;
	default: return -3;
	}
	return std::fseek(Stream, offset, whence) == 0 ? 0 : -1;
}

bool GG_FileC::readLine(char* buffer, int size)
{
	if (!buffer || size <= 0) return false;
	int length = 0;
	bool newline = false;
	// One byte is kept for the terminator. A line longer than the buffer comes back in pieces over
	// several calls, and each piece adds to LinesRead.
	while (length < size - 1) {
		int c = std::fgetc(Stream);
		if (c == EOF) break;
		buffer[length++] = static_cast<char>(c);
		if (c == '\n') {
			newline = true;
			break;
		}
	}
	buffer[length] = '\0';
	if (length == 0) return false;
	if (newline) {
		// Looks one character ahead for the carriage return of a "\n\r" ending and puts anything
		// else back, as it belongs to the next line. In "\r\n" the carriage return comes first and
		// stays in the buffer.
		int next = std::fgetc(Stream);
		if (next != '\r' && next != EOF) std::ungetc(next, Stream);
	}
	++LinesRead;
	return true;
}

// --- memory ---

GG_FileRAM::GG_FileRAM(const void* data, size_t size)
	: Bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
{
}

int GG_FileRAM::getChar()
{
	return Position < Bytes.size() ? Bytes[Position++] : -1;
}

int GG_FileRAM::read(void* buffer, unsigned int size)
{
	// Position never exceeds the size, so the subtraction cannot wrap. A request that does not fit
	// copies nothing and does not move the position.
	if (size > Bytes.size() - Position) return -1;
	if (size > 0) std::memcpy(buffer, Bytes.data() + Position, size);
	Position += size;
	return 0;
}

unsigned int GG_FileRAM::read(void* buffer, unsigned int size, unsigned int count)
{
	if (size == 0) return 0;
	// Only whole items are taken: with 10 bytes left, five items of 4 become two, and the last 2
	// bytes stay unread. After this cut the block read below fits.
	size_t whole = (Bytes.size() - Position) / size;
	if (whole < count) count = static_cast<unsigned int>(whole);
	read(buffer, size * count);
	return count;
}

int GG_FileRAM::write(const void* buffer, unsigned int size)
{
	// Writing replaces bytes in place and never grows the buffer; a block that would run past the
	// end is refused whole.
	if (size > Bytes.size() - Position) return -1;
	if (size > 0) std::memcpy(Bytes.data() + Position, buffer, size);
	Position += size;
	return 0;
}

unsigned int GG_FileRAM::write(const void* buffer, unsigned int size, unsigned int count)
{
	if (size == 0) return 0;
	size_t whole = (Bytes.size() - Position) / size;
	if (whole < count) count = static_cast<unsigned int>(whole);
	write(buffer, size * count);
	return count;
}

int GG_FileRAM::writeText(const char* text)
{
	// The terminating zero is not written.
	return write(text, static_cast<unsigned int>(std::strlen(text)));
}

int GG_FileRAM::seek(int offset, int origin)
{
	long base;
	switch (origin) {
	case SEEK_FROM_START: base = 0; break;
	case SEEK_FROM_CURRENT: base = static_cast<long>(Position); break;
	case SEEK_FROM_END: base = static_cast<long>(Bytes.size()); break;
	default: return -3;
	}
	long target = base + offset;
	// The position just after the last byte is valid and means end of file. Unlike a stdio stream,
	// nothing beyond it can be reached, so offsets from the end must be zero or negative.
	if (target < 0 || target > static_cast<long>(Bytes.size())) return -1;
	Position = static_cast<size_t>(target);
	return 0;
}

bool GG_FileRAM::readLine(char* buffer, int size)
{
	if (!buffer || size <= 0 || Position >= Bytes.size()) return false;
	int length = 0;
	bool newline = false;
	while (length < size - 1 && Position < Bytes.size()) {
		uint8_t c = Bytes[Position++];
		// The zero byte is consumed but not stored, so the next call starts after it. A zero at
		// the start of a line gives an empty line and still returns true.
		if (c == 0) break;
		buffer[length++] = static_cast<char>(c);
		if (c == '\n') {
			newline = true;
			break;
		}
	}
	buffer[length] = '\0';
	if (newline && Position < Bytes.size() && Bytes[Position] == '\r') ++Position;
	++LinesRead;
	return true;
}

// --- factories ---

GG_File* GG_FileOpen(const char* name, unsigned int mode, uint64_t maxReadBytes, std::string* problem)
{
	// Indexed by GG_FileMode, which starts at 1, hence the null in front. The range check below
	// must come before any use of it.
	static const char* const MODES[] = {nullptr, "rb", "wb", "ab", "r", "w", "a"};
	if (problem) problem->clear();
	if (mode < GG_FILE_READ_BINARY || mode > GG_FILE_APPEND_TEXT) return nullptr;
	char path[GG_FILE_NAME_SIZE];
	if (!GG_BuildPath(path, sizeof path, name)) return nullptr;
	FILE* stream = nullptr;
	// Reading goes through RegularFile, which applies the size limit; writing and appending use
	// fopen directly and leave *problem empty.
	if (mode == GG_FILE_READ_BINARY || mode == GG_FILE_READ_TEXT) {
		const RegularFile::Outcome outcome = RegularFile::Open(path, maxReadBytes, &stream);
		// A missing file needs no more words than the caller's.
		if (outcome.status != RegularFile::Status::MISSING && problem) *problem = outcome.message;
	} else {
		stream = std::fopen(path, MODES[mode]);
	}
	if (!stream) return nullptr;
	return new GG_FileC(stream, true);
}

GG_File* GG_FileAliasFILE(FILE* stream)
{
	if (!stream) return nullptr;
	// The stream must stay open for as long as the file object is used.
	return new GG_FileC(stream, false);
}

GG_File* GG_FileCreateRAM(const char* name)
{
	char path[GG_FILE_NAME_SIZE];
	if (!GG_BuildPath(path, sizeof path, name)) return nullptr;
	std::vector<uint8_t> bytes;
	if (!ReadFileBytes(path, MAX_RAM_FILE_SIZE, &bytes)) return nullptr;
	// GG_FileRAM makes its own copy, so the local buffer may go; writes change that copy and not
	// the file on disk.
	return new GG_FileRAM(bytes.data(), bytes.size());
}
