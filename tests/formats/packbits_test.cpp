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

// A packed stream decoded into a span stops as soon as the span is full and says how
// far it read, so the next plane starts right after it; its faults are the row's.
TEST(PackBits, ASpanStopsWhenFullAndTellsWhatItConsumed)
{
	struct Case {
		const char* name;
		std::vector<uint8_t> packed;
		size_t length;
		PackBits::DecodeResult result;
		size_t consumed;
		std::vector<uint8_t> out;
	};
	const Case cases[] = {
		{"exactly full, the rest left", {0xFE, 7, 1, 8, 9, 0xFF, 1}, 5, PackBits::DecodeResult::OK, 5, {7, 7, 7, 8, 9}},
		{"no-ops before, not after", {128, 128, 0xFF, 4, 128}, 2, PackBits::DecodeResult::OK, 4, {4, 4}},
		{"empty span reads nothing", {0xFF, 4}, 0, PackBits::DecodeResult::OK, 0, {}},
		{"run past the span", {0xFD, 4}, 3, PackBits::DecodeResult::RUN_PAST_ROW, 1, {0, 0, 0}},
		{"literal cut short", {3, 1, 2}, 4, PackBits::DecodeResult::SHORT_ROW, 1, {0, 0, 0, 0}},
		{"stream ends first", {0xFF, 4}, 3, PackBits::DecodeResult::SHORT_ROW, 2, {4, 4, 0}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> out(c.length, 0);
		size_t consumed = 99;
		EXPECT_EQ(PackBits::DecodeSpan(c.packed.data(), c.packed.size(), out.data(), c.length, 1, &consumed), c.result);
		EXPECT_EQ(consumed, c.consumed);
		EXPECT_EQ(out, c.out);
	}
}

// Against a plain expansion of the scheme: every short packed text either decodes to
// what the expansion gives for the row length, or is refused when the expansion is
// longer or shorter than the row.
TEST(PackBits, EveryShortPackedTextAgreesWithAPlainExpansion)
{
	const uint8_t headers[] = {0, 1, 2, 127, 128, 129, 0xFE, 0xFF};
	auto expand = [](const std::vector<uint8_t>& packed, bool* complete) {
		std::vector<uint8_t> out;
		*complete = true;
		for (size_t i = 0; i < packed.size();) {
			const uint8_t h = packed[i++];
			if (h == 128) continue;
			const size_t n = h < 128 ? h + 1 : 257 - h;
			const size_t needs = h < 128 ? n : 1;
			if (packed.size() - i < needs) {
				*complete = false;
				return out;
			}
			for (size_t k = 0; k < n; k++) out.push_back(h < 128 ? packed[i + k] : packed[i]);
			i += needs;
		}
		return out;
	};
	for (uint8_t a : headers) {
		for (uint8_t b : headers) {
			// Two headers with their data bytes taken from a counter, cut at every length.
			std::vector<uint8_t> packed = {a};
			for (int k = 0; k < (a < 128 ? a + 1 : a > 128 ? 1 : 0); k++) packed.push_back(uint8_t(10 + k));
			packed.push_back(b);
			for (int k = 0; k < (b < 128 ? b + 1 : b > 128 ? 1 : 0); k++) packed.push_back(uint8_t(200 + k));
			for (size_t cut = 0; cut <= packed.size(); cut++) {
				const std::vector<uint8_t> text(packed.begin(), packed.begin() + cut);
				bool complete = false;
				const std::vector<uint8_t> expected = expand(text, &complete);
				for (size_t length : {size_t(0), size_t(1), expected.size(), expected.size() + 1}) {
					std::vector<uint8_t> out(length, 0);
					const PackBits::DecodeResult result =
						PackBits::DecodeRow(text.data(), text.size(), out.data(), length, 1);
					const bool fits = complete && expected.size() == length;
					EXPECT_EQ(result == PackBits::DecodeResult::OK, fits) << "cut " << cut << " length " << length;
					if (fits) EXPECT_EQ(out, expected);
				}
			}
		}
	}
}
