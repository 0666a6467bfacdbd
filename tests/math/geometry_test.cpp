/*
 * Checks the vector, matrix and quaternion code against hand-worked values, algebraic identities
 * and, for rotations, the separate Rodrigues formula. Several tests reach one result by two
 * routes, such as a composed transform and its parts applied in turn, and compare the two within a
 * tolerance. Matrices are held by columns and a product applies its right operand first; many
 * expected values rest on those two rules.
 */
#include "math/geometry.h"

#include "math/vec3_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr float PI = 3.14159265f;

vec3 Unit(float x, float y, float z)
{
	vec3 v(x, y, z);
	return v.normalize();
}

// A handful of rigid transforms from a fixed seed, covering all rotation branches.
std::vector<matrix> SomeRigidTransforms()
{
	std::mt19937 random(17);
	std::uniform_real_distribution<float> unit(-1, 1);
	std::vector<matrix> result;
	for (int i = 0; i < 40; i++) {
		matrix m;
		m.SetOrientation(quaternion(Unit(unit(random), unit(random), unit(random) + 0.01f), unit(random) * PI));
		// Origins of up to 100 on each axis leave float rounding near 1e-5, so the inverse tests
		// need a tolerance such as 1e-4.
		m.SetOrigin(vec3(unit(random), unit(random), unit(random)) * 100);
		result.push_back(m);
	}
	return result;
}

TEST(Vec3, CrossProductIsRightHanded)
{
	EXPECT_TRUE(Near(XAxis.cross(YAxis), ZAxis));
	EXPECT_TRUE(Near(YAxis.cross(ZAxis), XAxis));
	EXPECT_TRUE(Near(ZAxis.cross(XAxis), YAxis));
	EXPECT_TRUE(Near(vec3(1, 2, 3).cross(vec3(4, 5, 6)), vec3(-3, 6, -3)));
}

// The last tiny vector has no x part and must still become exactly XAxis: when the input is too
// short its own direction is dropped, so even zero gives a unit vector.
TEST(Vec3, NormalizeGivesUnitLengthOrTheXAxisWhenTooShort)
{
	vec3 v(3, 0, -4);
	v.normalize();
	EXPECT_TRUE(Near(v, vec3(0.6f, 0, -0.8f)));

	for (const vec3& tiny : {ZeroVector, vec3(5e-8f, 0, 0), vec3(0, -3e-8f, 3e-8f)}) {
		vec3 w = tiny;
		w.normalize();
		EXPECT_TRUE(Near(w, XAxis, 0)) << "from " << tiny;
	}
}

TEST(Vec3, CheckNanFlagsNanAndRunawayComponents)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	struct Case {
		vec3 v;
		bool bad;
	} cases[] = {
	    {vec3(1, -2, 3), false},     {vec3(1e7f, -1e7f, 0), false}, {vec3(nan, 0, 0), true},
	    {vec3(0, nan, 0), true},     {vec3(0, 0, nan), true},       {vec3(0, 2e7f, 0), true},
	    {vec3(0, 0, -2e7f), true},   {vec3(inf, 0, 0), true},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.v.checknan(), c.bad) << c.v;
	}
}

// Which branch of the rotation-to-quaternion conversion a rotation takes.
enum class Branch { Trace, M00, M11, M22 };

// Recomputes the choice from the diagonal, so a table row can prove which case it covers. The
// trace goes first; when it is negative the largest diagonal element decides, with ties going to
// m00, then m11.
Branch BranchOf(const matrix& m)
{
	const float m00 = m.X.x, m11 = m.Y.y, m22 = m.Z.z;
	if (m00 + m11 + m22 >= 0) {
		return Branch::Trace;
	}
	if (m00 >= m11) {
		return m22 > m00 ? Branch::M22 : Branch::M00;
	}
	return m22 > m11 ? Branch::M22 : Branch::M11;
}

// A half turn has trace 1 + 2 cos(180 degrees) = -1, so it cannot take the trace branch. Its
// diagonal elements are 2 a * a - 1 for each axis component a: about (1, 1, 1) normalised, all
// three are 2/3 - 1 = -1/3, which is the tie.
TEST(Matrix, QuaternionRoundTripOnEveryBranchIncludingHalfTurns)
{
	struct Case {
		vec3 axis;
		float angle;
		Branch branch;
	} cases[] = {
	    {YAxis, 0, Branch::Trace},
	    {Unit(1, 2, -3), 1.0f, Branch::Trace},
	    {ZAxis, PI / 2, Branch::Trace},
	    {XAxis, PI, Branch::M00},
	    {YAxis, PI, Branch::M11},
	    {ZAxis, PI, Branch::M22},
	    {Unit(1, 1, 1), PI, Branch::M00}, // equal diagonal: the tie goes to m00
	    {Unit(-1, 1, 1), PI, Branch::M00},
	    {Unit(0, 1, 1), PI, Branch::M11}, // m11 = m22: the tie goes to m11
	    {Unit(0.2f, 1, -0.3f), 2.9f, Branch::M11},
	    {Unit(0.3f, -0.2f, 1), 2.9f, Branch::M22},
	    {Unit(1, 0.1f, 0.4f), -2.9f, Branch::M00},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "axis " << c.axis << " angle " << c.angle);
		const quaternion q(c.axis, c.angle);
		matrix m;
		m.SetOrigin(vec3(5, 6, 7));
		m.SetOrientation(q);
		// The expected matrix receives the same origin, so this also shows that SetOrientation
		// leaves the origin alone.
		EXPECT_TRUE(Near(m, [&] { matrix r = RodriguesMatrix(c.axis, c.angle); r.SetOrigin(vec3(5, 6, 7)); return r; }()));
		ASSERT_EQ(BranchOf(m), c.branch);

		const quaternion back = m.GetOrientation();
		// q and -q are the same rotation, and at a half turn w is close to zero and may come back
		// with either sign, so the components are not compared one by one.
		EXPECT_TRUE(SameRotation(back, q));
		matrix again;
		again.SetOrigin(vec3(5, 6, 7));
		again.SetOrientation(back);
		EXPECT_TRUE(Near(again, m));
	}
}

TEST(Matrix, InverseTimesMatrixIsIdentity)
{
	const matrix identity;
	for (const matrix& m : SomeRigidTransforms()) {
		matrix inverse = m;
		inverse.Invert();
		EXPECT_TRUE(Near(inverse * m, identity, 1e-4f));
		EXPECT_TRUE(Near(m * inverse, identity, 1e-4f));

		const vec3 p(3, -4, 12);
		vec3 back;
		m.ApplyInverse(&back, m * p);
		EXPECT_TRUE(Near(back, p, 1e-4f));
		vec3 rotated, unrotated;
		m.ApplyRotation(&rotated, p);
		m.ApplyInverseRotation(&unrotated, rotated);
		EXPECT_TRUE(Near(unrotated, p, 1e-4f));
		EXPECT_TRUE(Near(inverse * (m * p), back, 1e-4f));
	}
}

TEST(Matrix, ComposeAppliesTheRightOperandFirstAndAllowsAliasing)
{
	const std::vector<matrix> transforms = SomeRigidTransforms();
	const matrix& a = transforms[0];
	const matrix& b = transforms[1];
	const vec3 p(1, 2, 3);
	EXPECT_TRUE(Near((a * b) * p, a * (b * p), 1e-3f));

	// The output is first the left operand, then the right one. Writing a column before the inputs
	// it overlaps are read would spoil the rest of the product.
	matrix aliased = a;
	Compose(&aliased, aliased, b);
	EXPECT_TRUE(Near(aliased, a * b));
	aliased = b;
	Compose(&aliased, a, aliased);
	EXPECT_TRUE(Near(aliased, a * b));

	vec3 inPlace = p;
	a.Apply(&inPlace, inPlace);
	EXPECT_TRUE(Near(inPlace, a * p));
}

TEST(Matrix, InvertRotationKeepsTheOriginAndTranslateMovesAlongOwnAxes)
{
	matrix m;
	m.SetOrientation(quaternion(YAxis, PI / 2)); // X -> -z, Z -> +x
	m.SetOrigin(vec3(10, 0, 0));

	matrix transposed = m;
	transposed.InvertRotation();
	EXPECT_TRUE(Near(transposed.GetOrigin(), vec3(10, 0, 0)));
	// Transposing turns the first row into the first column: X.x, Y.x and Z.x were 0, 0 and 1. The
	// origin stays at 10, so the result is not the inverse of m.
	EXPECT_TRUE(Near(transposed.X, vec3(0, 0, 1)));

	m.Translate(vec3(0, 0, 2));
	EXPECT_TRUE(Near(m.GetOrigin(), vec3(12, 0, 0)));
}

TEST(Matrix, ViewLooksAlongDirWithXToTheViewersLeft)
{
	matrix view;
	// This view is a half turn about y, which equals its own transpose, so it fits rows and
	// columns alike; the moved view tells them apart. There the point lies (10, 1, -2) from the
	// viewer, and left is up x direction = -z, giving 2, 1, 10.
	view.View(vec3(0, 0, -1), YAxis, vec3(0, 0, 0));
	EXPECT_TRUE(Near(view.X, vec3(-1, 0, 0)));
	EXPECT_TRUE(Near(view.Y, YAxis));
	EXPECT_TRUE(Near(view.Z, vec3(0, 0, -1)));

	matrix moved;
	moved.View(XAxis, YAxis, vec3(100, 5, 20));
	// Ten metres ahead, one up and two to the viewer's left (north, -z).
	EXPECT_TRUE(Near(moved * vec3(110, 6, 18), vec3(2, 1, 10)));
	EXPECT_TRUE(Near(moved * vec3(100, 5, 20), ZeroVector));
}

// X keeps its direction and loses its stretch, while Y and Z are brought back square to it. The
// final cross product also proves Z perpendicular to X, which has no check of its own.
TEST(Matrix, NormalizeRotationRestoresAnOrthonormalRightHandedFrame)
{
	matrix m;
	m.SetOrientation(quaternion(Unit(1, 2, 3), 0.7f));
	const vec3 direction = m.X;
	m.X = m.X * 1.1f; // stretched, same direction
	m.Y = m.Y * 0.9f + vec3(0.05f, 0.02f, -0.01f);
	m.Z = m.Z + vec3(-0.03f, 0.04f, 0.02f);
	m.NormalizeRotation();

	EXPECT_TRUE(Near(m.X, direction));
	EXPECT_NEAR(m.Y.magnitude(), 1, 1e-5f);
	EXPECT_NEAR(m.Z.magnitude(), 1, 1e-5f);
	EXPECT_NEAR(m.X.dot(m.Y), 0, 1e-5f);
	EXPECT_NEAR(m.Y.dot(m.Z), 0, 1e-5f);
	EXPECT_TRUE(Near(m.X.cross(m.Y), m.Z));
}

// Orient takes X, Y and the origin and derives Z = X x Y = (-3, 6, -3). It does not normalise, so
// the whole numbers come through and can be compared exactly.
TEST(Matrix, GLLayoutIsColumnMajorWithAffineBottomRow)
{
	matrix m;
	m.Orient(vec3(1, 2, 3), vec3(4, 5, 6), vec3(7, 8, 9));
	float gl[16];
	m.ToGLMatrix(gl);
	const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, -3, 6, -3, 0, 7, 8, 9, 1};
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(gl[i], expected[i]) << "element " << i;
	}
}

TEST(Matrix, ScaleAndSumActOnAllTwelveFloats)
{
	matrix m;
	m.Orient(vec3(1, 2, 3), vec3(4, 5, 6), vec3(7, 8, 9));
	matrix sum = m;
	sum *= 2;
	sum += m;
	for (int i = 0; i < 4; i++) {
		EXPECT_TRUE(Near(sum.GetColumn(i), m.GetColumn(i) * 3));
	}
}

matrix33 Columns(const vec3& x, const vec3& y, const vec3& z)
{
	matrix33 m;
	m.X = x;
	m.Y = y;
	m.Z = z;
	return m;
}

TEST(Matrix33, InvertNeedsPivotingAndGivesTheInverse)
{
	// In the third case the first column holds nothing but its bottom element, so the last row
	// must come up. In the fourth, a pivot of 0.001 would need a row factor of 2 / 0.001 = 2000,
	// which magnifies rounding as well.
	const matrix33 cases[] = {
	    Columns(vec3(2, 0, 0), vec3(0, 4, 0), vec3(0, 0, 0.5f)),
	    Columns(vec3(0, 1, 0), vec3(1, 0, 0), vec3(0, 0, 1)),      // zero first pivot: rows must swap
	    Columns(vec3(0, 0, 3), vec3(0, 2, 1), vec3(1, 5, -2)),
	    Columns(vec3(1e-3f, 2, 1), vec3(3, 0.5f, -1), vec3(1, 1, 4)), // tiny leading element
	};
	for (const matrix33& m : cases) {
		matrix33 inverse = m;
		inverse.Invert();
		EXPECT_TRUE(Near(inverse * m, matrix33(), 1e-4f)) << m.X << m.Y << m.Z;
		EXPECT_TRUE(Near(m * inverse, matrix33(), 1e-4f)) << m.X << m.Y << m.Z;
	}
}

// The result must be exactly the identity, not a half-reduced matrix. An identity input gives the
// same result, so a caller cannot recognise a singular matrix from it.
TEST(Matrix33, InvertOfASingularMatrixGivesTheIdentity)
{
	const matrix33 cases[] = {
	    Columns(ZeroVector, ZeroVector, ZeroVector),
	    Columns(vec3(1, 2, 0), vec3(2, 4, 0), vec3(0, 0, 1)), // first two columns dependent
	    Columns(vec3(1, 0, 0), vec3(0, 1, 0), ZeroVector),
	};
	for (const matrix33& m : cases) {
		matrix33 inverse = m;
		inverse.Invert();
		EXPECT_TRUE(Near(inverse, matrix33(), 0)) << m.X << m.Y << m.Z;
	}
}

TEST(Matrix33, ProductsAndTensorRotation)
{
	const matrix33 a = Columns(vec3(1, 2, 3), vec3(0, 1, 4), vec3(5, 6, 0));
	const matrix33 b = Columns(vec3(-1, 0, 2), vec3(3, 1, 1), vec3(0, 2, -2));
	for (int row = 0; row < 3; row++) {
		for (int column = 0; column < 3; column++) {
			float product = 0, productTransposed = 0;
			for (int k = 0; k < 3; k++) {
				// At row 0, column 0 the product is 1 * -1 + 0 * 0 + 5 * 2 = 9; with b transposed
				// it is 1 * -1 + 0 * 3 + 5 * 0 = -1.
				product += a.Get(row, k) * b.Get(k, column);
				productTransposed += a.Get(row, k) * b.Get(column, k);
			}
			matrix33 ab = a;
			ab *= b;
			matrix33 abT = a;
			abT.MultTranspose(b);
			EXPECT_FLOAT_EQ(ab.Get(row, column), product);
			EXPECT_FLOAT_EQ(abT.Get(row, column), productTransposed);
		}
	}

	// A quarter turn about y swaps the x and z moments of a diagonal tensor.
	const matrix33 turn = RodriguesMatrix(YAxis, PI / 2).GetRotation();
	const matrix33 tensor = Columns(vec3(1, 0, 0), vec3(0, 2, 0), vec3(0, 0, 3));
	EXPECT_TRUE(Near(Geometry::RotateTensor(turn, tensor), Columns(vec3(3, 0, 0), vec3(0, 2, 0), vec3(0, 0, 1))));
}

TEST(Quaternion, NormalizeGivesUnitNormOrTheIdentity)
{
	quaternion q(2, 0, 0, 0);
	q.normalize();
	EXPECT_TRUE(SameRotation(q, quaternion()));
	EXPECT_FLOAT_EQ(q.w, 1);

	quaternion zero(0, 0, 0, 0);
	zero.normalize();
	EXPECT_EQ(zero.w, 1);
	EXPECT_EQ(zero.x, 0);
	EXPECT_EQ(zero.y, 0);
	EXPECT_EQ(zero.z, 0);
}

TEST(Quaternion, RotationAgreesWithRodriguesAndProductsCompose)
{
	struct Case {
		vec3 axis;
		float angle;
	} cases[] = {{XAxis, 0.5f}, {YAxis, -2}, {ZAxis, PI}, {Unit(1, -1, 2), 1.3f}, {Unit(-3, 1, 1), 3.0f}};
	const vec3 v(0.3f, -2, 5);
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "axis " << c.axis << " angle " << c.angle);
		EXPECT_TRUE(Near(Geometry::Rotate(c.angle, c.axis, v), RodriguesRotate(c.axis, c.angle, v), 1e-4f));

		const quaternion first(Unit(1, 2, 3), 0.8f);
		const quaternion second(c.axis, c.angle);
		vec3 composed, stepwise;
		(second * first).ApplyRotation(&composed, v);
		first.ApplyRotation(&stepwise, v);
		// Input and output are the same vector here, so ApplyRotation must read it before writing.
		second.ApplyRotation(&stepwise, stepwise);
		EXPECT_TRUE(Near(composed, stepwise, 1e-4f));

		matrix product, a, b;
		product.SetOrientation(second * first);
		a.SetOrientation(second);
		b.SetOrientation(first);
		EXPECT_TRUE(Near(product, a * b, 1e-5f));
	}
}

// A quarter of the way from 0.2 to 1.8 is 0.2 + 0.25 * 1.6 = 0.6, where normalised linear weights
// would give about 0.58. The end 2 PI - 0.4 is the same rotation as -0.4, so halfway lies (0.2 -
// 0.4) / 2 = -0.1.
TEST(Quaternion, LerpFollowsTheShorterArc)
{
	const vec3 axis = Unit(1, 2, 2);
	const quaternion from(axis, 0.2f);
	struct Case {
		float to;       // end angle about the axis
		float t;
		float expected; // angle of the result about the axis
	} cases[] = {
	    {0.2f, 0.5f, 0.2f},
	    {1.8f, 0, 0.2f},
	    {1.8f, 1, 1.8f},
	    {1.8f, 0.25f, 0.6f},            // wide arc: spherical weights
	    {0.3f, 0.5f, 0.25f},            // close rotations: linear weights
	    {2 * PI - 0.4f, 0.5f, -0.1f},   // the long way round is the short way back
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "to " << c.to << " t " << c.t);
		EXPECT_TRUE(SameRotation(from.lerp(quaternion(axis, c.to), c.t), quaternion(axis, c.expected), 1e-4f));
	}

	// The same rotation with opposite signs: a plain average would be the zero quaternion. One end
	// must be negated first, and the result keeps the sign of from.
	const quaternion negated(-from.w, -from.x, -from.y, -from.z);
	const quaternion half = from.lerp(negated, 0.5f);
	EXPECT_NEAR(half.w, from.w, 1e-6f);
	EXPECT_NEAR(half.x, from.x, 1e-6f);
	EXPECT_NEAR(half.y, from.y, 1e-6f);
	EXPECT_NEAR(half.z, from.z, 1e-6f);
}

} // namespace
