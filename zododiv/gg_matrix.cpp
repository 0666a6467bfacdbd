/*
 * Composes and applies the transforms of the hit tests; transformed() returns a new matrix and
 * leaves its own unchanged.
 */
#include "zododiv/gg_matrix.h"

#include <cmath>

GG_Matrix3f GG_Matrix3f::transformed(float x, float y, float degrees, float sx, float sy) const
{
	const double radians = degrees * 3.14159265358979323846 / 180.0;
	const float c = static_cast<float>(std::cos(radians));
	const float s = static_cast<float>(std::sin(radians));
	// T * R * S = [c sx, -s sy, x; s sx, c sy, y; 0, 0, 1]
	const float local[9] = {c * sx, -s * sy, x, s * sx, c * sy, y, 0, 0, 1};
	// From the identity, transformed(10, 0, 90, 2, 2) takes the point (1, 0) to (10, 2): scaled
	// first, then turned, then moved.
	GG_Matrix3f result;
	for (int row = 0; row < 3; ++row) {
		for (int column = 0; column < 3; ++column) {
			float sum = 0;
			for (int k = 0; k < 3; ++k) sum += m[row * 3 + k] * local[k * 3 + column];
			result.m[row * 3 + column] = sum;
		}
	}
	return result;
}

void GG_Matrix3f::apply(float x, float y, float* outX, float* outY) const
{
	*outX = m[0] * x + m[1] * y + m[2];
	*outY = m[3] * x + m[4] * y + m[5];
}
