#include "image/raster.h"

#include "image/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr uint32_t INK = 0xFF00FF00u;

// A canvas of one colour, to see which pixels a fill touched.
struct Canvas {
	Canvas(int w, int h) : b(w, h) { b.Fill(0); }
	bool At(int x, int y) const { return b.data[y * b.width + x] == INK; }
	std::vector<std::pair<int, int>> Inked() const
	{
		std::vector<std::pair<int, int>> pixels;
		for (int y = 0; y < b.height; y++)
			for (int x = 0; x < b.width; x++)
				if (At(x, y)) pixels.emplace_back(x, y);
		return pixels;
	}
	bitmap32 b;
};

std::vector<uint32_t> Uniform(int count, uint32_t pixel)
{
	return std::vector<uint32_t>(count, pixel);
}

} // namespace

TEST(HalfScaleFilterBox, AveragesEachChannelOfTwoByTwoBlocks)
{
	const std::vector<uint32_t> source = {
		MakePixel(0, 10, 255, 1), MakePixel(1, 20, 255, 2),
		MakePixel(2, 30, 255, 2), MakePixel(3, 41, 254, 2),
	};
	uint32_t out = 0;
	Geometry::HalfScaleFilterBox(2, 2, source.data(), &out);
	// (a + b + c + d + 2) >> 2 per channel
	EXPECT_EQ(out, MakePixel(2, 25, 255, 2));
}

TEST(HalfScaleFilterBox, OddAndThinSources)
{
	// 3 x 3: one pixel from the top-left 2 x 2 block; the last row and column are dropped.
	std::vector<uint32_t> square(9, MakePixel(200, 200, 200, 200));
	square[0] = square[1] = square[3] = square[4] = MakePixel(4, 8, 12, 16);
	uint32_t one = 0;
	Geometry::HalfScaleFilterBox(3, 3, square.data(), &one);
	EXPECT_EQ(one, MakePixel(4, 8, 12, 16));

	// 1 x 1 stays itself; a column of 1 x 4 pairs each pixel with itself sideways.
	const uint32_t single = MakePixel(9, 8, 7, 6);
	Geometry::HalfScaleFilterBox(1, 1, &single, &one);
	EXPECT_EQ(one, single);
	const std::vector<uint32_t> column = {MakePixel(0, 0, 0, 0), MakePixel(4, 0, 0, 0), MakePixel(8, 0, 0, 0),
		MakePixel(9, 0, 0, 0)};
	std::array<uint32_t, 2> halves{};
	Geometry::HalfScaleFilterBox(1, 4, column.data(), halves.data());
	EXPECT_EQ(halves[0], MakePixel(2, 0, 0, 0));
	EXPECT_EQ(halves[1], MakePixel(9, 0, 0, 0)); // (8 + 9 + 8 + 9 + 2) >> 2
	Geometry::HalfScaleFilterBox(4, 1, column.data(), halves.data());
	EXPECT_EQ(halves[0], MakePixel(2, 0, 0, 0));
	EXPECT_EQ(halves[1], MakePixel(9, 0, 0, 0));
}

TEST(HalfScaleFilterSinc, KeepsAUniformColourAtEverySize)
{
	for (auto [w, h] : {std::pair{2, 2}, {4, 4}, {8, 6}, {5, 7}, {16, 2}}) {
		for (uint32_t colour : {MakePixel(0, 0, 0, 0), MakePixel(255, 255, 255, 255), MakePixel(1, 77, 200, 254)}) {
			std::vector<uint32_t> source = Uniform(w * h, colour);
			std::vector<uint32_t> out(size_t(w / 2) * (h / 2), 0);
			Geometry::HalfScaleFilterSinc(w, h, source.data(), out.data());
			for (uint32_t p : out) ASSERT_EQ(p, colour) << w << "x" << h;
		}
	}
}

TEST(HalfScaleFilterSinc, WeighsOnlyPositionsInsideTheImage)
{
	// A square of zeros but one red pixel of 255 at (x, y); the red of the outputs.
	auto reduce = [](int size, int x, int y) {
		std::vector<uint32_t> source = Uniform(size * size, 0);
		source[y * size + x] = MakePixel(255, 0, 0, 0);
		std::vector<uint32_t> out(size_t(size / 2) * (size / 2));
		Geometry::HalfScaleFilterSinc(size, size, source.data(), out.data());
		std::vector<int> red;
		for (uint32_t p : out) red.push_back(int(PixelChannel(p, 0)));
		return red;
	};
	// Output (0, 0) of a corner uses source rows and columns 0..2: weights 20 20 -2 /
	// 20 20 -2 / -2 -2 1, total 73, so 255 * 20 / 73 + 0.25 = 70.1.
	EXPECT_EQ(reduce(4, 0, 0), (std::vector<int>{70, 0, 0, 0}));
	// Source (2, 0) has weight -2 in output (0, 0), clamped to 0, and 20 in (1, 0).
	EXPECT_EQ(reduce(4, 2, 0), (std::vector<int>{0, 70, 0, 0}));
	// Source (2, 2) of 6 x 6: weight 1 at the corner (255 / 73 + 0.25 = 3.7), -2 beside
	// it, 20 in the inner output (1, 1), whose whole block is inside (255 * 20 / 68 + 0.25).
	EXPECT_EQ(reduce(6, 2, 2), (std::vector<int>{3, 0, 0, 0, 75, 0, 0, 0, 0}));
	// A 2 x 2 source is the plain average truncated after adding 0.25, unlike the box.
	const std::vector<uint32_t> square = {MakePixel(10, 0, 0, 0), MakePixel(11, 0, 0, 0), MakePixel(12, 0, 0, 0),
		MakePixel(13, 0, 0, 0)};
	uint32_t sinc = 0, box = 0;
	Geometry::HalfScaleFilterSinc(2, 2, square.data(), &sinc);
	Geometry::HalfScaleFilterBox(2, 2, square.data(), &box);
	EXPECT_EQ(PixelChannel(sinc, 0), 11u);
	EXPECT_EQ(PixelChannel(box, 0), 12u);
}

TEST(HalfScaleFilterSinc, BelowTwoPixelsIsTheBoxFilter)
{
	const std::vector<uint32_t> row = {MakePixel(0, 2, 4, 6), MakePixel(3, 3, 3, 3), MakePixel(100, 0, 0, 0),
		MakePixel(50, 0, 0, 0)};
	std::array<uint32_t, 2> box{}, sinc{}, faded{};
	Geometry::HalfScaleFilterBox(4, 1, row.data(), box.data());
	Geometry::HalfScaleFilterSinc(4, 1, row.data(), sinc.data());
	Geometry::HalfScaleFilterSincScaleAlpha(4, 1, row.data(), faded.data(), 0.0f); // factor not applied
	EXPECT_EQ(sinc, box);
	EXPECT_EQ(faded, box);
}

TEST(HalfScaleFilterSincScaleAlpha, ScalesEveryChannel)
{
	std::vector<uint32_t> source(64);
	for (size_t i = 0; i < source.size(); i++) source[i] = MakePixel(uint32_t(i * 4), 200, uint32_t(255 - i), 255);
	std::vector<uint32_t> sharp(16), full(16), none(16), half(16);
	Geometry::HalfScaleFilterSinc(8, 8, source.data(), sharp.data());
	Geometry::HalfScaleFilterSincScaleAlpha(8, 8, source.data(), full.data(), 1.0f);
	Geometry::HalfScaleFilterSincScaleAlpha(8, 8, source.data(), none.data(), 0.0f);
	Geometry::HalfScaleFilterSincScaleAlpha(8, 8, source.data(), half.data(), 0.5f);
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(none[i], 0u);
		for (int c = 0; c < 4; c++) {
			// Truncation without the 0.25 term: at most one below the sharpening filter.
			const int s = int(PixelChannel(sharp[i], c)), f = int(PixelChannel(full[i], c));
			EXPECT_TRUE(f == s || f == s - 1) << "pixel " << i << " channel " << c << ": " << f << " vs " << s;
			EXPECT_NEAR(int(PixelChannel(half[i], c)), f / 2.0, 1.0);
		}
	}
}

TEST(FillTrap, FillsRowsAndColumnsHalfOpen)
{
	Canvas c(8, 8);
	// Rows 1, 2, 3; left edge 1 -> 2.5 (steps of 0.5), right edge 4 -> 4.
	Geometry::FillTrap(&c.b, 1, 4, 1.2f, 2.5f, 4, 4.4f, INK);
	const std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 1}, {3, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}};
	// row 2: left 1.5 rounds to 2 (ties to even); row 3: left 2.0.
	EXPECT_EQ(c.Inked(), expected);

	Canvas flat(8, 8);
	Geometry::FillTrap(&flat.b, 0, 8, 2.4f, 0, 8, 1.6f, INK); // both round to row 2
	Geometry::FillTrap(&flat.b, 0, 8, 3.0f, 0, 8, 2.6f, INK); // 3 and 3
	EXPECT_TRUE(flat.Inked().empty());
}

TEST(FillTriangle, VertexOrderDoesNotMatter)
{
	const std::array<std::pair<float, float>, 3> vertices = {{{1.5f, 0.7f}, {9.2f, 4.1f}, {3.3f, 10.6f}}};
	std::array<int, 3> order = {0, 1, 2};
	std::vector<std::pair<int, int>> first;
	do {
		Canvas c(12, 12);
		const auto& a = vertices[order[0]];
		const auto& b = vertices[order[1]];
		const auto& d = vertices[order[2]];
		Geometry::FillTriangle(&c.b, a.first, a.second, b.first, b.second, d.first, d.second, INK);
		if (first.empty()) {
			first = c.Inked();
			EXPECT_GT(first.size(), 20u);
			EXPECT_TRUE(c.At(4, 4));
			EXPECT_FALSE(c.At(10, 10));
		} else {
			EXPECT_EQ(c.Inked(), first) << order[0] << order[1] << order[2];
		}
	} while (std::next_permutation(order.begin(), order.end()));
}

TEST(FillCircle, IncludesBothEnds)
{
	Canvas dot(10, 10);
	Geometry::FillCircle(&dot.b, 5, 5, 0, INK);
	EXPECT_EQ(dot.Inked(), (std::vector<std::pair<int, int>>{{5, 5}}));

	Canvas disc(10, 10);
	Geometry::FillCircle(&disc.b, 5, 5, 1, INK);
	EXPECT_EQ(disc.Inked(), (std::vector<std::pair<int, int>>{{5, 4}, {4, 5}, {5, 5}, {6, 5}, {5, 6}}));
}

TEST(Fills, AreClippedToTheBitmap)
{
	// Each shape drawn on a 16 x 16 bitmap equals the same shape drawn 16 pixels further
	// right and down on a 48 x 48 one, seen through the window the small bitmap covers.
	// Coordinates are exact binary fractions, and the even offset keeps ties rounding alike.
	using Draw = std::function<void(bitmap32*, float offset)>;
	const std::pair<const char*, Draw> shapes[] = {
		{"trapezoid", [](bitmap32* b, float o) { Geometry::FillTrap(b, -10 + o, 4 + o, -6 + o, 6 + o, 36 + o, 26 + o, INK); }},
		{"triangle", [](bitmap32* b, float o) { Geometry::FillTriangle(b, -8 + o, -8 + o, 24 + o, 8 + o, 4 + o, 24 + o, INK); }},
		{"circle", [](bitmap32* b, float o) { Geometry::FillCircle(b, 14 + o, 2 + o, 9, INK); }},
	};
	for (const auto& [name, draw] : shapes) {
		Canvas small(16, 16), large(48, 48);
		draw(&small.b, 0);
		draw(&large.b, 16);
		for (int y = 0; y < 16; y++)
			for (int x = 0; x < 16; x++) ASSERT_EQ(small.At(x, y), large.At(x + 16, y + 16)) << name << " at " << x << ", " << y;
		EXPECT_FALSE(small.Inked().empty()) << name;
	}
}

TEST(Fills, SurviveWildCoordinates)
{
	const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
	Canvas c(8, 8);
	Geometry::FillTrap(&c.b, -1e30f, 1e30f, -1e30f, -inf, inf, 1e30f, INK);
	EXPECT_EQ(c.Inked().size(), 64u);
	Canvas other(8, 8);
	Geometry::FillTrap(&other.b, nan, nan, nan, nan, nan, nan, INK);
	Geometry::FillTriangle(&other.b, nan, 0, inf, -inf, 3, nan, INK);
	Geometry::FillCircle(&other.b, 4, 4, nan, INK);
	Geometry::FillCircle(&other.b, -1e20f, 1e20f, 1e10f, INK);
	Geometry::FillCircle(&other.b, 4, 4, -3, INK);
	SUCCEED(); // no write outside the bitmap (ASan) and no endless loop
}
