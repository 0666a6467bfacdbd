#include "formats/packbits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<uint8_t> Pattern(std::initializer_list<std::pair<int, int>> runs)
{
	// (length, value) pairs; a value of -1 makes a stretch of distinct bytes.
	std::vector<uint8_t> bytes;
	for (auto [length, value] : runs)
		for (int i = 0; i < length; i++) bytes.push_back(uint8_t(value < 0 ? (bytes.size() * 37 + 11) : value));
	return bytes;
}

} // namespace

TEST(PackBits, DecodesLiteralsRepeatsAndNoOps)
{
	const std::vector<uint8_t> packed = {2, 'a', 'b', 'c', 0xFE, 'x', 128, 0, 'z', 0x81, 'r'};
	std::vector<uint8_t> out(3 + 3 + 1 + 128);
	ASSERT_EQ(PackBits::DecodeRow(packed.data(), packed.size(), out.data(), out.size(), 1), PackBits::DecodeResult::OK);
	std::vector<uint8_t> expected(out.size(), 'r');
	const char head[] = "abcxxxz";
	std::copy(head, head + 7, expected.begin());
	EXPECT_EQ(out, expected);
}

TEST(PackBits, DecodesIntoOneChannelOfPixels)
{
	const std::vector<uint8_t> packed = {0xFF, 7, 0, 9};
	std::vector<uint8_t> pixels(12, 0xEE);
	ASSERT_EQ(PackBits::DecodeRow(packed.data(), packed.size(), pixels.data() + 1, 3, 4), PackBits::DecodeResult::OK);
	EXPECT_EQ(pixels, (std::vector<uint8_t>{0xEE, 7, 0xEE, 0xEE, 0xEE, 7, 0xEE, 0xEE, 0xEE, 9, 0xEE, 0xEE}));
}

TEST(PackBits, RoundTripsRunsAtTheLimits)
{
	const std::vector<std::vector<uint8_t>> rows = {
		{},
		Pattern({{1, 5}}),
		Pattern({{2, 5}, {1, 6}, {2, 5}}),
		Pattern({{127, 3}, {128, 4}, {129, 5}, {300, 6}}),
		Pattern({{130, -1}}),
		Pattern({{128, -1}, {3, 9}, {1, -1}, {2, 8}, {257, -1}}),
	};
	for (const std::vector<uint8_t>& row : rows) {
		std::vector<uint8_t> packed;
		PackBits::EncodeRow(row.data(), row.size(), 1, packed);
		// Worst case of the scheme: one header byte per 128 literals.
		EXPECT_LE(packed.size(), row.size() + (row.size() + 127) / 128);
		std::vector<uint8_t> back(row.size(), 0);
		ASSERT_EQ(PackBits::DecodeRow(packed.data(), packed.size(), back.data(), back.size(), 1),
			PackBits::DecodeResult::OK);
		EXPECT_EQ(back, row);
	}
}

TEST(PackBits, StopsAtTheRowEnd)
{
	struct Case {
		std::vector<uint8_t> packed;
		size_t rowLength;
		PackBits::DecodeResult result;
	};
	const Case cases[] = {
		{{0x81, 1}, 127, PackBits::DecodeResult::RUN_PAST_ROW},
		{{127}, 127, PackBits::DecodeResult::RUN_PAST_ROW},
		{{0, 1, 0, 2}, 1, PackBits::DecodeResult::RUN_PAST_ROW},
		{{0, 1}, 2, PackBits::DecodeResult::SHORT_ROW},
		{{1, 1}, 2, PackBits::DecodeResult::SHORT_ROW},
		{{0xFF}, 2, PackBits::DecodeResult::SHORT_ROW},
		{{}, 1, PackBits::DecodeResult::SHORT_ROW},
		{{}, 0, PackBits::DecodeResult::OK},
		{{0, 1, 128, 128}, 1, PackBits::DecodeResult::OK},
	};
	for (const Case& c : cases) {
		// The output has exactly rowLength bytes: ASan sees any write beyond it.
		std::vector<uint8_t> out(c.rowLength);
		EXPECT_EQ(PackBits::DecodeRow(c.packed.data(), c.packed.size(), out.data(), c.rowLength, 1), c.result)
			<< "packed size " << c.packed.size() << ", row " << c.rowLength;
	}
}
