/*
 * Tests the movie writer and the checker against each other and against byte offsets worked out by
 * hand. The usual path is open_video, one write_video_frame per frame, then close, with the bytes
 * going to a MemoryOutput or a FileOutput; the result is read back at fixed offsets, passed to
 * Check or CheckFile, or both. Damaged copies of a good movie go through CheckError, which turns a
 * refusal into a string. Frame chunks start at offset 4096, so a file of k frames is 4096 + k * (8
 * + frame bytes) + 8 + 16 * k bytes long.
 */
#include "render/avi_tools.h"

#include "core/error.h"
#include "avitestoutput.h"
#include "support/tempdir.h"
#include "image/testdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using avi_tools::avi_stream;

// Reads a little-endian number: the bytes 00 10 00 00 give 4096. Each byte is widened before its
// shift, so a high byte of 0x80 or more does not land in the sign bit of an int. An offset too
// near the end makes at() throw, which fails the test.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset)
{
	return uint32_t(bytes.at(offset)) | uint32_t(bytes.at(offset + 1)) << 8 | uint32_t(bytes.at(offset + 2)) << 16 |
		uint32_t(bytes.at(offset + 3)) << 24;
}

// The four characters of a chunk code. The iterators are not range-checked as at() is, so offset +
// 4 must lie within the bytes; the layout tests assert the movie's size before they call this.
std::string CodeAt(const std::vector<uint8_t>& bytes, size_t offset)
{
	return std::string(bytes.begin() + long(offset), bytes.begin() + long(offset) + 4);
}

// A finished movie of frameCount test frames.
std::vector<uint8_t> Movie(int width, int height, int frameCount)
{
	MemoryOutput out;
	// Declared after out, so that it is destroyed first: the stream goes on writing through the
	// pointer it gets from open_video.
	avi_stream stream;
	stream.open_video(&out, width, height, avi_tools::CAPTURE_US_PER_FRAME);
	for (int i = 0; i < frameCount; i++) stream.write_video_frame(TestFrame(width, height, i).data(), width, height);
	// The index is written here, so the bytes may be copied only after this call.
	stream.close();
	return out.Bytes;
}

// The message with which Check refuses the bytes, or an empty string if it accepts them.
// Exceptions other than Error are not caught and fail the calling test.
std::string CheckError(const std::vector<uint8_t>& bytes)
{
	try {
		avi_tools::Check(bytes.data(), bytes.size(), "movie.avi");
	} catch (const Error& e) {
		return e.GetMessage();
	}
	return "";
}

} // namespace

TEST(AviLayout, AMovieOfNoFramesIsHeadersAndAnEmptyIndex)
{
	const std::vector<uint8_t> movie = Movie(640, 480, 0);
	// 4096 bytes of headers and 8 for the index's code and size. The RIFF size leaves out its own
	// 8-byte chunk header: 4104 - 8 = 4096.
	ASSERT_EQ(movie.size(), 4104u);
	EXPECT_EQ(CodeAt(movie, 0), "RIFF");
	EXPECT_EQ(U32At(movie, 4), 4096u) << "RIFF size";
	EXPECT_EQ(U32At(movie, 48), 0u) << "total frames";
	EXPECT_EQ(U32At(movie, 140), 0u) << "stream length";
	EXPECT_EQ(CodeAt(movie, 4084), "LIST");
	// The list's size counts from behind the size field, so the four letters of "movi" at 4092 are
	// included even when no frame follows.
	EXPECT_EQ(U32At(movie, 4088), 4u) << "a frame list holding only \"movi\"";
	EXPECT_EQ(CodeAt(movie, 4096), "idx1");
	EXPECT_EQ(U32At(movie, 4100), 0u);
	const avi_tools::MovieInfo info = avi_tools::Check(movie.data(), movie.size(), "empty.avi");
	EXPECT_EQ(info.FrameCount, 0);
	EXPECT_EQ(info.Width, 640);
	EXPECT_EQ(info.Height, 480);
}

TEST(AviLayout, TwoFramesOf640x480)
{
	const std::vector<uint8_t> movie = Movie(640, 480, 2);
	// A frame is 640 * 3 * 480 = 921600 bytes and its chunk 8 more. So 4096 + 2 * 921608 + 8 + 2 *
	// 16 = 1847352.
	ASSERT_EQ(movie.size(), 1847352u);
	EXPECT_EQ(U32At(movie, 4), 1847344u) << "RIFF size";
	EXPECT_EQ(U32At(movie, 32), 33333u) << "microseconds per frame";
	// 1000000 / 33333 is 30.0003, stored as the whole number 30.
	EXPECT_EQ(U32At(movie, 132), 30u) << "rate";
	EXPECT_EQ(U32At(movie, 48), 2u);
	EXPECT_EQ(U32At(movie, 140), 2u);
	// The second chunk starts one whole chunk after the first: 4096 + 921608 = 925704.
	for (const size_t chunk : {size_t(4096), size_t(925704)}) {
		EXPECT_EQ(CodeAt(movie, chunk), "00db") << chunk;
		EXPECT_EQ(U32At(movie, chunk + 4), 921600u) << chunk;
	}
	const size_t index = 4096 + 2 * (8 + 921600);
	EXPECT_EQ(CodeAt(movie, index), "idx1");
	EXPECT_EQ(U32At(movie, index + 4), 32u);
	// Offsets relative to "movi" at 4092: 4096 - 4092 = 4 for the first frame, and 925704 - 4092 =
	// 921612 for the second.
	const uint32_t offsets[] = {4, 921612};
	for (int i = 0; i < 2; i++) {
		const size_t entry = index + 8 + 16 * size_t(i);
		EXPECT_EQ(CodeAt(movie, entry), "00db");
		EXPECT_EQ(U32At(movie, entry + 4), 16u) << "key frame";
		EXPECT_EQ(U32At(movie, entry + 8), offsets[i]);
		EXPECT_EQ(U32At(movie, entry + 12), 921600u);
		// The offset counts from "movi": it lands on the frame's chunk code.
		EXPECT_EQ(CodeAt(movie, 4092 + offsets[i]), "00db");
	}
	// The pixels as given, bottom row first, each blue, green, red.
	const std::vector<uint32_t> second = TestFrame(640, 480, 1);
	// The first and last pixel of the first row, the first of the next row and the last of the
	// frame. A row is 1920 bytes, already a multiple of four, so there is no padding and pixel * 3
	// is the right offset in later rows too.
	for (const size_t pixel : {size_t(0), size_t(639), size_t(640), size_t(640 * 480 - 1)}) {
		const size_t at = 925704 + 8 + pixel * 3;
		EXPECT_EQ(movie[at], (second[pixel] >> 16) & 0xFF) << pixel;
		EXPECT_EQ(movie[at + 1], (second[pixel] >> 8) & 0xFF) << pixel;
		EXPECT_EQ(movie[at + 2], second[pixel] & 0xFF) << pixel;
	}
	EXPECT_EQ(avi_tools::Check(movie.data(), movie.size(), "two.avi").FrameCount, 2);
}

// The fixture is made from the layout alone by tests/data/movies/make_fixture.py.
TEST(AviLayout, TheWriterMakesTheFixtureByteForByte)
{
	const std::string fixture = TempDir::Read(TestDataPath("movies/pattern-3x2.avi"));
	// A row of 3 pixels is 9 bytes padded to 12, so a frame is 24 bytes and the file 4096 + 2 * 32
	// + 8 + 32 = 4200. Asserting the size first tells a wrong fixture from a writer that differs.
	ASSERT_EQ(fixture.size(), 4200u);
	EXPECT_TRUE(Movie(3, 2, 2) == std::vector<uint8_t>(fixture.begin(), fixture.end()));
}

TEST(AviLayout, RowsArePaddedToFourBytesEverywhereTheFrameSizeIsGiven)
{
	// The widths cover each amount of padding from none to three bytes: width 4 gives 12 bytes and
	// needs none, 5 gives 15 and needs one, 2 gives 6 and needs two, 7 gives 21 and needs three.
	for (const int width : {1, 2, 3, 4, 5, 7, 641}) {
		SCOPED_TRACE(width);
		const int height = 3;
		uint32_t row = uint32_t(width) * 3;
		while (row % 4 != 0) row++;
		const uint32_t frameBytes = row * height;
		const std::vector<uint8_t> movie = Movie(width, height, 1);
		EXPECT_EQ(U32At(movie, 60), frameBytes) << "main header buffer size";
		EXPECT_EQ(U32At(movie, 144), frameBytes) << "stream header buffer size";
		EXPECT_EQ(U32At(movie, 200), frameBytes) << "bitmap image size";
		EXPECT_EQ(U32At(movie, 4100), frameBytes) << "frame chunk size";
		ASSERT_EQ(movie.size(), 4096 + 8 + frameBytes + 8 + 16);
		// The index starts at 4104 + frameBytes. Its own header takes 8 bytes, and the size is the
		// last of the four fields of the entry, 12 bytes in.
		EXPECT_EQ(U32At(movie, 4104 + frameBytes + 8 + 12), frameBytes) << "index entry size";

		// Each row starts on its padded offset and its padding is zero.
		const std::vector<uint32_t> frame = TestFrame(width, height, 0);
		for (int y = 0; y < height; y++) {
			const size_t start = 4104 + size_t(y) * row;
			EXPECT_EQ(movie[start], (frame[size_t(y) * width] >> 16) & 0xFF) << "row " << y;
			for (uint32_t pad = uint32_t(width) * 3; pad < row; pad++) EXPECT_EQ(movie[start + pad], 0) << "row " << y;
		}
		EXPECT_NO_THROW(avi_tools::Check(movie.data(), movie.size(), "odd.avi"));
	}
}

TEST(AviStream, RefusesFramesItCannotTake)
{
	MemoryOutput out;
	// The limit is given as the size of a finished file, index included: 4096 + 2 * 56 + 8 + 32 =
	// 4248 bytes.
	avi_stream stream(avi_tools::FileBytes(4, 4, 2));
	EXPECT_THROW(stream.write_video_frame(TestFrame(4, 4, 0).data(), 4, 4), Error) << "before open";
	stream.open_video(&out, 4, 4, avi_tools::CAPTURE_US_PER_FRAME);
	const size_t before = out.Bytes.size();
	// The 3 x 4 frame matters most: its rows of 9 bytes are padded to 12, so it takes 48 bytes
	// just like a 4 x 4 frame. Comparing byte counts would let it through; the width and height
	// themselves have to be compared.
	for (const auto& [w, h] : {std::pair{4, 3}, std::pair{3, 4}, std::pair{8, 8}}) {
		EXPECT_THROW(stream.write_video_frame(TestFrame(w, h, 0).data(), w, h), Error) << w << " x " << h;
	}
	EXPECT_EQ(out.Bytes.size(), before) << "a refused frame writes nothing";

	stream.write_video_frame(TestFrame(4, 4, 0).data(), 4, 4);
	ASSERT_TRUE(stream.frame_fits());
	stream.write_video_frame(TestFrame(4, 4, 1).data(), 4, 4);
	EXPECT_FALSE(stream.frame_fits()) << "the size limit is two frames";
	EXPECT_THROW(stream.write_video_frame(TestFrame(4, 4, 2).data(), 4, 4), Error);
	stream.close();
	EXPECT_EQ(out.Bytes.size(), avi_tools::FileBytes(4, 4, 2)) << "exactly at the limit";
	EXPECT_EQ(avi_tools::Check(out.Bytes.data(), out.Bytes.size(), "limit.avi").FrameCount, 2);

	// Zero width, negative height, a width beyond the largest allowed, and a frame time of zero.
	// Each must be refused before the first header byte is written, hence the empty output.
	for (const auto& [w, h, us] : {std::tuple{0, 4, 1}, std::tuple{4, -1, 1}, std::tuple{16385, 1, 1},
			 std::tuple{4, 4, 0}}) {
		MemoryOutput other;
		EXPECT_THROW(avi_stream().open_video(&other, w, h, us), Error) << w << " x " << h << " at " << us;
		EXPECT_TRUE(other.Bytes.empty());
	}
}

// Frames are written until the disk is full, then the movie is closed: whatever the
// capacity, the result is a valid movie of as many frames as fit with their index,
// and the disk never holds more than its capacity.
TEST(AviStream, AFullDiskLeavesAValidMovieOfTheFramesThatFit)
{
	const int width = 5, height = 3, frames = 6;
	// A 5 x 3 frame is 48 bytes, so each frame costs 56 for its chunk and 16 for its index entry:
	// 4104 + 72 * k bytes for k frames. Stepping one byte at a time from 4090 to 4540 meets each
	// boundary, from too little for the headers to room for all six.
	for (uint64_t capacity = 4090; capacity <= avi_tools::FileBytes(width, height, frames) + 4; capacity++) {
		SCOPED_TRACE(capacity);
		int expected = -1; // brute force: the most frames whose file fits
		for (int k = 0; k <= frames; k++) {
			if (avi_tools::FileBytes(width, height, k) <= capacity) expected = k;
		}

		auto disk = std::make_shared<TestDisk>();
		disk->Capacity = capacity;
		MemoryOutput out(disk);
		avi_stream stream;
		if (capacity < avi_tools::HEADER_BYTES) {
			EXPECT_THROW(stream.open_video(&out, width, height, 40000), Error);
			EXPECT_FALSE(stream.is_open());
			continue;
		}
		stream.open_video(&out, width, height, 40000);
		int written = 0;
		try {
			for (; written < frames; written++) {
				stream.write_video_frame(TestFrame(width, height, written).data(), width, height);
			}
		} catch (const Error&) {
			EXPECT_THROW(stream.write_video_frame(TestFrame(width, height, 0).data(), width, height), Error)
				<< "no frame after a failed one";
		}
		// Between the headers and 4104 bytes the movie opens, but close has no room for the 8
		// bytes of an empty index and must throw.
		if (expected < 0) {
			EXPECT_THROW(stream.close(), Error) << "not even an empty index fits";
			continue;
		}
		ASSERT_NO_THROW(stream.close());
		EXPECT_LE(disk->Used, capacity);
		EXPECT_EQ(out.Bytes.size(), avi_tools::FileBytes(width, height, expected));
		EXPECT_EQ(stream.frame_count(), expected);
		// Written frames may have to go to make room for the index, and more than one at that: in
		// 4432 bytes all six chunks fit, but five frames with their index need 4464, so four are
		// kept and two dropped.
		EXPECT_EQ(stream.dropped_frames(), written - expected);
		const avi_tools::MovieInfo info = avi_tools::Check(out.Bytes.data(), out.Bytes.size(), "full.avi");
		EXPECT_EQ(info.FrameCount, expected);
		// The frames kept are the first ones, untouched.
		for (int k = 0; k < expected; k++) {
			// Skips the chunk header to the first pixel. Its third byte is red, which TestFrame
			// sets to the frame number there, so a frame out of place would show.
			const size_t at = 4096 + size_t(k) * (8 + avi_tools::FrameBytes(width, height)) + 8;
			EXPECT_EQ(out.Bytes[at + 2], TestFrame(width, height, k)[0] & 0xFF) << "frame " << k;
		}
	}
}

TEST(AviFile, WritesThroughADescriptorAndReportsTheFileThatFailed)
{
	TempDir dir;
	const std::string path = dir / "real.avi";
	{
		avi_tools::FileOutput out(path);
		avi_stream stream;
		stream.open_video(&out, 7, 5, avi_tools::CAPTURE_US_PER_FRAME);
		for (int i = 0; i < 3; i++) stream.write_video_frame(TestFrame(7, 5, i).data(), 7, 5);
		stream.close();
		// Finish comes after close, since close still writes the index and the file is read back
		// below.
		out.Finish();
	}
	const avi_tools::MovieInfo info = avi_tools::CheckFile(path);
	EXPECT_EQ(info.FrameCount, 3);
	EXPECT_EQ(info.FileBytes, avi_tools::FileBytes(7, 5, 3));
	const std::string bytes = TempDir::Read(path);
	EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), Movie(7, 5, 3)) << "the same bytes as in memory";

	try {
		// The second argument is the name shown in messages, so the error says "x.avi" and not the
		// full path.
		avi_tools::FileOutput out(dir / "no/such/dir/x.avi", "x.avi");
		FAIL() << "opened";
	} catch (const Error& e) {
		EXPECT_EQ(std::string(e.GetMessage()), "Couldn't open movie file x.avi: No such file or directory");
	}
	// /dev/full can be opened but each write to it fails for lack of space. The error must come
	// out of open_video, so the headers have to reach the descriptor there and not wait in a
	// buffer.
	avi_tools::FileOutput full("/dev/full");
	try {
		avi_stream().open_video(&full, 4, 4, avi_tools::CAPTURE_US_PER_FRAME);
		FAIL() << "wrote to /dev/full";
	} catch (const Error& e) {
		EXPECT_EQ(std::string(e.GetMessage()), "Couldn't write movie file /dev/full: No space left on device");
	}
}

// Every byte outside the pixel data is checked: changing any one of them is refused,
// changing a pixel is not. (The frame time's lowest byte is the one exception: 33332
// microseconds still make a valid movie of 30 frames per second.)
TEST(AviCheck, RefusesEveryChangedByteOutsideThePixels)
{
	const int width = 3, height = 2;
	const std::vector<uint8_t> movie = Movie(width, height, 2);
	const size_t frameBytes = avi_tools::FrameBytes(width, height);
	// True for the frame data, at 4104 to 4127 and 4136 to 4159. The three padding bytes of each
	// row are inside these ranges, so a change to them is expected to be accepted as well.
	auto isPixel = [&](size_t at) {
		for (size_t k = 0; k < 2; k++) {
			const size_t data = 4096 + k * (8 + frameBytes) + 8;
			if (at >= data && at < data + frameBytes) return true;
		}
		return false;
	};
	for (size_t at = 0; at < movie.size(); at++) {
		std::vector<uint8_t> changed = movie;
		changed[at] ^= 0x01;
		const std::string error = CheckError(changed);
		if (at == 32) continue;
		if (isPixel(at)) {
			EXPECT_EQ(error, "") << "pixel byte " << at;
		} else {
			// An accepted movie gives an empty string, in which the name is not found, so this
			// demands both a refusal and a message that names the file.
			EXPECT_NE(error.find("movie.avi: "), std::string::npos) << "byte " << at << ": " << error;
		}
	}
}

TEST(AviCheck, RefusesEveryCutAndAnythingAfterTheIndex)
{
	const std::vector<uint8_t> movie = Movie(3, 2, 2);
	// Starts at size 0, where data() of the empty vector may be null, and stops one byte short of
	// the whole movie.
	for (size_t size = 0; size < movie.size(); size++) {
		const std::vector<uint8_t> cut(movie.begin(), movie.begin() + long(size));
		EXPECT_NE(CheckError(cut).find("movie.avi: "), std::string::npos) << "cut at " << size;
	}
	std::vector<uint8_t> longer = movie;
	longer.push_back(0);
	EXPECT_NE(CheckError(longer).find("bytes follow the index"), std::string::npos);
}

TEST(AviCheck, HostileHeaderNumbersAreRefusedBeforeAnythingIsWalked)
{
	// One header field overwritten in an otherwise good movie of two 3 x 2 frames. A count of 3
	// would need 4248 bytes where the file has 4200; 0x80000000 is a width that turns negative
	// when read as a signed int.
	struct Case {
		size_t offset;
		uint32_t value;
		const char* message;
	} cases[] = {
		{48, 0xFFFFFFFFu, "too short for the frame count"},
		{48, 3, "too short for the frame count"},
		{64, 0, "frame size is outside"},
		{68, 16385, "frame size is outside"},
		{64, 0x80000000u, "frame size is outside"},
		{32, 0, "microseconds per frame are outside"},
		{140, 1, "stream header: length is 1, expected 2"},
		{200, 4, "bitmap header: image size is 4, expected 24"},
	};
	const std::vector<uint8_t> movie = Movie(3, 2, 2);
	for (const Case& c : cases) {
		std::vector<uint8_t> changed = movie;
		// Stores the value low byte first, as U32At reads it: 16385 becomes 01 40 00 00.
		for (int i = 0; i < 4; i++) changed[c.offset + size_t(i)] = uint8_t(c.value >> (8 * i));
		EXPECT_NE(CheckError(changed).find(c.message), std::string::npos) << c.offset << ": " << CheckError(changed);
	}
}
