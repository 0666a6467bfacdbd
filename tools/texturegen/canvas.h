#pragma once

#include "image/bitmap.h"

#include <functional>
#include <memory>
#include <vector>

// A picture being painted: colours as doubles in 0 ... 1 (alpha too), turned into the
// game's 8-bit pixels once at the end, so the generators never think about rounding.
struct Colour {
	double r = 0.0, g = 0.0, b = 0.0, a = 1.0;
};

// From 8-bit channel values.
constexpr Colour Rgb(int r, int g, int b, double a = 1.0)
{
	return {r / 255.0, g / 255.0, b / 255.0, a};
}

Colour Mix(const Colour& from, const Colour& to, double t);
// Colour channels times factor; alpha kept.
Colour Scaled(const Colour& c, double factor);
// 0 below edge0, 1 above edge1, smooth between.
double SmoothStep(double edge0, double edge1, double x);
double Clamp01(double x);

class Canvas {
public:
	Canvas(int width, int height);

	int Width() const { return W; }
	int Height() const { return H; }
	Colour& At(int x, int y) { return Pixels[size_t(y) * W + x]; }
	const Colour& At(int x, int y) const { return Pixels[size_t(y) * W + x]; }

	// Paints every pixel from its centre in unit coordinates (u, v in (0, 1)).
	void Paint(const std::function<Colour(double u, double v)>& shader);
	// Paints every pixel from its centre in pixel coordinates (x + 0.5, y + 0.5).
	void PaintPixels(const std::function<Colour(double x, double y)>& shader);

	// Scales each colour channel so that its mean over the canvas is target's.
	void MatchMean(const Colour& target);

	// Channels clamped to 0 ... 1 and rounded to the nearest 8-bit value.
	std::unique_ptr<bitmap32> ToBitmap() const;

private:
	int W, H;
	std::vector<Colour> Pixels;
};
