/*
 * Colour arithmetic and a pixel grid filled by calling a shader once per pixel. Channels stay
 * unclamped doubles until ToBitmap, so MatchMean can push some past 1 on the way. MatchMean
 * measures the finished picture, so painting after it undoes the match.
 */
#include "tools/texturegen/canvas.h"

#include <algorithm>
#include <cmath>

Colour Mix(const Colour& from, const Colour& to, double t)
{
	return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
		from.a + (to.a - from.a) * t};
}

Colour Scaled(const Colour& c, double factor)
{
	return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

double Clamp01(double x)
{
	return std::clamp(x, 0.0, 1.0);
}

double SmoothStep(double edge0, double edge1, double x)
{
	// The edges must differ. Swapped edges give a falling ramp: from 1 to 0, x = 0.25 yields t =
	// 0.75.
	const double t = Clamp01((x - edge0) / (edge1 - edge0));
	return t * t * (3.0 - 2.0 * t);
}

Canvas::Canvas(int width, int height) : W(width), H(height), Pixels(size_t(width) * height) {}

void Canvas::Paint(const std::function<Colour(double u, double v)>& shader)
{
	for (int y = 0; y < H; y++) {
		// The half-texel offset samples centres: four pixels across get u = 0.125 to 0.875.
		for (int x = 0; x < W; x++) At(x, y) = shader((x + 0.5) / W, (y + 0.5) / H);
	}
}

void Canvas::PaintPixels(const std::function<Colour(double x, double y)>& shader)
{
	for (int y = 0; y < H; y++) {
		for (int x = 0; x < W; x++) At(x, y) = shader(x + 0.5, y + 0.5);
	}
}

void Canvas::MatchMean(const Colour& target)
{
	double sum[3] = {};
	for (const Colour& p : Pixels) {
		sum[0] += p.r;
		sum[1] += p.g;
		sum[2] += p.b;
	}
	const double n = double(Pixels.size());
	// A mean of 0.25 with target 0.5 gives gain 2. An all-zero channel keeps gain 1, as no factor
	// could raise it.
	const double gain[3] = {sum[0] > 0 ? target.r * n / sum[0] : 1.0, sum[1] > 0 ? target.g * n / sum[1] : 1.0,
		sum[2] > 0 ? target.b * n / sum[2] : 1.0};
	for (Colour& p : Pixels) {
		p.r *= gain[0];
		p.g *= gain[1];
		p.b *= gain[2];
	}
}

std::unique_ptr<bitmap32> Canvas::ToBitmap() const
{
	auto b = std::make_unique<bitmap32>(W, H);
	auto byte = [](double v) { return uint32_t(std::lround(Clamp01(v) * 255.0)); };
	for (size_t i = 0; i < Pixels.size(); i++) {
		const Colour& c = Pixels[i];
		b->data[i] = MakePixel(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
	}
	return b;
}
