#include "image/raster.h"

#include "image/bitmap.h"

#include <algorithm>
#include <cmath>

namespace Geometry {
namespace {

// Coordinates are clamped before rounding so a wild float can neither overflow the
// integer conversion nor make a loop run for billions of rows.
constexpr float COORD_LIMIT = 16777216.0f;

long RoundCoord(float v)
{
	if (!(v > -COORD_LIMIT)) return -long(COORD_LIMIT);
	if (!(v < COORD_LIMIT)) return long(COORD_LIMIT);
	return std::lrint(v);
}

void FillSpan(bitmap32* b, long row, long from, long to, uint32_t colour)
{
	if (row < 0 || row >= b->height) return;
	from = std::max(from, 0L);
	to = std::min(to, long(b->width));
	if (from >= to) return;
	uint32_t* line = b->data + size_t(row) * b->width;
	std::fill(line + from, line + to, colour);
}

} // namespace

void FillTrap(bitmap32* b, float left0, float right0, float top, float left1, float right1, float bottom,
	uint32_t colour)
{
	if (left0 > right0 || left1 > right1) {
		std::swap(left0, right0);
		std::swap(left1, right1);
	}
	const long r0 = RoundCoord(top), r1 = RoundCoord(bottom);
	if (r1 <= r0) return;
	const float rows = float(r1 - r0);
	const float leftStep = (left1 - left0) / rows, rightStep = (right1 - right0) / rows;
	// Rows above the bitmap are skipped by moving the edges straight to the first row.
	const long first = std::max(r0, 0L), last = std::min(r1, long(b->height));
	float left = left0, right = right0;
	if (first > r0) {
		left += leftStep * float(first - r0);
		right += rightStep * float(first - r0);
	}
	for (long row = first; row < last; row++) {
		FillSpan(b, row, RoundCoord(left), RoundCoord(right), colour);
		left += leftStep;
		right += rightStep;
	}
}

void FillTriangle(bitmap32* b, float x0, float y0, float x1, float y1, float x2, float y2, uint32_t colour)
{
	if (y0 > y1) { std::swap(x0, x1); std::swap(y0, y1); }
	if (y2 < y1) { std::swap(x1, x2); std::swap(y1, y2); }
	if (y0 > y1) { std::swap(x0, x1); std::swap(y0, y1); }
	// The long edge's x at the middle vertex's height.
	const float x = (y2 - y0 > 1) ? x0 + (x2 - x0) * (y1 - y0) / (y2 - y0) : x0;
	FillTrap(b, x0, x0, y0, x1, x, y1, colour);
	FillTrap(b, x1, x, y1, x2, x2, y2, colour);
}

void FillCircle(bitmap32* b, float cx, float cy, float radius, uint32_t colour)
{
	const long first = std::max(RoundCoord(cy - radius), 0L);
	const long last = std::min(RoundCoord(cy + radius), long(b->height) - 1);
	for (long y = first; y <= last; y++) {
		const float dy = cy - float(y);
		const float h = std::sqrt(std::max(0.0f, radius * radius - dy * dy));
		FillSpan(b, y, RoundCoord(cx - h), RoundCoord(cx + h) + 1, colour);
	}
}

} // namespace Geometry
