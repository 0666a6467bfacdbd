/*
 * Writes uncompressed 24-bit AVI movies and checks that a file is exactly such a movie.
 * HEADER_FIELDS describes the header block once, and both the writer and the checker work from it
 * through FieldValue. avi_stream puts out headers with a frame count of zero, appends one chunk
 * per frame, and on close adds the index and patches the fields that depend on the count.
 * FileOutput does the writing at explicit offsets and has its own Finish, which reports late disk
 * errors. Check takes size, period and frame count from the headers, then compares the rest of the
 * file, except the pixels, with what the writer would have produced.
 */
#include "render/avi_tools.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "formats/regularfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace avi_tools {
namespace {

// What a movie's headers are made from.
struct Params {
	int Width = 0, Height = 0, UsPerFrame = 0;
	// Zero while the movie is being written; the real count is used at close and when checking.
	uint32_t Frames = 0;
};

// The first letter goes into the lowest byte, so Put writes the letters in reading order: "RIFF"
// is 0x46464952. The array type accepts only four letters and their terminator.
constexpr uint32_t FourCC(const char (&code)[5])
{
	return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
		uint32_t(uint8_t(code[3])) << 24;
}

enum class Value { Constant, Width, Height, FrameBytes, UsPerFrame, Rate, Frames, RiffSize, MoviSize };

// One number of the header block. Fields the frame count changes are written again
// at close.
struct Field {
	// Counted from the start of the file, since Patch and Seek use it unchanged.
	uint32_t Offset;
	uint8_t Bytes; // 2 or 4
	const char* Name;
	Value Kind;
	// Read only when Kind is Value::Constant.
	uint32_t Constant = 0;
};

constexpr uint32_t JUNK_OFFSET = 220;
constexpr uint32_t JUNK_DATA_OFFSET = JUNK_OFFSET + CHUNK_HEADER_BYTES;

// The fixed sizes count the bytes after the size field itself. The header list's 200 runs from
// offset 20 to JUNK_OFFSET at 220, and the stream list's 124 from 96 to 220. A field added before
// the padding changes both, along with the offsets behind it.
constexpr Field HEADER_FIELDS[] = {
	{0, 4, "\"RIFF\"", Value::Constant, FourCC("RIFF")},
	{4, 4, "RIFF size", Value::RiffSize},
	{8, 4, "\"AVI \"", Value::Constant, FourCC("AVI ")},
	{12, 4, "\"LIST\" of the headers", Value::Constant, FourCC("LIST")},
	{16, 4, "header list size", Value::Constant, 200},
	{20, 4, "\"hdrl\"", Value::Constant, FourCC("hdrl")},
	{24, 4, "\"avih\"", Value::Constant, FourCC("avih")},
	{28, 4, "main header size", Value::Constant, 56},
	{32, 4, "main header: microseconds per frame", Value::UsPerFrame},
	{36, 4, "main header: bytes per second", Value::Constant, 0},
	{40, 4, "main header: padding granularity", Value::Constant, 0},
	{44, 4, "main header: flags", Value::Constant, FLAG_HAS_INDEX},
	{MAIN_FRAMES_OFFSET, 4, "main header: total frames", Value::Frames},
	{52, 4, "main header: initial frames", Value::Constant, 0},
	{56, 4, "main header: streams", Value::Constant, 1},
	{60, 4, "main header: suggested buffer size", Value::FrameBytes},
	{64, 4, "main header: width", Value::Width},
	{68, 4, "main header: height", Value::Height},
	{72, 4, "main header: reserved", Value::Constant, 0},
	{76, 4, "main header: reserved", Value::Constant, 0},
	{80, 4, "main header: reserved", Value::Constant, 0},
	{84, 4, "main header: reserved", Value::Constant, 0},
	{88, 4, "\"LIST\" of the stream", Value::Constant, FourCC("LIST")},
	{92, 4, "stream list size", Value::Constant, 124},
	{96, 4, "\"strl\"", Value::Constant, FourCC("strl")},
	{100, 4, "\"strh\"", Value::Constant, FourCC("strh")},
	{104, 4, "stream header size", Value::Constant, 64},
	{108, 4, "stream header: type", Value::Constant, FourCC("vids")},
	{112, 4, "stream header: handler", Value::Constant, FourCC("DIB ")},
	{116, 4, "stream header: flags", Value::Constant, 0},
	{120, 2, "stream header: priority", Value::Constant, 0},
	{122, 2, "stream header: language", Value::Constant, 0},
	{124, 4, "stream header: initial frames", Value::Constant, 0},
	{128, 4, "stream header: scale", Value::Constant, 1},
	{132, 4, "stream header: rate", Value::Rate},
	{136, 4, "stream header: start", Value::Constant, 0},
	{STREAM_LENGTH_OFFSET, 4, "stream header: length", Value::Frames},
	{144, 4, "stream header: suggested buffer size", Value::FrameBytes},
	{148, 4, "stream header: quality", Value::Constant, 0xFFFFFFFFu},
	{152, 4, "stream header: sample size", Value::Constant, 0},
	{156, 4, "stream header: frame left", Value::Constant, 0},
	{160, 4, "stream header: frame top", Value::Constant, 0},
	{164, 4, "stream header: frame right", Value::Width},
	{168, 4, "stream header: frame bottom", Value::Height},
	{172, 4, "\"strf\"", Value::Constant, FourCC("strf")},
	{176, 4, "stream format size", Value::Constant, 40},
	{180, 4, "bitmap header: size", Value::Constant, 40},
	{184, 4, "bitmap header: width", Value::Width},
	{188, 4, "bitmap header: height", Value::Height},
	{192, 2, "bitmap header: planes", Value::Constant, 1},
	{194, 2, "bitmap header: bits per pixel", Value::Constant, 24},
	{196, 4, "bitmap header: compression", Value::Constant, 0},
	{200, 4, "bitmap header: image size", Value::FrameBytes},
	{204, 4, "bitmap header: horizontal resolution", Value::Constant, 0},
	{208, 4, "bitmap header: vertical resolution", Value::Constant, 0},
	{212, 4, "bitmap header: colours used", Value::Constant, 0},
	{216, 4, "bitmap header: important colours", Value::Constant, 0},
	{JUNK_OFFSET, 4, "\"JUNK\"", Value::Constant, FourCC("JUNK")},
	{JUNK_OFFSET + 4, 4, "padding size", Value::Constant, MOVI_LIST_OFFSET - JUNK_DATA_OFFSET},
	{MOVI_LIST_OFFSET, 4, "\"LIST\" of the frames", Value::Constant, FourCC("LIST")},
	{MOVI_LIST_OFFSET + 4, 4, "frame list size", Value::MoviSize},
	{MOVI_CODE_OFFSET, 4, "\"movi\"", Value::Constant, FourCC("movi")},
};

// A new kind that depends on the frame count has to be listed here, or the header keeps the value
// it got for zero frames.
constexpr bool ChangesWithFrames(Value kind)
{
	return kind == Value::Frames || kind == Value::RiffSize || kind == Value::MoviSize;
}

uint32_t FieldValue(const Field& field, const Params& p)
{
	switch (field.Kind) {
	case Value::Constant: return field.Constant;
	case Value::Width: return uint32_t(p.Width);
	case Value::Height: return uint32_t(p.Height);
	case Value::FrameBytes: return FrameBytes(p.Width, p.Height);
	case Value::UsPerFrame: return uint32_t(p.UsPerFrame);
	// Whole frames per second, rounded down: 33333 microseconds give 30. UsPerFrame must not be
	// zero, which CheckMovieSize and Check both see to before they get here.
	case Value::Rate: return uint32_t(1000000 / p.UsPerFrame);
	case Value::Frames: return p.Frames;
	// The RIFF size leaves out its own code and size field.
	case Value::RiffSize: return uint32_t(FileBytes(p.Width, p.Height, p.Frames) - CHUNK_HEADER_BYTES);
	case Value::MoviSize:
		// The 4 is the "movi" code, which the list size includes. Two frames of 100 bytes with
		// 8-byte chunk headers give 4 + 2 * 108 = 220.
		return uint32_t(4 + uint64_t(p.Frames) * (CHUNK_HEADER_BYTES + FrameBytes(p.Width, p.Height)));
	}
	return 0;
}

// Writes the low byte first whatever the host's byte order. With bytes = 2 only the low half of
// value is stored.
void Put(uint8_t* at, uint32_t value, int bytes)
{
	for (int i = 0; i < bytes; i++) at[i] = uint8_t(value >> (8 * i));
}

std::vector<uint8_t> EncodeHeader(const Params& p)
{
	// Starting from zeros fills the padding between the last "JUNK" field and the frame list,
	// which Check requires to be zero.
	std::vector<uint8_t> block(HEADER_BYTES, 0);
	for (const Field& field : HEADER_FIELDS) Put(block.data() + field.Offset, FieldValue(field, p), field.Bytes);
	return block;
}

void CheckMovieSize(int width, int height, int usPerFrame)
{
	if (width < 1 || height < 1 || width > MAX_DIMENSION || height > MAX_DIMENSION) {
		throw Error::Format("AVI: can't make a movie of %d x %d (1 to %d a side)", width, height, MAX_DIMENSION);
	}
	// Zero would make the frame rate in FieldValue a division by zero.
	if (usPerFrame < 1) throw Error::Format("AVI: can't make a movie of %d microseconds per frame", usPerFrame);
}

// The most frames whose finished file fits in bytes.
int FramesWithin(int width, int height, uint64_t bytes)
{
	// Without this the unsigned subtraction below would wrap to a huge number.
	if (bytes < FileBytes(width, height, 0)) return 0;
	// A frame costs its chunk and also an index entry. With 100-byte frames that is 8 + 100 + 16 =
	// 124, so 1000 bytes beyond the empty movie hold 8 frames.
	const uint64_t perFrame = CHUNK_HEADER_BYTES + FrameBytes(width, height) + INDEX_ENTRY_BYTES;
	return int(std::min<uint64_t>((bytes - FileBytes(width, height, 0)) / perFrame, INT32_MAX));
}

} // namespace

// FileOutput ----------------------------------------------------------------------

FileOutput::FileOutput(const std::string& path, const std::string& shownName)
	: Name(shownName.empty() ? path : shownName)
{
	// An existing file is emptied at once. O_CLOEXEC keeps the descriptor out of programs started
	// with exec.
	Descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (Descriptor < 0) Fail("open");
}

// Only releases the descriptor; errors from syncing or closing are reported by Finish alone.
FileOutput::~FileOutput()
{
	if (Descriptor >= 0) ::close(Descriptor);
}

// Takes the reason from errno, so it has to be called before anything else can overwrite it.
void FileOutput::Fail(const char* what) const
{
	throw Error::Format("Couldn't %s movie file %s: %s", what, Name.c_str(), std::strerror(errno));
}

// Writes at Bytes rather than at the descriptor's own position. Bytes moves on with each partial
// write, so after a failure it still tells how far the file got, which the retry in
// avi_stream::close() depends on.
void FileOutput::Append(const void* data, size_t size)
{
	if (Descriptor < 0) throw Error::Format("Couldn't write movie file %s: it is closed", Name.c_str());
	const uint8_t* bytes = static_cast<const uint8_t*>(data);
	while (size > 0) {
		const ssize_t n = ::pwrite(Descriptor, bytes, size, off_t(Bytes));
		if (n < 0 && errno == EINTR) continue;
		if (n <= 0) {
			// A write of zero bytes sets no errno, so one is supplied for the message.
			if (n == 0) errno = ENOSPC;
			Fail("write");
		}
		bytes += n;
		size -= size_t(n);
		Bytes += uint64_t(n);
	}
}

// Overwrites bytes already written and leaves Bytes alone, so later appends still go to the end.
void FileOutput::Patch(uint64_t offset, const void* data, size_t size)
{
	if (Descriptor < 0 || offset + size > Bytes) {
		throw Error::Format("Couldn't write movie file %s: patch beyond its end", Name.c_str());
	}
	const uint8_t* bytes = static_cast<const uint8_t*>(data);
	while (size > 0) {
		const ssize_t n = ::pwrite(Descriptor, bytes, size, off_t(offset));
		if (n < 0 && errno == EINTR) continue;
		if (n <= 0) {
			if (n == 0) errno = ENOSPC;
			Fail("write");
		}
		bytes += n;
		size -= size_t(n);
		offset += uint64_t(n);
	}
}

void FileOutput::Truncate(uint64_t size)
{
	if (Descriptor < 0 || ::ftruncate(Descriptor, off_t(size)) != 0) Fail("cut");
	// Moved only after the cut succeeded; the next Append continues from here.
	Bytes = size;
}

void FileOutput::Finish()
{
	if (Descriptor < 0) return;
	const int descriptor = Descriptor;
	// Cleared before anything can throw, so that neither the destructor nor a second Finish closes
	// the descriptor again.
	Descriptor = -1;
	// EINVAL means that this kind of file can't be synced, which is not a lost write.
	const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
	const int syncError = errno;
	const bool closed = ::close(descriptor) == 0;
	// close() may have changed errno, so the earlier sync error is put back for the message.
	if (!synced) errno = syncError;
	if (!synced || !closed) Fail("finish");
}

// avi_stream ----------------------------------------------------------------------

avi_stream::avi_stream(uint64_t sizeLimit) : SizeLimit(std::min(sizeLimit, MAX_RIFF_FILE_BYTES))
{
}

// out must stay alive until close() has run. The arguments are checked before any member changes,
// so a refused call leaves the stream as it was.
void avi_stream::open_video(Output* out, int width, int height, int usPerFrame)
{
	CheckMovieSize(width, height, usPerFrame);
	if (FileBytes(width, height, 0) > SizeLimit) throw Error("AVI: the size limit leaves no room for the headers");
	// Out stays null until the headers are written; if Append throws, no movie counts as open.
	Out = nullptr;
	Width = width;
	Height = height;
	UsPerFrame = usPerFrame;
	FrameCount = DroppedFrames = 0;
	Failed = false;
	out->Append(EncodeHeader({width, height, usPerFrame, 0}).data(), HEADER_BYTES);
	Out = out;
}

bool avi_stream::frame_fits() const
{
	// Measures the finished file, index entry included, so a movie filled to the limit still has
	// room to be closed.
	return FileBytes(Width, Height, uint64_t(FrameCount) + 1) <= SizeLimit;
}

// Builds the whole chunk in memory and appends it in one call. Rows keep their order, and since
// the header gives a positive bitmap height, the first row of pixels is the bottom of the picture.
void avi_stream::write_video_frame(const uint32_t* pixels, int width, int height)
{
	if (!Out) throw Error("AVI: no movie is open");
	if (Failed) throw Error("AVI: the movie could not be written; no more frames are taken");
	if (width != Width || height != Height) {
		throw Error::Format("AVI: a frame of %d x %d does not fit a movie of %d x %d", width, height, Width, Height);
	}
	if (!frame_fits()) {
		throw Error::Format("AVI: one more frame would make the movie larger than %llu bytes",
			static_cast<unsigned long long>(SizeLimit));
	}

	const uint32_t rowBytes = RowBytes(width), frameBytes = FrameBytes(width, height);
	// The zeros remain in any bytes between the last pixel of a row and rowBytes.
	FrameChunk.assign(CHUNK_HEADER_BYTES + frameBytes, 0);
	Put(FrameChunk.data(), FourCC("00db"), 4);
	Put(FrameChunk.data() + 4, frameBytes, 4);
	// Memory order of a read-back pixel is red, green, blue, alpha; a bitmap row is
	// blue, green, red per pixel.
	const uint8_t* from = reinterpret_cast<const uint8_t*>(pixels);
	for (int y = 0; y < height; y++) {
		uint8_t* to = FrameChunk.data() + CHUNK_HEADER_BYTES + size_t(y) * rowBytes;
		for (int x = 0; x < width; x++, from += 4, to += 3) {
			to[0] = from[2];
			to[1] = from[1];
			to[2] = from[0];
		}
	}

	// The end of the last whole frame, to which a partly written chunk is cut back.
	const uint64_t end = Out->Size();
	try {
		Out->Append(FrameChunk.data(), FrameChunk.size());
	} catch (const Error&) {
		// Set before the cut, so that later frames are refused even if the cut fails too.
		Failed = true;
		try {
			Out->Truncate(end);
		} catch (const Error&) {
			// close() cuts the file back to its whole frames again.
		}
		// The inner handler is done by now, so this passes on the original write error, not the
		// one from the cut.
		throw;
	}
	// Counted only after a complete append; Finish works out the end of the frames from this
	// number.
	FrameCount++;
}

// Can be run again after a failure with a smaller FrameCount, since it begins by cutting the file
// back to the whole frames and so removes a partial frame or index.
void avi_stream::Finish()
{
	const uint32_t frameBytes = FrameBytes(Width, Height);
	Out->Truncate(HEADER_BYTES + uint64_t(FrameCount) * (CHUNK_HEADER_BYTES + frameBytes));

	// The index, a block of entries at a time.
	std::vector<uint8_t> block(CHUNK_HEADER_BYTES);
	Put(block.data(), FourCC("idx1"), 4);
	// The index header shares the first block with the entries, so the block starts out non-empty.
	Put(block.data() + 4, uint32_t(FrameCount) * INDEX_ENTRY_BYTES, 4);
	// Limits the buffer to 64 KB of entries however long the movie is.
	constexpr int ENTRIES_PER_BLOCK = 4096;
	for (int first = 0; first < FrameCount; first += ENTRIES_PER_BLOCK) {
		const int count = std::min(ENTRIES_PER_BLOCK, FrameCount - first);
		// The size of the index header in the first pass, and 0 in later ones because the block is
		// cleared after writing.
		const size_t at = block.size();
		block.resize(at + size_t(count) * INDEX_ENTRY_BYTES);
		for (int i = 0; i < count; i++) {
			uint8_t* entry = block.data() + at + size_t(i) * INDEX_ENTRY_BYTES;
			Put(entry, FourCC("00db"), 4);
			Put(entry + 4, FLAG_KEY_FRAME, 4);
			// Offsets count from the "movi" code, so the first frame is at 4. With 100-byte frames
			// the second is at 4 + 108 = 112. Check repeats this formula, so the two must change
			// together.
			Put(entry + 8, uint32_t(4 + uint64_t(first + i) * (CHUNK_HEADER_BYTES + frameBytes)), 4);
			Put(entry + 12, frameBytes, 4);
		}
		Out->Append(block.data(), block.size());
		block.clear();
	}
	// Reached with data only when there are no frames: the index is then a bare header.
	if (!block.empty()) Out->Append(block.data(), block.size());

	const Params finished = {Width, Height, UsPerFrame, uint32_t(FrameCount)};
	// The counts are patched last, once the frames and the index they describe are in the file.
	for (const Field& field : HEADER_FIELDS) {
		if (!ChangesWithFrames(field.Kind)) continue;
		uint8_t bytes[4];
		Put(bytes, FieldValue(field, finished), field.Bytes);
		Out->Patch(field.Offset, bytes, field.Bytes);
	}
}

// Retries Finish with fewer frames until the index fits. Each failed pass gives up at least one
// frame, so the loop ends, at the latest by rethrowing with none left.
void avi_stream::close()
{
	if (!Out) return;
	for (;;) {
		try {
			Finish();
			break;
		} catch (const Error&) {
			// Out of room for the index: keep as many frames as the space reached holds.
			if (FrameCount == 0) {
				// Cleared before the rethrow, so that a further close() does nothing.
				Out = nullptr;
				throw;
			}
			// Size() still includes what was written before the failure. Say 10 frames of 100
			// bytes take 1080 bytes after the headers and the index stops 50 bytes in: (1130 - 8)
			// / 124 gives 9 frames. FrameCount - 1 guarantees progress when space was not the
			// cause.
			const int keep = std::min(FrameCount - 1, FramesWithin(Width, Height, Out->Size()));
			DroppedFrames += FrameCount - keep;
			FrameCount = keep;
		}
	}
	Out = nullptr;
}

// Check ---------------------------------------------------------------------------

namespace {

// Only borrows the bytes, which have to outlive it.
class MemorySource : public Source {
public:
	MemorySource(const uint8_t* bytes, size_t size) : Bytes(bytes), Length(size) {}
	uint64_t Size() const override { return Length; }
	bool ReadAt(uint64_t offset, void* out, size_t size) const override
	{
		// Compares with the remaining length instead of adding offset and size, a sum that could
		// wrap.
		if (offset > Length || size > Length - offset) return false;
		// An empty read may come with null pointers, which memcpy does not allow even for zero
		// bytes.
		if (size) std::memcpy(out, Bytes + offset, size);
		return true;
	}

private:
	const uint8_t* Bytes;
	size_t Length;
};

class FileSource : public Source {
public:
	explicit FileSource(const std::string& path)
	{
		// Regular files only; the size is the checker's to judge, with its own message.
		const RegularFile::Outcome outcome = RegularFile::Open(path.c_str(), RegularFile::ANY_SIZE, &Stream);
		if (!outcome.ok()) throw Error(outcome.message.c_str());
		Descriptor = ::fileno(Stream);
		struct stat status;
		if (::fstat(Descriptor, &status) != 0) {
			// The destructor does not run when the constructor throws, so the stream is closed by
			// hand.
			std::fclose(Stream);
			throw Error::Format("Can't read '%s': %s", path.c_str(), std::strerror(errno));
		}
		Length = uint64_t(status.st_size);
	}
	~FileSource() override { std::fclose(Stream); }
	// A copy would close the same stream a second time.
	FileSource(const FileSource&) = delete;
	FileSource& operator=(const FileSource&) = delete;

	uint64_t Size() const override { return Length; }
	// pread takes its own offset and leaves the stream's position alone. On false, out may already
	// be partly filled.
	bool ReadAt(uint64_t offset, void* out, size_t size) const override
	{
		uint8_t* to = static_cast<uint8_t*>(out);
		while (size > 0) {
			const ssize_t n = ::pread(Descriptor, to, size, off_t(offset));
			if (n < 0 && errno == EINTR) continue;
			// Zero is the end of the file, which can come early if the file shrank after Length
			// was taken.
			if (n <= 0) return false;
			to += n;
			size -= size_t(n);
			offset += uint64_t(n);
		}
		return true;
	}

private:
	FILE* Stream = nullptr;
	int Descriptor = -1;
	uint64_t Length = 0;
};

[[noreturn]] void Fault(const std::string& name, uint64_t offset, const char* what)
{
	throw Error::Format("%s: %s (at offset %llu)", name.c_str(), what, static_cast<unsigned long long>(offset));
}

// The inverse of Put with four bytes.
uint32_t Get32(const uint8_t* at)
{
	return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Reads size bytes or reports what was cut off.
void Read(const Source& source, const std::string& name, uint64_t offset, void* out, size_t size, const char* what)
{
	if (!source.ReadAt(offset, out, size)) {
		char text[120];
		std::snprintf(text, sizeof text, "the file ends inside %s", what);
		Fault(name, offset, text);
	}
}

} // namespace

// Works from cheap limits to full comparison: the file size, then the values everything else is
// derived from, then the header fields, padding, frame chunks and index in file order. The first
// mismatch throws, so a returned MovieInfo describes a file that passed them all.
MovieInfo Check(const Source& source, const std::string& name)
{
	const uint64_t size = source.Size();
	// The smallest movie is one of 1 x 1 without frames; anything shorter could not hold the
	// headers and an index header.
	if (size < FileBytes(1, 1, 0)) {
		throw Error::Format("%s: %llu bytes are too few for a movie (at least %llu)", name.c_str(),
			static_cast<unsigned long long>(size), static_cast<unsigned long long>(FileBytes(1, 1, 0)));
	}
	if (size > MAX_RIFF_FILE_BYTES) {
		throw Error::Format("%s: %llu bytes are more than a RIFF file can hold", name.c_str(),
			static_cast<unsigned long long>(size));
	}
	std::vector<uint8_t> bytes(HEADER_BYTES);
	Read(source, name, 0, bytes.data(), bytes.size(), "the headers");
	BinaryReader header(std::move(bytes), name);

	header.Seek(64);
	// Width and height are neighbours in the header, and the two reads run from left to right.
	const uint32_t width = header.U32(), height = header.U32();
	if (width < 1 || height < 1 || width > uint32_t(MAX_DIMENSION) || height > uint32_t(MAX_DIMENSION)) {
		header.Seek(64);
		header.Fail("the frame size is outside 1 to 16384 a side");
	}
	header.Seek(32);
	const uint32_t usPerFrame = header.U32();
	// The lower limit protects the divisions by this value, the upper one its conversion to int.
	if (usPerFrame < 1 || usPerFrame > uint32_t(INT32_MAX)) {
		header.Seek(32);
		header.Fail("the microseconds per frame are outside 1 to 2147483647");
	}
	header.Seek(MAIN_FRAMES_OFFSET);
	const uint32_t frames = header.U32();
	const int w = int(width), h = int(height);
	// Has to come before the count is used: it bounds the loops below and keeps the sizes computed
	// from it within 32 bits.
	if (frames > uint32_t(FramesWithin(w, h, size))) {
		header.Seek(MAIN_FRAMES_OFFSET);
		header.Fail("the file is too short for the frame count");
	}

	const Params p = {w, h, int(usPerFrame), frames};
	// The fields the parameters came from are compared too, which catches copies that disagree,
	// such as the width in the bitmap header.
	for (const Field& field : HEADER_FIELDS) {
		header.Seek(field.Offset);
		const uint32_t found = field.Bytes == 2 ? header.U16() : header.U32();
		const uint32_t expected = FieldValue(field, p);
		if (found != expected) {
			char text[160];
			std::snprintf(text, sizeof text, "%s is %u, expected %u", field.Name, found, expected);
			Fault(name, field.Offset, text);
		}
	}
	header.Seek(JUNK_DATA_OFFSET);
	// at follows the reader byte by byte, only to give the offset in the message.
	for (uint32_t at = JUNK_DATA_OFFSET; at < MOVI_LIST_OFFSET; at++) {
		if (header.U8() != 0) Fault(name, at, "the padding is not zeros");
	}

	// Every frame chunk in turn, without its data.
	const uint32_t frameBytes = FrameBytes(w, h);
	uint64_t at = HEADER_BYTES;
	// Reads just the chunk headers and steps over the pixels, so the cost depends on the number of
	// frames, not on their size.
	for (uint32_t i = 0; i < frames; i++) {
		uint8_t chunk[CHUNK_HEADER_BYTES];
		Read(source, name, at, chunk, sizeof chunk, "a frame");
		if (Get32(chunk) != FourCC("00db")) Fault(name, at, "a frame chunk is not \"00db\"");
		if (Get32(chunk + 4) != frameBytes) Fault(name, at + 4, "a frame chunk's size is not the frame size");
		at += CHUNK_HEADER_BYTES + frameBytes;
	}

	uint8_t chunk[CHUNK_HEADER_BYTES];
	Read(source, name, at, chunk, sizeof chunk, "the index");
	if (Get32(chunk) != FourCC("idx1")) Fault(name, at, "no \"idx1\" index after the frames");
	if (Get32(chunk + 4) != frames * INDEX_ENTRY_BYTES) Fault(name, at + 4, "the index size is not 16 bytes a frame");
	at += CHUNK_HEADER_BYTES;
	std::vector<uint8_t> entries;
	constexpr uint32_t ENTRIES_PER_READ = 4096;
	for (uint32_t first = 0; first < frames; first += ENTRIES_PER_READ) {
		const uint32_t count = std::min(ENTRIES_PER_READ, frames - first);
		entries.resize(size_t(count) * INDEX_ENTRY_BYTES);
		Read(source, name, at, entries.data(), entries.size(), "the index");
		// at moves along with the entries, so faults name the position in the file rather than in
		// the buffer.
		for (uint32_t i = 0; i < count; i++, at += INDEX_ENTRY_BYTES) {
			const uint8_t* entry = entries.data() + size_t(i) * INDEX_ENTRY_BYTES;
			const uint64_t offset = 4 + uint64_t(first + i) * (CHUNK_HEADER_BYTES + frameBytes);
			if (Get32(entry) != FourCC("00db")) Fault(name, at, "an index entry is not \"00db\"");
			if (Get32(entry + 4) != FLAG_KEY_FRAME) Fault(name, at + 4, "an index entry is not a key frame");
			if (Get32(entry + 8) != offset) Fault(name, at + 8, "an index entry does not point at its frame");
			if (Get32(entry + 12) != frameBytes) Fault(name, at + 12, "an index entry's size is not the frame size");
		}
	}
	// The header sizes were compared with computed values, not with the real file length, so extra
	// bytes at the end show up only here.
	if (at != size) Fault(name, at, "bytes follow the index");

	MovieInfo info;
	info.Width = w;
	info.Height = h;
	info.UsPerFrame = int(usPerFrame);
	// The same rounding down as the rate field in the stream header.
	info.FramesPerSecond = int(1000000 / usPerFrame);
	info.FrameCount = int(frames);
	info.FileBytes = size;
	return info;
}

MovieInfo Check(const uint8_t* bytes, size_t size, const std::string& name)
{
	return Check(MemorySource(bytes, size), name);
}

MovieInfo CheckFile(const std::string& path)
{
	// The temporary FileSource lives until the full expression ends, so the file stays open for
	// the whole check and is closed even if it throws.
	return Check(FileSource(path), path);
}

} // namespace avi_tools
