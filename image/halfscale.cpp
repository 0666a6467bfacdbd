#include "image/raster.h"

#include "image/bitmap.h"

#include <algorithm>

namespace Geometry {
namespace {

// Rows 2y-1 .. 2y+2 by columns 2x-1 .. 2x+2 of the sharpening reduction.
constexpr int SHARPEN_WEIGHTS[4][4] = {
	{1, -2, -2, 1},
	{-2, 20, 20, -2},
	{-2, 20, 20, -2},
	{1, -2, -2, 1},
};
constexpr int SHARPEN_TOTAL = 68;

uint32_t ClampChannel(float value)
{
	if (!(value > 0)) return 0;
	if (value >= 255) return 255;
	return static_cast<uint32_t>(value);
}

struct ChannelSums {
	int c[4] = {0, 0, 0, 0};
	int total = 0;
};

// Weighted channel sums of the 4 x 4 block at output (x, y), leaving out positions
// outside the image, and the total of the weights used.
ChannelSums SharpenSums(int width, int height, const uint32_t* source, int x, int y)
{
	int r = 0, g = 0, b = 0, a = 0, total = 0;
	for (int j = 0; j < 4; j++) {
		const int sy = 2 * y - 1 + j;
		if (sy < 0 || sy >= height) continue;
		const uint32_t* row = source + size_t(sy) * width;
		for (int i = 0; i < 4; i++) {
			const int sx = 2 * x - 1 + i;
			if (sx < 0 || sx >= width) continue;
			const int w = SHARPEN_WEIGHTS[j][i];
			const uint32_t p = row[sx];
			r += w * int(p & 0xFF);
			g += w * int((p >> 8) & 0xFF);
			b += w * int((p >> 16) & 0xFF);
			a += w * int(p >> 24);
			total += w;
		}
	}
	return ChannelSums{{r, g, b, a}, total};
}

// The same sums for a block known to lie inside the image. Locals, not an array the
// compiler must assume the pixels alias, keep the sums in registers.
ChannelSums SharpenSumsInside(int width, const uint32_t* source, int x, int y)
{
	int r = 0, g = 0, b = 0, a = 0;
	const uint32_t* block = source + size_t(2 * y - 1) * width + (2 * x - 1);
	for (int j = 0; j < 4; j++, block += width) {
		for (int i = 0; i < 4; i++) {
			const int w = SHARPEN_WEIGHTS[j][i];
			const uint32_t p = block[i];
			r += w * int(p & 0xFF);
			g += w * int((p >> 8) & 0xFF);
			b += w * int((p >> 16) & 0xFF);
			a += w * int(p >> 24);
		}
	}
	return ChannelSums{{r, g, b, a}, SHARPEN_TOTAL};
}

// finish(sum, total) turns one channel's weighted sum into its byte.
template <typename Finish>
void SharpenHalf(int width, int height, const uint32_t* source, uint32_t* target, Finish finish)
{
	const int outWidth = width / 2, outHeight = height / 2;
	for (int y = 0; y < outHeight; y++) {
		const bool rowInside = y >= 1 && 2 * y + 2 < height;
		for (int x = 0; x < outWidth; x++) {
			const ChannelSums s = (rowInside && x >= 1 && 2 * x + 2 < width)
				? SharpenSumsInside(width, source, x, y)
				: SharpenSums(width, height, source, x, y);
			target[size_t(y) * outWidth + x] =
				MakePixel(finish(s.c[0], s.total), finish(s.c[1], s.total), finish(s.c[2], s.total), finish(s.c[3], s.total));
		}
	}
}

} // namespace

int HalfSize(int size)
{
	return std::max(1, size / 2);
}

void HalfScaleFilterBox(int width, int height, const uint32_t* source, uint32_t* target)
{
	const int outWidth = HalfSize(width), outHeight = HalfSize(height);
	const int dx = width < 2 ? 0 : 1;
	const int dy = height < 2 ? 0 : 1;
	for (int y = 0; y < outHeight; y++) {
		const uint32_t* row0 = source + size_t(2 * y) * width;
		const uint32_t* row1 = row0 + size_t(dy) * width;
		for (int x = 0; x < outWidth; x++) {
			const uint32_t a = row0[2 * x], b = row0[2 * x + dx], c = row1[2 * x], d = row1[2 * x + dx];
			uint32_t out = 0;
			for (int ch = 0; ch < 4; ch++) {
				const uint32_t sum =
					PixelChannel(a, ch) + PixelChannel(b, ch) + PixelChannel(c, ch) + PixelChannel(d, ch);
				out |= ((sum + 2) >> 2) << (8 * ch);
			}
			target[size_t(y) * outWidth + x] = out;
		}
	}
}

void HalfScaleFilterSinc(int width, int height, const uint32_t* source, uint32_t* target)
{
	if (width < 2 || height < 2) {
		HalfScaleFilterBox(width, height, source, target);
		return;
	}
	SharpenHalf(width, height, source, target,
		[](int sum, int total) { return ClampChannel(float(sum) / float(total) + 0.25f); });
}

void HalfScaleFilterSincScaleAlpha(int width, int height, const uint32_t* source, uint32_t* target, float factor)
{
	if (width < 2 || height < 2) {
		HalfScaleFilterBox(width, height, source, target);
		return;
	}
	SharpenHalf(width, height, source, target,
		[factor](int sum, int total) { return ClampChannel(float(sum) * (factor / float(total))); });
}

} // namespace Geometry
