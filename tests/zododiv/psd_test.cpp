#include "formats/bytes.h"
#include "zododiv/gg_psdread.h"
#include "zododiv/gg_psdwrite.h"

#include "zododiv_test_support.h"

#include <gtest/gtest.h>

using namespace zododiv_test;
using GG_PSDRead::bitmap32;

namespace {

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
			const uint32_t run = x < 140 ? 0 : static_cast<uint32_t>(x / 3);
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
	const Case cases[] = {
		{"RGB: alpha 255", 3, {10, 20, 30, 40, 50, 60}, {Rgba(10, 30, 50, 255), Rgba(20, 40, 60, 255)}},
		{"red only", 1, {10, 20}, {Rgba(10, 0, 0, 255), Rgba(20, 0, 0, 255)}},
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
	add("huge but within the side limit", [](Header& c) {
		c.width = 16384;
		c.height = 16384;
	});
	for (const Case& c : cases) EXPECT_FALSE(Decode(Psd(c.header, {10, 20, 30, 40, 50, 60}))) << c.name;

	Header forged;
	forged.sectionLength = 0;
	std::vector<uint8_t> bytes = Psd(forged, {10, 20, 30, 40, 50, 60});
	bytes[26 + 3] = 0xFF;  // the colour-mode section claims more than the file holds
	EXPECT_FALSE(Decode(bytes));
}

TEST(PSDRead, RunLengthDataMustFillEachPlaneExactly)
{
	Header h;
	h.channels = 1;
	h.width = 4;
	h.compression = 1;
	const std::vector<uint8_t> rowCounts = {0, 3};
	struct Case {
		const char* name;
		std::vector<uint8_t> data;
		bool ok;
	};
	const Case cases[] = {
		{"repeat 4", {0xFD, 7}, true},
		{"literal 2 + repeat 2", {0x01, 1, 2, 0xFF, 9}, true},
		{"count 128 is skipped", {0x80, 0xFD, 7}, true},
		{"run past the plane", {0xFC, 7}, false},
		{"literal past the plane", {0x04, 1, 2, 3, 4, 5}, false},
		{"data ends early", {0x01, 1}, false},
		{"no data", {}, false},
	};
	for (const Case& c : cases) {
		std::vector<uint8_t> payload = rowCounts;
		payload.insert(payload.end(), c.data.begin(), c.data.end());
		std::unique_ptr<bitmap32> image = Decode(Psd(h, payload));
		EXPECT_EQ(static_cast<bool>(image), c.ok) << c.name;
	}
	std::vector<uint8_t> payload = rowCounts;
	payload.insert(payload.end(), {0x01, 1, 2, 0xFF, 9});
	EXPECT_EQ(Decode(Psd(h, payload))->pixels, (std::vector<uint32_t>{Rgba(1, 0, 0, 255), Rgba(2, 0, 0, 255),
		Rgba(9, 0, 0, 255), Rgba(9, 0, 0, 255)}));
}

TEST(PSDWrite, RoundTripsThroughTheReader)
{
	for (auto [width, height] : {std::pair{1, 1}, std::pair{300, 7}, std::pair{129, 2}, std::pair{0, 0}}) {
		const bitmap32 image = TestImage(width, height);
		const std::vector<uint8_t> bytes = GG_PSDWrite::EncodeImageData32(image);
		std::unique_ptr<bitmap32> read = Decode(bytes);
		ASSERT_TRUE(read) << width << "x" << height;
		EXPECT_EQ(read->width, width);
		EXPECT_EQ(read->height, height);
		EXPECT_EQ(read->pixels, image.pixels) << width << "x" << height;
		EXPECT_EQ(GG_PSDWrite::EncodeImageData32(*read), bytes);
	}
	bitmap32 tooWide;
	tooWide.width = 16385;
	tooWide.height = 1;
	tooWide.pixels.resize(16385);
	EXPECT_TRUE(GG_PSDWrite::EncodeImageData32(tooWide).empty());
}

TEST(PSDRead, EveryTruncationIsRefused)
{
	const std::vector<uint8_t> bytes = GG_PSDWrite::EncodeImageData32(TestImage(150, 3));
	ASSERT_TRUE(Decode(bytes));
	for (size_t length = 0; length < bytes.size(); ++length) {
		EXPECT_FALSE(GG_PSDRead::DecodeImageData32(bytes.data(), length)) << "prefix of " << length << " bytes";
	}
}

TEST(PSDRead, ReadsFilesByName)
{
	ScratchDir dir;
	const std::vector<uint8_t> bytes = GG_PSDWrite::EncodeImageData32(TestImage(3, 2));
	dir.write("image.psd", std::string(bytes.begin(), bytes.end()));
	std::unique_ptr<bitmap32> image = GG_PSDRead::ReadImageData32(dir.path("image.psd").c_str());
	ASSERT_TRUE(image);
	EXPECT_EQ(image->pixels, TestImage(3, 2).pixels);
	EXPECT_FALSE(GG_PSDRead::ReadImageData32(dir.path("missing.psd").c_str()));
	EXPECT_FALSE(GG_PSDRead::ReadImageData32(nullptr));
}

} // namespace
