/*
 * Checks the PNG encoder by writing pixels and reading the result back with libpng. PatternPixel
 * supplies both the input and the expected colours, so a pixel's position alone decides what must
 * come back. Further checks cover the compressed size of a flat picture and the refusal of sizes
 * that cannot be encoded.
 */
#include "image/pngwrite.h"

#include "core/error.h"
#include "image/bitmap.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace {

struct Decoded {
	int Width = 0, Height = 0;
	std::vector<uint8_t> Rgb; // top row first
	bool HasAlpha = true;
};

// libpng's own reader, so the check does not share code with the encoder.
Decoded Decode(const std::vector<uint8_t>& file)
{
	// libpng's simplified reader needs the structure zeroed and its version set before the first
	// call.
	png_image image;
	std::memset(&image, 0, sizeof image);
	image.version = PNG_IMAGE_VERSION;
	EXPECT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size())) << image.message;
	Decoded d;
	d.Width = int(image.width);
	d.Height = int(image.height);
	// Must be read before the format is overwritten below, as it then describes the file and not
	// the requested output.
	d.HasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
	image.format = PNG_FORMAT_RGB;
	// The size macro uses the format just set, three bytes per pixel, so the order of these lines
	// matters.
	d.Rgb.resize(PNG_IMAGE_SIZE(image));
	EXPECT_TRUE(png_image_finish_read(&image, nullptr, d.Rgb.data(), 0, nullptr)) << image.message;
	return d;
}

uint32_t PatternPixel(int x, int y)
{
	return MakePixel(uint32_t(x * 37 + y), uint32_t(y * 11), uint32_t(x ^ y) * 5, uint32_t(x * 3)); // alpha varies
}

} // namespace

TEST(PNGWrite, RoundTripsRgbInBothRowOrdersAndDropsAlpha)
{
	for (const auto& [width, height] : {std::pair{1, 1}, std::pair{5, 3}, std::pair{64, 17}, std::pair{333, 2}}) {
		for (const bool bottomFirst : {false, true}) {
			SCOPED_TRACE(testing::Message() << width << " x " << height << (bottomFirst ? " bottom first" : ""));
			std::vector<uint32_t> pixels(size_t(width) * height);
			for (int y = 0; y < height; y++) {
				// With height 3 and the bottom row first, picture row 0 is stored in buffer row 2.
				const int row = bottomFirst ? height - 1 - y : y; // y counts from the top
				for (int x = 0; x < width; x++) pixels[size_t(row) * width + x] = PatternPixel(x, y);
			}
			const Decoded d = Decode(PNGWrite::Encode(pixels.data(), width, height, bottomFirst));
			ASSERT_EQ(d.Width, width);
			ASSERT_EQ(d.Height, height);
			EXPECT_FALSE(d.HasAlpha);
			for (int y = 0; y < height; y++) {
				for (int x = 0; x < width; x++) {
					const uint8_t* p = &d.Rgb[(size_t(y) * width + x) * 3];
					const uint32_t expected = PatternPixel(x, y);
					ASSERT_EQ(p[0], PixelChannel(expected, 0)) << x << ", " << y;
					ASSERT_EQ(p[1], PixelChannel(expected, 1)) << x << ", " << y;
					ASSERT_EQ(p[2], PixelChannel(expected, 2)) << x << ", " << y;
				}
			}
		}
	}
}

TEST(PNGWrite, CompressesAFlatPictureAndRefusesImpossibleSizes)
{
	const std::vector<uint32_t> flat(640 * 480, MakePixel(20, 90, 200, 255));
	// The limit is 921600 / 50 = 18432 bytes.
	EXPECT_LT(PNGWrite::Encode(flat.data(), 640, 480, true).size(), size_t(640 * 480 * 3) / 50);
	const uint32_t one = 0;
	// The buffer holds one pixel, so a bad size has to be refused before any pixels are read.
	for (const auto& [w, h] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-3, 4}, std::pair{70000, 1}}) {
		EXPECT_THROW(PNGWrite::Encode(&one, w, h, false), Error) << w << " x " << h;
	}
}
