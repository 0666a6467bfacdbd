/*
 * Implements the vector, matrix and quaternion arithmetic for rotations and rigid transforms.
 * Matrices keep their axes as columns, so applying one sums the columns weighted by the vector's
 * components, and in a product the right-hand factor acts first. The inverse operations of matrix
 * merely transpose the axes and so need them perpendicular and of unit length; matrix33::Invert
 * works for general matrices. Quaternions must be of unit length to stand for pure rotations.
 */
#include "math/geometry.h"

#include <cmath>
#include <utility>

float vec3::magnitude() const
{
	return std::sqrt(sqrmag());
}

vec3& vec3::normalize()
{
	const float length = magnitude();
	// A vector too short to have a direction becomes XAxis, so callers get a unit vector even from
	// zero. A NaN length fails the comparison and ends there too.
	if (length >= 1e-7f) {
		*this *= 1.0f / length;
	} else {
		*this = XAxis;
	}
	return *this;
}

// Also true for infinities and for components beyond 1e7 in size, not for NaN alone.
bool vec3::checknan() const
{
	for (const float c : {x, y, z}) {
		// NaN fails every comparison, so test for the good range.
		if (!(std::fabs(c) <= 1e7f)) {
			return true;
		}
	}
	return false;
}

// --- matrix33 ---------------------------------------------------------------

void matrix33::Identity()
{
	X = XAxis;
	Y = YAxis;
	Z = ZAxis;
}

void matrix33::Orient(const vec3& xAxis, const vec3& yAxis)
{
	X = xAxis;
	Y = yAxis;
	// Completes a right-handed set. Z has unit length only if the two given axes are perpendicular
	// unit vectors.
	Z = xAxis.cross(yAxis);
}

matrix33 matrix33::operator*(const matrix33& b) const
{
	matrix33 result;
	result.X = *this * b.X;
	result.Y = *this * b.Y;
	result.Z = *this * b.Z;
	return result;
}

matrix33& matrix33::operator*=(const matrix33& b)
{
	*this = *this * b;
	return *this;
}

matrix33& matrix33::operator*=(float f)
{
	X *= f;
	Y *= f;
	Z *= f;
	return *this;
}

matrix33& matrix33::operator+=(const matrix33& b)
{
	X += b.X;
	Y += b.Y;
	Z += b.Z;
	return *this;
}

void matrix33::MultTranspose(const matrix33& b)
{
	// Column j of self . b^T is the sum over k of self's column k times b(j, k).
	const matrix33 self = *this;
	// b is read while the columns are being replaced, so it must be a different matrix from this
	// one.
	for (int j = 0; j < 3; j++) {
		SetColumn(j, self.X * b.Get(j, 0) + self.Y * b.Get(j, 1) + self.Z * b.Get(j, 2));
	}
}

void matrix33::Invert()
{
	// Gauss-Jordan elimination: the row steps that turn a into the identity turn the identity into
	// the inverse.
	float a[3][3];
	float inverse[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
	for (int row = 0; row < 3; row++) {
		for (int column = 0; column < 3; column++) {
			a[row][column] = Get(row, column);
		}
	}

	for (int column = 0; column < 3; column++) {
		// The largest entry left in the column becomes the divisor. This limits rounding errors
		// and copes with a zero on the diagonal, as when X is (0, 1, 0) and row 1 must move up.
		int pivot = column;
		for (int row = column + 1; row < 3; row++) {
			if (std::fabs(a[row][column]) > std::fabs(a[pivot][column])) {
				pivot = row;
			}
		}
		// No usable pivot means the matrix is singular, and the result is then the identity. Only
		// an exact zero counts; a nearly singular matrix gives very large entries.
		if (a[pivot][column] == 0) {
			Identity();
			return;
		}
		std::swap(a[pivot], a[column]);
		std::swap(inverse[pivot], inverse[column]);

		const float scale = 1.0f / a[column][column];
		for (int k = 0; k < 3; k++) {
			a[column][k] *= scale;
			inverse[column][k] *= scale;
		}
		// Clears the column above the pivot as well as below it, so no back substitution is
		// needed.
		for (int row = 0; row < 3; row++) {
			if (row == column) {
				continue;
			}
			const float factor = a[row][column];
			for (int k = 0; k < 3; k++) {
				a[row][k] -= factor * a[column][k];
				inverse[row][k] -= factor * inverse[column][k];
			}
		}
	}

	for (int column = 0; column < 3; column++) {
		SetColumn(column, vec3(inverse[0][column], inverse[1][column], inverse[2][column]));
	}
}

// --- matrix -----------------------------------------------------------------

matrix33 matrix::GetRotation() const
{
	matrix33 r;
	r.X = X;
	r.Y = Y;
	r.Z = Z;
	return r;
}

void matrix::SetRotation(const matrix33& r)
{
	X = r.X;
	Y = r.Y;
	Z = r.Z;
}

void matrix::ToGLMatrix(float out[16]) const
{
	// OpenGL's column-major order: the axes fill elements 0 to 11, and Origin lands in 12 to 14
	// with a 1 after it.
	for (int column = 0; column < 4; column++) {
		const vec3 c = GetColumn(column);
		out[column * 4 + 0] = c.x;
		out[column * 4 + 1] = c.y;
		out[column * 4 + 2] = c.z;
		out[column * 4 + 3] = column == 3 ? 1.0f : 0.0f;
	}
}

void matrix::Identity()
{
	X = XAxis;
	Y = YAxis;
	Z = ZAxis;
	Origin = ZeroVector;
}

void matrix::Orient(const vec3& xAxis, const vec3& yAxis, const vec3& origin)
{
	X = xAxis;
	Y = yAxis;
	Z = xAxis.cross(yAxis);
	Origin = origin;
}

void matrix::View(const vec3& dir, const vec3& up, const vec3& position)
{
	// Builds the camera's placement in the world, then inverts it to get world to view. dir and up
	// must be perpendicular unit vectors; dir then becomes +Z. From (0, 0, 10) looking along +Z,
	// the point (0, 0, 15) maps to z = 5.
	Orient(up.cross(dir), up, position);
	Invert();
}

void matrix::SetOrientation(const quaternion& q)
{
	// Expects a unit quaternion and leaves Origin alone. A quarter turn about z has w = z =
	// 0.7071, which makes X (0, 1, 0).
	const float w = q.w, x = q.x, y = q.y, z = q.z;
	X = vec3(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y));
	Y = vec3(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x));
	Z = vec3(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y));
}

quaternion matrix::GetOrientation() const
{
	const float m00 = X.x, m11 = Y.y, m22 = Z.z;
	const float trace = m00 + m11 + m22;
	quaternion q;
	// For a rotation the trace is 4w² - 1, so r is 2w and at least 1 here, which keeps the
	// division harmless. The identity has trace 3, giving r = 2 and w = 1.
	if (trace >= 0) {
		const float r = std::sqrt(trace + 1);
		const float f = 0.5f / r;
		q.w = r * 0.5f;
		q.x = (Y.z - Z.y) * f;
		q.y = (Z.x - X.z) * f;
		q.z = (X.y - Y.x) * f;
		return q;
	}

	// Near a half turn w is small: build from the largest diagonal element instead,
	// which keeps the square root well away from zero.
	int largest;
	if (m00 >= m11) {
		largest = m22 > m00 ? 2 : 0;
	} else {
		largest = m22 > m11 ? 2 : 1;
	}
	// Here r is twice the size of the chosen component. A half turn about x has the diagonal 1,
	// -1, -1, so r = 2, x = 1 and w = 0.
	if (largest == 0) {
		const float r = std::sqrt(m00 - m11 - m22 + 1);
		const float f = 0.5f / r;
		q.x = r * 0.5f;
		q.w = (Y.z - Z.y) * f;
		q.y = (Y.x + X.y) * f;
		q.z = (Z.x + X.z) * f;
	} else if (largest == 1) {
		const float r = std::sqrt(m11 - m22 - m00 + 1);
		const float f = 0.5f / r;
		q.y = r * 0.5f;
		q.w = (Z.x - X.z) * f;
		q.z = (Z.y + Y.z) * f;
		q.x = (X.y + Y.x) * f;
	} else {
		const float r = std::sqrt(m22 - m00 - m11 + 1);
		const float f = 0.5f / r;
		q.z = r * 0.5f;
		q.w = (X.y - Y.x) * f;
		q.x = (X.z + Z.x) * f;
		q.y = (Y.z + Z.y) * f;
	}
	return q;
}

void matrix::Apply(vec3* out, const vec3& p) const
{
	*out = X * p.x + Y * p.y + Z * p.z + Origin;
}

vec3 matrix::operator*(const vec3& p) const
{
	vec3 result;
	Apply(&result, p);
	return result;
}

void matrix::ApplyRotation(vec3* out, const vec3& v) const
{
	*out = X * v.x + Y * v.y + Z * v.z;
}

void matrix::ApplyInverse(vec3* out, const vec3& p) const
{
	// Undoes Apply in reverse order: the offset goes first, then dot products with the axes stand
	// in for the inverse rotation.
	const vec3 d = p - Origin;
	*out = vec3(X.dot(d), Y.dot(d), Z.dot(d));
}

void matrix::ApplyInverseRotation(vec3* out, const vec3& v) const
{
	const vec3 d = v;
	*out = vec3(X.dot(d), Y.dot(d), Z.dot(d));
}

matrix matrix::operator*(const matrix& b) const
{
	matrix result;
	Compose(&result, *this, b);
	return result;
}

void Compose(matrix* out, const matrix& a, const matrix& b)
{
	// Built in a local so that out may be a or b.
	matrix result;
	a.ApplyRotation(&result.X, b.X);
	a.ApplyRotation(&result.Y, b.Y);
	a.ApplyRotation(&result.Z, b.Z);
	a.Apply(&result.Origin, b.Origin);
	*out = result;
}

// Scales Origin too, so that with += whole transforms can be blended by weight. The axes then
// generally stop being unit vectors, and the inverse operations no longer hold until they are
// restored.
matrix& matrix::operator*=(float f)
{
	X *= f;
	Y *= f;
	Z *= f;
	Origin *= f;
	return *this;
}

matrix& matrix::operator+=(const matrix& b)
{
	X += b.X;
	Y += b.Y;
	Z += b.Z;
	Origin += b.Origin;
	return *this;
}

void matrix::InvertRotation()
{
	// All three axes are copied first, because each new one takes a component from each old one.
	const vec3 x = X, y = Y, z = Z;
	X = vec3(x.x, y.x, z.x);
	Y = vec3(x.y, y.y, z.y);
	Z = vec3(x.z, y.z, z.z);
}

void matrix::Invert()
{
	// The rotation must be inverted first: the new origin is the old one turned by the inverse
	// rotation and negated.
	InvertRotation();
	vec3 origin;
	ApplyRotation(&origin, Origin);
	Origin = -origin;
}

void matrix::Translate(const vec3& v)
{
	// v is given along the matrix's own axes, so it is turned before it is added to Origin.
	vec3 step;
	ApplyRotation(&step, v);
	Origin += step;
}

void matrix::NormalizeRotation()
{
	// X keeps its direction, Z only fixes the plane, and the old Y is discarded. The last cross
	// product needs no normalizing, as X and Y are by then perpendicular unit vectors.
	X.normalize();
	Y = Z.cross(X);
	Y.normalize();
	Z = X.cross(Y);
}

// --- quaternion -------------------------------------------------------------

quaternion::quaternion(const vec3& axis, float angle)
{
	// Half the angle, because ApplyRotation multiplies by the quaternion on both sides. The axis
	// must already have unit length.
	const float s = std::sin(angle * 0.5f);
	w = std::cos(angle * 0.5f);
	x = axis.x * s;
	y = axis.y * s;
	z = axis.z * s;
}

quaternion& quaternion::normalize()
{
	const float norm = std::sqrt(w * w + x * x + y * y + z * z);
	if (norm > 1e-7f) {
		const float scale = 1.0f / norm;
		w *= scale;
		x *= scale;
		y *= scale;
		z *= scale;
	} else {
		*this = quaternion();
	}
	return *this;
}

quaternion quaternion::operator*(const quaternion& b) const
{
	const vec3 v1(x, y, z), v2(b.x, b.y, b.z);
	const vec3 v = v2 * w + v1 * b.w + v1.cross(v2);
	return quaternion(w * b.w - v1.dot(v2), v.x, v.y, v.z);
}

quaternion& quaternion::operator*=(const quaternion& b)
{
	*this = *this * b;
	return *this;
}

void quaternion::ApplyRotation(vec3* out, const vec3& v) const
{
	// The conjugate equals the inverse only at unit length; a quaternion of length 2 would also
	// stretch v by 4.
	const quaternion rotated = *this * quaternion(0, v.x, v.y, v.z) * quaternion(w, -x, -y, -z);
	*out = vec3(rotated.x, rotated.y, rotated.z);
}

quaternion quaternion::lerp(const quaternion& b, float t) const
{
	quaternion other = b;
	float c = w * b.w + x * b.x + y * b.y + z * b.z;
	// A quaternion and its negative are the same rotation, so flipping one takes the shorter way
	// round.
	if (c < 0) {
		other = quaternion(-b.w, -b.x, -b.y, -b.z);
		c = -c;
	}

	float weightSelf, weightOther;
	// This branch also catches a c that rounding has pushed above 1, where acos would give NaN.
	if (c >= 0.99f) {
		// Nearly the same rotation: sin(theta) is too small to divide by.
		weightSelf = 1 - t;
		weightOther = t;
	} else {
		const float theta = std::acos(c);
		const float sinTheta = std::sin(theta);
		// Weights for constant turning speed: with theta at 60 degrees and t = 0.5, both are 0.5 /
		// 0.866 = 0.577.
		weightSelf = std::sin((1 - t) * theta) / sinTheta;
		weightOther = std::sin(t * theta) / sinTheta;
	}

	quaternion result(w * weightSelf + other.w * weightOther, x * weightSelf + other.x * weightOther,
	                  y * weightSelf + other.y * weightOther, z * weightSelf + other.z * weightOther);
	// The linear weights cut across the arc and give a slightly short result, so the length is
	// restored.
	return result.normalize();
}

// --- free functions ---------------------------------------------------------

namespace Geometry {

vec3 Rotate(float angle, const vec3& axis, const vec3& v)
{
	vec3 result;
	quaternion(axis, angle).ApplyRotation(&result, v);
	return result;
}

matrix33 RotateTensor(const matrix33& R, const matrix33& I)
{
	// Forms R * I * R^T, which expresses the tensor in the axes R turns into.
	matrix33 result = R * I;
	result.MultTranspose(R);
	return result;
}

} // namespace Geometry
