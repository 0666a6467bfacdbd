#pragma once

// The shared vector maths: 3-vectors, rigid transforms, 3 x 3 matrices (rotations
// and inertia tensors), unit quaternions and planes. World frame: x east, y up,
// z south, right-handed; metres and radians.

struct quaternion;

struct vec3 {
	float x = 0, y = 0, z = 0;

	constexpr vec3() = default;
	constexpr vec3(float X, float Y, float Z) : x(X), y(Y), z(Z) {}

	// Component by axis index: 0 = x, 1 = y, anything else = z.
	float operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
	float& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }

	vec3 operator+(const vec3& b) const { return vec3(x + b.x, y + b.y, z + b.z); }
	vec3 operator-(const vec3& b) const { return vec3(x - b.x, y - b.y, z - b.z); }
	vec3 operator-() const { return vec3(-x, -y, -z); }
	vec3 operator*(float f) const { return vec3(x * f, y * f, z * f); }
	vec3& operator+=(const vec3& b) { x += b.x; y += b.y; z += b.z; return *this; }
	vec3& operator-=(const vec3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
	vec3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }

	float dot(const vec3& b) const { return x * b.x + y * b.y + z * b.z; }
	vec3 cross(const vec3& b) const { return vec3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x); }
	float magnitude() const;
	float sqrmag() const { return x * x + y * y + z * z; }
	// Unit length; a vector shorter than 1e-7 has no direction and becomes (1, 0, 0).
	vec3& normalize();
	// True when a component is NaN or beyond 1e7 in magnitude: a simulation gone bad.
	bool checknan() const;
};

inline vec3 operator*(float f, const vec3& v) { return v * f; }

inline constexpr vec3 ZeroVector(0, 0, 0);
inline constexpr vec3 XAxis(1, 0, 0);
inline constexpr vec3 YAxis(0, 1, 0);
inline constexpr vec3 ZAxis(0, 0, 1);

// Three columns of three floats (column-major): rotations and inertia tensors.
struct matrix33 {
	vec3 X = XAxis, Y = YAxis, Z = ZAxis;

	vec3 GetColumn(int i) const { return i == 0 ? X : i == 1 ? Y : Z; }
	void SetColumn(int i, const vec3& v) { (i == 0 ? X : i == 1 ? Y : Z) = v; }
	float Get(int row, int column) const { return GetColumn(column)[row]; }

	void Identity();
	void Orient(const vec3& xAxis, const vec3& yAxis); // Z = xAxis x yAxis

	vec3 operator*(const vec3& v) const { return X * v.x + Y * v.y + Z * v.z; }
	matrix33 operator*(const matrix33& b) const;      // self . b
	matrix33& operator*=(const matrix33& b);          // self = self . b
	matrix33& operator*=(float f);
	matrix33& operator+=(const matrix33& b);
	void MultTranspose(const matrix33& b);            // self = self . b^T
	// Gauss-Jordan with partial pivoting; a singular matrix becomes the identity.
	void Invert();
};

// Rigid transform: rotation R held as the images of the unit axes (columns X, Y, Z)
// and the translation Origin. Maps p to R.p + Origin. An object's matrix is its
// object-to-world transform; a view's matrix is world-to-view.
struct matrix {
	vec3 X = XAxis, Y = YAxis, Z = ZAxis, Origin = ZeroVector;

	// Columns 0..2 are the axes, 3 the origin.
	vec3 GetColumn(int i) const { return i == 0 ? X : i == 1 ? Y : i == 2 ? Z : Origin; }
	void SetColumn(int i, const vec3& v) { (i == 0 ? X : i == 1 ? Y : i == 2 ? Z : Origin) = v; }
	const vec3& GetOrigin() const { return Origin; }
	void SetOrigin(const vec3& o) { Origin = o; }
	matrix33 GetRotation() const;
	void SetRotation(const matrix33& r);
	// Column-major 4 x 4 with bottom row (0, 0, 0, 1), as glLoadMatrixf/glMultMatrixf take it.
	void ToGLMatrix(float out[16]) const;

	void Identity();
	void Orient(const vec3& xAxis, const vec3& yAxis, const vec3& origin); // Z = xAxis x yAxis
	// World-to-view of a viewer at position looking along dir: view z forward, y up,
	// x to the viewer's left.
	void View(const vec3& dir, const vec3& up, const vec3& position);
	void SetOrientation(const quaternion& q); // rotation only; origin kept
	quaternion GetOrientation() const;

	// Every Apply allows out to alias the input.
	void Apply(vec3* out, const vec3& p) const;                // R.p + o
	vec3 operator*(const vec3& p) const;
	void ApplyRotation(vec3* out, const vec3& v) const;        // R.v
	void ApplyInverse(vec3* out, const vec3& p) const;         // R^T.(p - o)
	void ApplyInverseRotation(vec3* out, const vec3& v) const; // R^T.v

	matrix operator*(const matrix& b) const;                   // self . b
	matrix& operator*=(float f);                               // all 12 floats
	matrix& operator+=(const matrix& b);

	void Invert();           // rigid inverse; assumes R orthonormal
	void InvertRotation();   // transposes R only
	void Translate(const vec3& v); // Origin += R.v: a move along the own axes
	void NormalizeRotation();
};

// out = a . b; out may alias a or b.
void Compose(matrix* out, const matrix& a, const matrix& b);

// w first, then the vector part. A unit quaternion is a rotation.
struct quaternion {
	float w = 1, x = 0, y = 0, z = 0;

	constexpr quaternion() = default;
	constexpr quaternion(float W, float X, float Y, float Z) : w(W), x(X), y(Y), z(Z) {}
	quaternion(const vec3& axis, float angle); // axis expected unit length

	// Unit norm; a norm of at most 1e-7 gives the identity.
	quaternion& normalize();
	quaternion operator*(const quaternion& b) const; // Hamilton product self . b
	quaternion& operator*=(const quaternion& b);
	void ApplyRotation(vec3* out, const vec3& v) const; // q (0, v) q-bar; out may alias v
	// Spherical interpolation along the shorter arc, t = 0 gives self.
	quaternion lerp(const quaternion& b, float t) const;
};

// Unit Normal and distance D: p is inside when Normal . p > D.
struct Plane {
	vec3 Normal;
	float D = 0;
};

namespace Geometry {

// v rotated by angle about the unit axis.
vec3 Rotate(float angle, const vec3& axis, const vec3& v);
// R . I . R^T: an inertia tensor carried into the frame R.
matrix33 RotateTensor(const matrix33& R, const matrix33& I);

} // namespace Geometry
