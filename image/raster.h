#pragma once

#include <cstdint>

class bitmap32;

// Raster operations on pixel arrays (see render/bitmap.h for the pixel layout).
namespace Geometry {

// The size of a half-size reduction: integer halves, never below 1.
int HalfSize(int size);

// 2 x 2 average into HalfSize(width) x HalfSize(height) pixels. A source below 2 in
// one direction pairs each pixel with itself in that direction.
void HalfScaleFilterBox(int width, int height, const uint32_t* source, uint32_t* target);
// 4 x 4 sharpening reduction (the box filter when either side is below 2).
void HalfScaleFilterSinc(int width, int height, const uint32_t* source, uint32_t* target);
// The sharpening reduction with every channel, alpha included, scaled by factor, so
// MIP levels can fade out with distance. Below 2 pixels it is the box filter, unscaled.
void HalfScaleFilterSincScaleAlpha(int width, int height, const uint32_t* source, uint32_t* target, float factor);

// Solid fills in pixel coordinates, rounded to the nearest integer (ties to even).
// Shapes are clipped to the bitmap. FillTrap spans rows round(top) up to, not
// including, round(bottom), each from round(left) up to, not including, round(right).
void FillTrap(bitmap32* b, float left0, float right0, float top, float left1, float right1, float bottom,
	uint32_t colour);
void FillTriangle(bitmap32* b, float x0, float y0, float x1, float y1, float x2, float y2, uint32_t colour);
// Rows and columns of the disc include both ends.
void FillCircle(bitmap32* b, float cx, float cy, float radius, uint32_t colour);

} // namespace Geometry
