/*
 * Lets the math tests compare vectors, matrices and rotations within a tolerance and print the
 * values that differ. The comparisons return a testing::AssertionResult, so a failing EXPECT_TRUE
 * shows both operands through the stream operators here. The Rodrigues functions compute expected
 * rotations from an axis and an angle.
 */
#pragma once

#include "math/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

inline std::ostream& operator<<(std::ostream& out, const vec3& v)
{
	return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline std::ostream& operator<<(std::ostream& out, const quaternion& q)
{
	return out << "(" << q.w << "; " << q.x << ", " << q.y << ", " << q.z << ")";
}

inline testing::AssertionResult Near(const vec3& actual, const vec3& expected, float tolerance = 1e-5f)
{
	// The tolerance is a distance, not a limit per component. A NaN makes the comparison false and
	// so counts as a failure.
	if ((actual - expected).magnitude() <= tolerance) {
		return testing::AssertionSuccess();
	}
	return testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

inline testing::AssertionResult Near(const matrix& actual, const matrix& expected, float tolerance = 1e-5f)
{
	for (int i = 0; i < 4; i++) {
		// Written as a negated <= rather than >, so that a NaN column fails instead of slipping
		// through. The first column that differs ends the check.
		if (!((actual.GetColumn(i) - expected.GetColumn(i)).magnitude() <= tolerance)) {
			return testing::AssertionFailure() << "column " << i << ": " << actual.GetColumn(i) << " is not within "
			                                   << tolerance << " of " << expected.GetColumn(i);
		}
	}
	return testing::AssertionSuccess();
}

inline testing::AssertionResult Near(const matrix33& actual, const matrix33& expected, float tolerance = 1e-5f)
{
	for (int i = 0; i < 3; i++) {
		if (!((actual.GetColumn(i) - expected.GetColumn(i)).magnitude() <= tolerance)) {
			return testing::AssertionFailure() << "column " << i << ": " << actual.GetColumn(i) << " is not within "
			                                   << tolerance << " of " << expected.GetColumn(i);
		}
	}
	return testing::AssertionSuccess();
}

// q and -q are the same rotation.
inline testing::AssertionResult SameRotation(const quaternion& actual, const quaternion& expected, float tolerance = 1e-5f)
{
	// For unit quaternions the dot product is the cosine of half the angle between the rotations,
	// so 1 and -1 both mean equal. The default tolerance of 1e-5 admits about 0.009 radians,
	// roughly half a degree.
	const float dot = actual.w * expected.w + actual.x * expected.x + actual.y * expected.y + actual.z * expected.z;
	if (std::fabs(std::fabs(dot) - 1) <= tolerance) {
		return testing::AssertionSuccess();
	}
	return testing::AssertionFailure() << actual << " is not the rotation " << expected;
}

// Rodrigues' formula: an oracle for rotations independent of the quaternion code.
inline vec3 RodriguesRotate(const vec3& axis, float angle, const vec3& v)
{
	// The axis must have unit length, since it is not normalized here. For example, turning XAxis
	// by 90 degrees about YAxis leaves only the cross product term, which gives -ZAxis.
	const double c = std::cos(double(angle)), s = std::sin(double(angle));
	const vec3 k = axis;
	return v * float(c) + k.cross(v) * float(s) + k * float(k.dot(v) * (1 - c));
}

inline matrix RodriguesMatrix(const vec3& axis, float angle)
{
	// Each axis of the matrix is the image of the matching basis vector. Origin is not assigned,
	// so it stays as matrix's default constructor leaves it.
	matrix m;
	m.X = RodriguesRotate(axis, angle, XAxis);
	m.Y = RodriguesRotate(axis, angle, YAxis);
	m.Z = RodriguesRotate(axis, angle, ZAxis);
	return m;
}
