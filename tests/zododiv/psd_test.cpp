/*
 * Builds small PSD files in memory and checks that the decoder accepts, fills in or refuses them
 * as it should, then checks the encoder by round trip. Psd() joins a Header and a payload into
 * file bytes without comparing the two, so a test can make them disagree on purpose. Decode()
 * drops the reason for a refusal; tests that care about the wording call DecodeImageData32 with a
 * string. TestImage() supplies the pixels for the encoder, truncation and file tests.
 */
#include "formats/bytes.h"
#include "zododiv/gg_psdread.h"
#include "zododiv/gg_psdwrite.h"

#include "support/hostilefiles.h"
#include "zododiv_test_support.h"

#include <gtest/gtest.h>

using namespace zododiv_test;
using GG_PSDRead::bitmap32;

namespace {

// The defaults describe a raw 8-bit RGB image of 2 x 1 pixels, which takes a payload of 6 bytes. A
// test changes just the fields it is about.
struct Header {
	const char* signature = "8BPS";
	uint16_t version = 1;
	uint16_t channels = 3;
	uint32_t height = 1;
	uint32_t width = 2;
	uint16_t depth = 8;
	uint16_t mode = 3;
	uint32_t sectionLength = 0;  // of each of the three skipped sections
	uint16_t compression = 0;
};

// All numbers are big-endian. The fixed part is 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2 = 26 bytes, so the
// first section length sits at offset 26; a test below patches it there.
std::vector<uint8_t> Psd(const Header& h, const std::vector<uint8_t>& payload)
{
	ByteWriter out;
	out.Write(h.signature, 4);
	out.U16BE(h.version);
	for (int i = 0; i < 6; ++i) out.U8(0);
	out.U16BE(h.channels);
	out.U32BE(h.height);
	out.U32BE(h.width);
	out.U16BE(h.depth);
	out.U16BE(h.mode);
	for (int section = 0; section < 3; ++section) {
		out.U32BE(h.sectionLength);
		// The filler is not zero, so a reader that lost its place would see 0xEEEE instead of a
		// valid compression value.
		for (uint32_t i = 0; i < h.sectionLength; ++i) out.U8(0xEE);
	}
	out.U16BE(h.compression);
	out.Write(payload.data(), payload.size());
	return std::move(out.Data());
}

std::unique_ptr<bitmap32> Decode(const std::vector<uint8_t>& bytes)
{
	return GG_PSDRead::DecodeImageData32(bytes.data(), bytes.size());
}

// Red is the lowest byte and alpha the highest. Nothing is masked, so each argument must be within
// 0 to 255.
uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
	return r | g << 8 | b << 16 | a << 24;
}

// An image with long runs, short runs and noise, wider than one PackBits run.
bitmap32 TestImage(int width, int height)
{
	bitmap32 image;
	image.width = width;
	image.height = height;
	for (int y = 0; y < height; ++y) {
		for (int x = 0; x < width; ++x) {
			const uint32_t noise = static_cast<uint32_t>((x * 7919 + y * 104729) % 251);
			// Red stays 0 for the first 140 columns, longer than the 128 bytes one PackBits run
			// can cover, then changes every third column to give short runs.
			const uint32_t run = x < 140 ? 0 : static_cast<uint32_t>(x / 3);
			// Blue is constant in the upper half and noise below; with a height of 1 the half is 0
			// rows, so blue is all noise. Alpha alternates 128, 0, which leaves no repeats to
			// pack.
			image.pixels.push_back(Rgba(run & 0xFF, noise, y < height / 2 ? 255 : noise, x % 2 ? 0 : 128));
		}
	}
	return image;
}

TEST(PSDRead, RawPlanesWithMissingChannelsDefaulted)
{
	struct Case {
		const char* name;
		uint16_t channels;
		std::vector<uint8_t> planes;
		std::vector<uint32_t> pixels;
	};
	// Planes are stored one after another, not pixel by pixel: 10, 20 is red, 30, 40 green and 50,
	// 60 blue, so the first pixel is (10, 30, 50).
	const Case cases[] = {
		{"RGB: alpha 255", 3, {10, 20, 30, 40, 50, 60}, {Rgba(10, 30, 50, 255), Rgba(20, 40, 60, 255)}},
		{"RGBA", 4, {1, 2, 3, 4, 5, 6, 7, 8}, {Rgba(1, 3, 5, 7), Rgba(2, 4, 6, 8)}},
		{"extra channel ignored", 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, {Rgba(1, 3, 5, 7), Rgba(2, 4, 6, 8)}},
	};
	for (const Case& c : cases) {
		Header h;
		h.channels = c.channels;
		h.sectionLength = 3;
		std::unique_ptr<bitmap32> image = Decode(Psd(h, c.planes));
		ASSERT_TRUE(image) << c.name;
		EXPECT_EQ(image->width, 2);
		EXPECT_EQ(image->height, 1);
		EXPECT_EQ(image->pixels, c.pixels) << c.name;
	}
}

TEST(PSDRead, RefusesWhatItDoesNotRead)
{
	struct Case {
		const char* name;
		Header header;
	};
	Header h;
	std::vector<Case> cases;
	// Each case starts from a fresh valid header, so a refusal comes from its own change and not
	// from one left by an earlier case.
	auto add = [&](const char* name, auto change) {
		Header changed;
		change(changed);
		cases.push_back({name, changed});
	};
	add("signature", [](Header& c) { c.signature = "8BPX"; });
	add("version", [](Header& c) { c.version = 2; });
	add("17 channels", [](Header& c) { c.channels = 17; });
	add("16-bit depth", [](Header& c) { c.depth = 16; });
	add("CMYK", [](Header& c) { c.mode = 4; });
	add("ZIP compression", [](Header& c) { c.compression = 2; });
	add("forged width", [](Header& c) { c.width = 0x7FFFFFFF; });
	// What the game's reader refuses, the library refuses too.
	add("no channels", [](Header& c) { c.channels = 0; });
	add("red only", [](Header& c) { c.channels = 1; });
	add("two channels", [](Header& c) { c.channels = 2; });
	add("zero width", [](Header& c) { c.width = 0; });
	add("zero height", [](Header& c) { c.height = 0; });
	// Neither side exceeds 16384, but the product is 16,793,600 pixels, one row of 16384 more than
	// 2^24.
	add("more pixels than a bitmap holds", [](Header& c) {
		c.width = 16384;
		c.height = 1025;
	});
	add("huge but within the side limit", [](Header& c) {
		c.width = 16384;
		c.height = 16384;
	});
	for (const Case& c : cases) {
		std::string problem;
		const std::vector<uint8_t> bytes = Psd(c.header, {10, 20, 30, 40, 50, 60});
		EXPECT_FALSE(GG_PSDRead::DecodeImageData32(bytes.data(), bytes.size(), &problem)) << c.name;
		EXPECT_FALSE(problem.empty()) << c.name;
	}
	// The reason is the game's own wording.
	Header one;
	one.channels = 1;
	std::string problem;
	const std::vector<uint8_t> oneChannel = Psd(one, {10, 20});
	EXPECT_FALSE(GG_PSDRead::DecodeImageData32(oneChannel.data(), oneChannel.size(), &problem));
	EXPECT_EQ(problem, "1 channels; an RGB image needs 3 to 16");

	Header forged;
	forged.sectionLength = 0;
	std::vector<uint8_t> bytes = Psd(forged, {10, 20, 30, 40, 50, 60});
	// Lengths are big-endian, so the byte at 26 + 3 is the lowest one: the length turns from 0
	// into 255 with just 16 bytes left after it.
	bytes[26 + 3] = 0xFF;  // the colour-mode section claims more than the file holds
	EXPECT_FALSE(Decode(bytes));
}

TEST(PSDRead, EachPackedRowMustBeExactlyItsCountAndFillItsRow)
{
	// Three channels of one 4-pixel row: the case's data is red's row, green and blue
	// are good rows after it. The row counts are the case's, 2 and 2.
	Header h;
	h.width = 4;
	h.compression = 1;
	// In PackBits a header byte of 0xFD is -3 and repeats the next byte 1 + 3 = 4 times, so these
	// two bytes fill a 4-pixel row with 5.
	const std::vector<uint8_t> good = {0xFD, 5};
	struct Case {
		const char* name;
		std::vector<uint8_t> data;
		int count; // the red row's count; -1: its true size
		const char* problem; // empty when it loads
	};
	// Header bytes 0 to 127 copy that many plus one bytes: 0x01 copies two, 0x04 five. 0xFF
	// repeats the next byte twice and 0xFC five times, one more than the row holds.
	const Case cases[] = {
		{"repeat 4", {0xFD, 7}, -1, ""},
		{"literal 2 + repeat 2", {0x01, 1, 2, 0xFF, 9}, -1, ""},
		{"count 128 is skipped", {0x80, 0xFD, 7}, -1, ""},
		{"run past the row", {0xFC, 7}, -1, "packed run passes the end of row 0 of channel 0"},
		{"literal past the row", {0x04, 1, 2, 3, 4, 5}, -1, "packed run passes the end of row 0 of channel 0"},
		{"row short of its pixels", {0x01, 1, 2}, -1, "packed row 0 of channel 0 is short of 4 bytes"},
		// Damaged counts: the row's bytes are right, what the table says of them is not.
		{"count one short", {0x01, 1, 2, 0xFF, 9}, 4, "packed row 0 of channel 0 is short of 4 bytes"},
		{"count one over", {0xFD, 7}, 3, "packed run passes the end of row 0 of channel 0"},
		{"no data", {}, -1, "packed row 0 of channel 0 is short of 4 bytes"},
	};
	for (const Case& c : cases) {
		ByteWriter payload;
		// A forced count changes the table but not the data. With 4 instead of 5 the last repeat
		// loses its value byte; with 3 instead of 2 the row takes in green's 0xFD, a run that
		// starts when the row is already full.
		payload.U16BE(uint16_t(c.count < 0 ? c.data.size() : size_t(c.count)));
		payload.U16BE(uint16_t(good.size()));
		payload.U16BE(uint16_t(good.size()));
		payload.Write(c.data.data(), c.data.size());
		for (int channel = 1; channel < 3; ++channel) payload.Write(good.data(), good.size());
		const std::vector<uint8_t> bytes = Psd(h, payload.Data());
		std::string problem;
		std::unique_ptr<bitmap32> image = GG_PSDRead::DecodeImageData32(bytes.data(), bytes.size(), &problem);
		// An empty expected problem means the image must load, so both the result and the text
		// follow from one field.
		EXPECT_EQ(static_cast<bool>(image), !*c.problem) << c.name;
		EXPECT_EQ(problem, c.problem) << c.name;
	}
	ByteWriter payload;
	// The counts of all rows come before any row data. Red's 5 bytes unpack to 1, 2, 9, 9, while
	// green and blue are 5 throughout and the absent alpha becomes 255.
	for (int channel = 0; channel < 3; ++channel) payload.U16BE(channel ? 2 : 5);
	payload.Write(std::vector<uint8_t>{0x01, 1, 2, 0xFF, 9}.data(), 5);
	for (int channel = 1; channel < 3; ++channel) payload.Write(good.data(), good.size());
	EXPECT_EQ(Decode(Psd(h, payload.Data()))->pixels, (std::vector<uint32_t>{Rgba(1, 5, 5, 255), Rgba(2, 5, 5, 255),
		Rgba(9, 5, 5, 255), Rgba(9, 5, 5, 255)}));
}

TEST(PSDWrite, RoundTripsThroughTheReader)
{
	// At width 129 the red row is 129 zeros, one more than a single run can hold, so the encoder
	// has to split it.
	for (auto [width, height] : {std::pair{1, 1}, std::pair{300, 7}, std::pair{129, 2}}) {
		const bitmap32 image = TestImage(width, height);
		const std::vector<uint8_t> bytes = GG_PSDWrite::EncodeImageData32(image);
		std::unique_ptr<bitmap32> read = Decode(bytes);
		ASSERT_TRUE(read) << width << "x" << height;
		EXPECT_EQ(read->width, width);
		EXPECT_EQ(read->height, height);
		EXPECT_EQ(read->pixels, image.pixels) << width << "x" << height;
		// Encoding the decoded image again must give the same bytes, so the output may depend on
		// nothing but size and pixels.
		EXPECT_EQ(GG_PSDWrite::EncodeImageData32(*read), bytes);
	}
	// What the reader would refuse is not written.
	for (auto [width, height] : {std::pair{16385, 1}, std::pair{0, 0}, std::pair{5, 0}, std::pair{16384, 1025}}) {
		bitmap32 refused;
		refused.width = width;
		refused.height = height;
		// The pixel vector matches the claimed size, so the refusal is about the dimensions and
		// not about missing pixels.
		refused.pixels.resize(size_t(width) * size_t(height));
		EXPECT_TRUE(GG_PSDWrite::EncodeImageData32(refused).empty()) << width << "x" << height;
	}
}

TEST(PSDRead, EveryTruncationIsRefused)
{
	const std::vector<uint8_t> bytes = GG_PSDWrite::EncodeImageData32(TestImage(150, 3));
	ASSERT_TRUE(Decode(bytes));
	// The full file has just been decoded, so a refusal here is due to the cut alone. The loop
	// starts with an empty input and ends one byte short.
	for (size_t length = 0; length < bytes.size(); ++length) {
		EXPECT_FALSE(GG_PSDRead::DecodeImageData32(bytes.data(), length)) << "prefix of " << length << " bytes";
	}
}

TEST(PSDRead, ReadsFilesByName)
{
	ScratchDir dir;
	const std::vector<uint8_t> bytes = GG_PSDWrite::EncodeImageData32(TestImage(3, 2));
	// The iterator pair keeps the zero bytes of the image; a string built from a bare pointer
	// would end at the first one.
	dir.write("image.psd", std::string(bytes.begin(), bytes.end()));
	std::unique_ptr<bitmap32> image = GG_PSDRead::ReadImageData32(dir.path("image.psd").c_str());
	ASSERT_TRUE(image);
	EXPECT_EQ(image->pixels, TestImage(3, 2).pixels);
	EXPECT_FALSE(GG_PSDRead::ReadImageData32(dir.path("missing.psd").c_str()));
	EXPECT_FALSE(GG_PSDRead::ReadImageData32(nullptr));

	// Files that are no images are refused unread, saying what they are.
	const HostileFiles hostile("psd");
	for (const HostileFiles::Entry& e : hostile.Entries()) {
		FifoRescue rescue(e.path);
		std::string problem;
		EXPECT_FALSE(GG_PSDRead::ReadImageData32(e.path.c_str(), &problem)) << e.name;
		// The expected message may stand anywhere in the reason, so a prefix such as a file name
		// does not matter.
		EXPECT_NE(problem.find(e.message), std::string::npos) << e.name << ": " << problem;
	}
}

} // namespace
