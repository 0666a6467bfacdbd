#include "formats/psd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
	return r | g << 8 | b << 16 | a << 24;
}

// width x height pixels with runs, noise and a varying alpha.
std::vector<uint32_t> Pixels(int width, int height)
{
	std::vector<uint32_t> pixels;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			pixels.push_back(Rgba(x < width / 2 ? 40 : uint32_t(x * 7 + y) & 0xFF, uint32_t(x * 31 + y * 17) % 251,
				uint32_t(y) * 9 & 0xFF, x % 3 ? 255 : 16));
	return pixels;
}

struct Decoded {
	PSD::Result Result = PSD::Result::OK;
	PSD::Failure Failure;
	PSD::Info Info;
	std::vector<uint32_t> Pixels;
};

Decoded Decode(const std::vector<uint8_t>& bytes, const PSD::Limits& limits = PSD::Limits())
{
	Decoded d;
	d.Result = PSD::ReadHeader(bytes.data(), bytes.size(), limits, &d.Info, &d.Failure);
	if (d.Result != PSD::Result::OK) return d;
	d.Pixels.assign(size_t(d.Info.Width) * d.Info.Height, 0x12345678);
	d.Result = PSD::DecodePixels(bytes.data(), bytes.size(), d.Info, limits, d.Pixels.data(), &d.Failure);
	return d;
}

// A header of width x height with channels, then the given image data.
std::vector<uint8_t> File(int width, int height, int channels, uint16_t compression, const std::vector<uint8_t>& data,
	const std::vector<uint8_t>& resources = {})
{
	ByteWriter w;
	w.Write("8BPS", 4);
	w.U16BE(1);
	for (int i = 0; i < 6; i++) w.U8(0);
	w.U16BE(uint16_t(channels));
	w.U32BE(uint32_t(height));
	w.U32BE(uint32_t(width));
	w.U16BE(8);
	w.U16BE(3);
	w.U32BE(0);
	w.U32BE(uint32_t(resources.size()));
	w.Write(resources.data(), resources.size());
	w.U32BE(0);
	w.U16BE(compression);
	w.Write(data.data(), data.size());
	return std::move(w.Data());
}

PSD::Limits Lenient()
{
	PSD::Limits limits;
	limits.MinChannels = 0;
	limits.MinSide = 0;
	limits.RowCounts = false;
	limits.ReadAllChannels = false;
	limits.ReadResolution = false;
	return limits;
}

} // namespace

TEST(PSD, EncodedImagesDecodeToTheSamePixels)
{
	struct Case {
		int width, height, channels;
		PSD::Compression compression;
		bool bottomFirst;
	};
	const Case cases[] = {
		{1, 1, 3, PSD::RAW, false},
		{300, 5, 4, PSD::PACKBITS, false},
		{129, 3, 3, PSD::PACKBITS, true},
		{17, 4, 4, PSD::RAW, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " channels " << c.channels);
		const std::vector<uint32_t> pixels = Pixels(c.width, c.height);
		const std::vector<uint8_t> bytes =
			PSD::Encode(pixels.data(), c.width, c.height, {c.channels, c.compression, c.bottomFirst});
		for (const PSD::Limits& limits : {PSD::Limits(), Lenient()}) {
			const Decoded d = Decode(bytes, limits);
			ASSERT_EQ(d.Result, PSD::Result::OK);
			EXPECT_EQ(d.Info.Channels, c.channels);
			EXPECT_EQ(d.Info.Compression, c.compression);
			EXPECT_FALSE(d.Info.HasResolution);
			for (int y = 0; y < c.height; y++) {
				for (int x = 0; x < c.width; x++) {
					const uint32_t given = pixels[size_t(c.bottomFirst ? c.height - 1 - y : y) * c.width + x];
					const uint32_t expected = c.channels == 3 ? (given | 0xFF000000u) : given;
					ASSERT_EQ(d.Pixels[size_t(y) * c.width + x], expected) << x << ", " << y;
				}
			}
		}
		EXPECT_EQ(PSD::Encode(pixels.data(), c.width, c.height, {c.channels, c.compression, c.bottomFirst}), bytes);
	}
	const uint32_t one = 0;
	EXPECT_TRUE(PSD::Encode(&one, int(PSD::MAX_SIDE) + 1, 1, {}).empty());
	EXPECT_TRUE(PSD::Encode(&one, 1, -1, {}).empty());
	EXPECT_TRUE(PSD::Encode(&one, 1, 1, {2, PSD::RAW, false}).empty());
}

// Each fault of a header gives its own code with the value that was wrong.
TEST(PSD, EachHeaderFaultNamesItsValue)
{
	const std::vector<uint8_t> good = File(2, 1, 3, PSD::RAW, {1, 2, 3, 4, 5, 6});
	struct Case {
		const char* name;
		size_t at;                // the field changed
		std::vector<uint8_t> set; // its new bytes
		PSD::Result code;
		uint32_t value;
	};
	const Case cases[] = {
		{"signature", 3, {'X'}, PSD::Result::NOT_PSD, 0},
		{"version", 4, {0, 2}, PSD::Result::BAD_VERSION, 2},
		{"two channels", 12, {0, 2}, PSD::Result::BAD_CHANNELS, 2},
		{"17 channels", 12, {0, 17}, PSD::Result::BAD_CHANNELS, 17},
		{"no rows", 14, {0, 0, 0, 0}, PSD::Result::BAD_SIZE, 2},
		{"too wide", 18, {0, 0, 0x40, 1}, PSD::Result::BAD_SIZE, 16385},
		{"16 bits", 22, {0, 16}, PSD::Result::BAD_DEPTH, 16},
		{"greyscale", 24, {0, 1}, PSD::Result::BAD_MODE, 1},
		{"colour data past the end", 26, {0, 0, 1, 0}, PSD::Result::SECTION_PAST_END, 256},
		{"ZIP", 38, {0, 2}, PSD::Result::BAD_COMPRESSION, 2},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> bytes = good;
		std::copy(c.set.begin(), c.set.end(), bytes.begin() + c.at);
		const Decoded d = Decode(bytes);
		EXPECT_EQ(d.Result, c.code);
		EXPECT_EQ(d.Failure.Code, c.code);
		EXPECT_EQ(d.Failure.Value, c.value);
		EXPECT_LE(d.Failure.Offset, bytes.size());
	}
	std::vector<uint8_t> pastEnd = good;
	pastEnd[29] = 200;
	EXPECT_STREQ(Decode(pastEnd).Failure.What, "colour-mode data");
}

// A prefix of a file is never a picture, whatever is cut; the failure points inside it.
TEST(PSD, EveryPrefixFailsInsideIt)
{
	const std::vector<uint32_t> pixels = Pixels(150, 3);
	std::vector<uint8_t> resolution = {'8', 'B', 'I', 'M', 0x03, 0xED, 0, 0, 0, 0, 0, 16};
	for (int i = 0; i < 16; i++) resolution.push_back(i == 1 || i == 9 ? 72 : 0);
	for (PSD::Compression compression : {PSD::RAW, PSD::PACKBITS}) {
		std::vector<uint8_t> file = PSD::Encode(pixels.data(), 150, 3, {4, compression, false});
		// The same file with a resolution resource spliced in.
		file = File(150, 3, 4, compression, std::vector<uint8_t>(file.begin() + 40, file.end()), resolution);
		const Decoded whole = Decode(file);
		ASSERT_EQ(whole.Result, PSD::Result::OK);
		EXPECT_TRUE(whole.Info.HasResolution);
		EXPECT_FLOAT_EQ(whole.Info.HorizontalResolution, 72.0f * 65536 * PSD::RESOLUTION_TO_PIXELS_PER_METRE);
		for (size_t length = 0; length < file.size(); length++) {
			for (const PSD::Limits& limits : {PSD::Limits(), Lenient()}) {
				const Decoded d = Decode(std::vector<uint8_t>(file.begin(), file.begin() + length), limits);
				ASSERT_NE(d.Result, PSD::Result::OK) << "prefix of " << length;
				ASSERT_LE(d.Failure.Offset, length);
			}
		}
	}
}

// The game's reader holds every packed row to its count; the GUI library's reads each
// plane as one stream. A file whose runs cross rows shows the difference.
TEST(PSD, RowCountsBindRowsOnlyWhenTheLimitsSaySo)
{
	// 2 x 2, one channel: the first row's count says 4 bytes, the second 0; the four
	// bytes are one run of 4 over both rows.
	const std::vector<uint8_t> data = {0, 4, 0, 0, 0xFD, 9, 0x80, 0x80};
	const std::vector<uint8_t> bytes = File(2, 2, 1, PSD::PACKBITS, data);
	const Decoded lenient = Decode(bytes, Lenient());
	ASSERT_EQ(lenient.Result, PSD::Result::OK);
	EXPECT_EQ(lenient.Pixels, std::vector<uint32_t>(4, Rgba(9, 0, 0, 255)));

	PSD::Limits strict;
	strict.MinChannels = 1;
	const Decoded d = Decode(bytes, strict);
	EXPECT_EQ(d.Result, PSD::Result::RUN_PAST_ROW);
	EXPECT_EQ(d.Failure.Row, 0);
	EXPECT_EQ(d.Failure.Channel, 0);
}

// Channels past the fourth are skipped; the strict reader still wants their bytes,
// the lenient one stops after the fourth.
TEST(PSD, ExtraChannelsAreReadOnlyWhenAsked)
{
	std::vector<uint8_t> planes = {1, 2, 3, 4, 5, 6, 7, 8}; // four planes of 2 x 1
	const std::vector<uint8_t> missingFifth = File(2, 1, 5, PSD::RAW, planes);
	planes.insert(planes.end(), {9, 9});
	const std::vector<uint8_t> withFifth = File(2, 1, 5, PSD::RAW, planes);
	for (const auto& [name, bytes, strictOk] : {std::tuple{"with the fifth", withFifth, true},
			 std::tuple{"without it", missingFifth, false}}) {
		SCOPED_TRACE(name);
		const Decoded lenient = Decode(bytes, Lenient());
		ASSERT_EQ(lenient.Result, PSD::Result::OK);
		EXPECT_EQ(lenient.Pixels, (std::vector<uint32_t>{Rgba(1, 3, 5, 7), Rgba(2, 4, 6, 8)}));
		EXPECT_EQ(Decode(bytes).Result == PSD::Result::OK, strictOk);
	}
}

// A header may not make anyone allocate what the file cannot hold.
TEST(PSD, AHeaderAskingForMorePixelsThanTheFileHoldsFailsBeforeThePixels)
{
	for (PSD::Compression compression : {PSD::RAW, PSD::PACKBITS}) {
		const std::vector<uint8_t> bytes = File(4096, 4096, 3, compression, std::vector<uint8_t>(1000, 0x80));
		PSD::Info info;
		PSD::Failure failure;
		EXPECT_EQ(PSD::ReadHeader(bytes.data(), bytes.size(), PSD::Limits(), &info, &failure),
			PSD::Result::PIXELS_PAST_END);
	}
}

TEST(PSD, ResourcesGiveTheResolutionAndABadSignatureFails)
{
	auto block = [](uint16_t id, uint32_t h, uint32_t v) {
		ByteWriter w;
		w.Write("8BIM", 4);
		w.U16BE(id);
		w.U16BE(0); // empty name, padded
		w.U32BE(16);
		w.U32BE(h);
		w.U32BE(0);
		w.U32BE(v);
		w.U32BE(0);
		return std::move(w.Data());
	};
	std::vector<uint8_t> resources = block(1000, 5, 5);
	const std::vector<uint8_t> resolution = block(PSD::RESOLUTION_RESOURCE, 100 << 16, 0);
	resources.insert(resources.end(), resolution.begin(), resolution.end());
	const Decoded d = Decode(File(1, 1, 3, PSD::RAW, {1, 2, 3}, resources));
	ASSERT_EQ(d.Result, PSD::Result::OK);
	// A record with a zero value says nothing of the size, and no other resource does.
	EXPECT_FALSE(d.Info.HasResolution);
	EXPECT_FLOAT_EQ(d.Info.HorizontalResolution, 1.0f);
	EXPECT_FLOAT_EQ(d.Info.VerticalResolution, 1.0f);
	std::vector<uint8_t> sized = block(1000, 5, 5);
	const std::vector<uint8_t> both = block(PSD::RESOLUTION_RESOURCE, 100 << 16, 50 << 16);
	sized.insert(sized.end(), both.begin(), both.end());
	const Decoded s = Decode(File(1, 1, 3, PSD::RAW, {1, 2, 3}, sized));
	ASSERT_EQ(s.Result, PSD::Result::OK);
	EXPECT_TRUE(s.Info.HasResolution);
	EXPECT_FLOAT_EQ(s.Info.HorizontalResolution, 100.0f * 65536 * PSD::RESOLUTION_TO_PIXELS_PER_METRE);
	EXPECT_FLOAT_EQ(s.Info.VerticalResolution, 50.0f * 65536 * PSD::RESOLUTION_TO_PIXELS_PER_METRE);
	EXPECT_FALSE(Decode(File(1, 1, 3, PSD::RAW, {1, 2, 3}, block(1000, 5, 5))).Info.HasResolution);

	resources[resolution.size() + 3] = 'X'; // the second block's signature
	const std::vector<uint8_t> bad = File(1, 1, 3, PSD::RAW, {1, 2, 3}, resources);
	const Decoded b = Decode(bad);
	EXPECT_EQ(b.Result, PSD::Result::BAD_RESOURCE_SIGNATURE);
	EXPECT_EQ(b.Failure.Offset, 34 + resolution.size()); // where the block starts, after the 34 header bytes
	EXPECT_EQ(Decode(bad, Lenient()).Result, PSD::Result::OK); // skipped unread
}
