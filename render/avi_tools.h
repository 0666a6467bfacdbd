#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Uncompressed AVI movies: one video stream of 24-bit frames ("DIB "), the headers
// padded with a "JUNK" chunk so the frames start at offset 4096, an "idx1" index. The
// layout is defined once here and used by the writer and by the checker.
//
//   0     "RIFF" size "AVI "
//   12    "LIST" 200 "hdrl"  "avih" 56 {main header}
//   88    "LIST" 124 "strl"  "strh" 64 {stream header}  "strf" 40 {bitmap header}
//   220   "JUNK" 3856 {zeros}
//   4084  "LIST" size "movi"
//   4096  frames: "00db" FrameBytes {rows bottom first, blue green red, padded to 4}
//   ...   "idx1" 16 x frames {"00db", key frame, offset from "movi", FrameBytes}
namespace avi_tools {

constexpr uint32_t HEADER_BYTES = 4096;      // the frames start here
constexpr uint32_t MOVI_LIST_OFFSET = 4084;  // the "LIST" of the frames
constexpr uint32_t MOVI_CODE_OFFSET = 4092;  // its "movi"; index offsets count from here
constexpr uint32_t MAIN_FRAMES_OFFSET = 48;  // total frames in the main header
constexpr uint32_t STREAM_LENGTH_OFFSET = 140; // length in the stream header
constexpr uint32_t CHUNK_HEADER_BYTES = 8;
constexpr uint32_t INDEX_ENTRY_BYTES = 16;
constexpr uint32_t FLAG_HAS_INDEX = 16;      // main header flags
constexpr uint32_t FLAG_KEY_FRAME = 16;      // index entry flags
constexpr int MAX_DIMENSION = 16384;
// Players stop reading plain AVI files somewhere past 1 GiB; no file is made larger.
constexpr uint64_t MAX_FILE_BYTES = uint64_t(1) << 30;
// The capture's rate: 30 frames per second.
constexpr int CAPTURE_US_PER_FRAME = 33333;

// Bytes of one row: three per pixel, padded to a multiple of 4 as bitmaps are.
constexpr uint32_t RowBytes(int width) { return (uint32_t(width) * 3 + 3) & ~uint32_t(3); }
constexpr uint32_t FrameBytes(int width, int height) { return RowBytes(width) * uint32_t(height); }
// The largest file whose sizes a RIFF header can hold.
constexpr uint64_t MAX_RIFF_FILE_BYTES = uint64_t(UINT32_MAX) + 8;
// The size of a finished file of frameCount frames.
constexpr uint64_t FileBytes(int width, int height, uint64_t frameCount)
{
	return HEADER_BYTES + frameCount * (CHUNK_HEADER_BYTES + FrameBytes(width, height)) + CHUNK_HEADER_BYTES +
		frameCount * INDEX_ENTRY_BYTES;
}

// Where the writer's bytes go. Every operation throws Error on failure.
class Output {
public:
	virtual ~Output() = default;
	// Appends at the end.
	virtual void Append(const void* data, size_t size) = 0;
	// Overwrites bytes already written.
	virtual void Patch(uint64_t offset, const void* data, size_t size) = 0;
	// Cuts the output back to size bytes.
	virtual void Truncate(uint64_t size) = 0;
	virtual uint64_t Size() const = 0;
	// Makes the bytes durable and ends the output; nothing to do in memory.
	virtual void Finish() {}
};

// An output file, created or emptied when opened; positions are 64-bit.
class FileOutput : public Output {
public:
	// Messages name the file as shownName (the path when empty): "Couldn't open movie
	// file <name>: <reason>", "Couldn't write movie file <name>: <reason>".
	explicit FileOutput(const std::string& path, const std::string& shownName = "");
	~FileOutput() override;
	FileOutput(const FileOutput&) = delete;
	FileOutput& operator=(const FileOutput&) = delete;

	void Append(const void* data, size_t size) override;
	void Patch(uint64_t offset, const void* data, size_t size) override;
	void Truncate(uint64_t size) override;
	uint64_t Size() const override { return Bytes; }
	// Flushes to the disk and closes; throws when either fails. Idempotent.
	void Finish() override;

private:
	[[noreturn]] void Fail(const char* what) const;

	std::string Name;
	int Descriptor = -1;
	uint64_t Bytes = 0;
};

// Writes one movie to an Output: open_video, frames, close. A frame that fails to
// write is cut off again; close finishes the file with the frames that are whole, and
// if the index no longer fits (a full disk), with as many frames as it has room for.
class avi_stream {
public:
	// The finished file never exceeds sizeLimit bytes (nor what RIFF sizes can say).
	explicit avi_stream(uint64_t sizeLimit = MAX_FILE_BYTES);

	// Writes everything up to and including "movi". Throws Error for a size outside
	// 1 ... MAX_DIMENSION, a rate below 1 microsecond, or a failed write.
	void open_video(Output* out, int width, int height, int usPerFrame);
	// Whether one more frame still leaves the finished file within the size limit.
	bool frame_fits() const;
	// Appends one frame of RGBA pixels given bottom row first (the screen read-back's
	// order). Throws Error, writing nothing, for a frame of another size than the
	// stream's or one that does not fit; throws Error after cutting the partial frame
	// off when the write fails; later frames are then refused.
	void write_video_frame(const uint32_t* pixels, int width, int height);
	// Finishes the file: the frame list closed, the index, the sizes and the frame
	// counts. Throws Error when even the headers cannot be finished. Idempotent.
	void close();

	bool is_open() const { return Out != nullptr; }
	int frame_count() const { return FrameCount; }
	// Frames written but given up at close for want of room for the index.
	int dropped_frames() const { return DroppedFrames; }
	int width() const { return Width; }
	int height() const { return Height; }

private:
	void Finish();

	Output* Out = nullptr;
	uint64_t SizeLimit;
	int FrameCount = 0;
	int DroppedFrames = 0;
	int Width = 0, Height = 0, UsPerFrame = 0;
	bool Failed = false;
	std::vector<uint8_t> FrameChunk; // reused for every frame
};

// What a file in the writer's subset says about itself.
struct MovieInfo {
	int Width = 0;
	int Height = 0;
	int UsPerFrame = 0;
	int FramesPerSecond = 0; // the stream header's rate
	int FrameCount = 0;
	uint64_t FileBytes = 0;
};

// Random access to the bytes of a file under check.
class Source {
public:
	virtual ~Source() = default;
	virtual uint64_t Size() const = 0;
	// Reads size bytes at offset; false when they are not all there.
	virtual bool ReadAt(uint64_t offset, void* out, size_t size) const = 0;
};

// Checks a file against the writer's subset: the headers and their sizes, every frame
// chunk walked, the counts equal, the index pointing at the frames, nothing after it.
// Throws Error "<name>: <what> (at offset N)" for the first fault. The frame data
// itself is not read, so a long capture checks in a moment.
MovieInfo Check(const Source& source, const std::string& name);
MovieInfo Check(const uint8_t* bytes, size_t size, const std::string& name);
MovieInfo CheckFile(const std::string& path);

} // namespace avi_tools
