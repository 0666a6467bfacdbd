#pragma once

// Row-major 3 x 3 matrix of the hit tests: (x, y) maps to
// (m[0] x + m[1] y + m[2], m[3] x + m[4] y + m[5]).
struct GG_Matrix3f {
	float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

	static GG_Matrix3f identity() { return {}; }
	// this * T(x, y) * R(degrees, counter-clockwise) * S(sx, sy): the transform that
	// drawing applies to a node.
	GG_Matrix3f transformed(float x, float y, float degrees, float sx, float sy) const;
	void apply(float x, float y, float* outX, float* outY) const;
};
