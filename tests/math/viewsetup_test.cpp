/*
 * Checks how ViewSetup splits the depth range into passes, builds a view with its clip planes,
 * replaces unusable viewer poses and fills a projection matrix. The frustum test classifies world
 * points against the planes, while the projection test multiplies points through the matrix by
 * hand. Expected values are written out or derived in the tests from the field of view and depth
 * limits.
 */
#include "math/viewsetup.h"

#include "math/vec3_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ViewSetup, PassPlanSplitsTheDepthRange)
{
	struct Case {
		const char* name;
		float fade;
		bool singlePass;
		bool farPass;
		// The split does not move with the fade distance: 94.86833 is the square root of 0.3 x
		// 30000, and 85.3815 is 0.9 times that. The far pass therefore starts before the near pass
		// ends, and the two overlap by about 9.5.
		float farMin, farMax, nearMin, nearMax;
	} cases[] = {
		{"below the cutoff: one pass, no sky", 400, false, false, 0, 0, 0.3f, 400},
		{"at the cutoff: two passes", 500, false, true, 85.3815f, 500, 0.3f, 94.86833f},
		{"far fade clamped to Z_MAX", 50000, false, true, 85.3815f, 30000, 0.3f, 94.86833f},
		{"single pass asked for", 2000, true, false, 0, 0, 0.3f, 2000},
	};
	for (const Case& c : cases) {
		ViewSetup::PassPlan plan = ViewSetup::PlanPasses(c.fade, c.singlePass);
		EXPECT_EQ(plan.FarPass, c.farPass) << c.name;
		// Without a far pass the zeros in the table are only fillers, so the far range is not
		// compared.
		if (c.farPass) {
			EXPECT_FLOAT_EQ(plan.FarMinZ, c.farMin) << c.name;
			EXPECT_FLOAT_EQ(plan.FarMaxZ, c.farMax) << c.name;
		}
		EXPECT_FLOAT_EQ(plan.NearMinZ, c.nearMin) << c.name;
		EXPECT_FLOAT_EQ(plan.NearMaxZ, c.nearMax) << c.name;
	}
}

TEST(ViewSetup, FrustumPlanesContainWhatTheProjectionShows)
{
	ViewState view;
	// Looking north (-z) from 100 m up, 90 degree field of view, 800 x 600 window.
	ViewSetup::BuildView(&view, vec3(0, 0, -1), YAxis, vec3(0, 100, 0), 90, 800, 600, 800, 600);
	EXPECT_FLOAT_EQ(view.MinZ, 1);
	EXPECT_FLOAT_EQ(view.MaxZ, ViewSetup::Z_MAX);
	EXPECT_FLOAT_EQ(view.OneOverDepthRange, 1.0f / (30000 - 1));
	// At 90 degrees the tangent of the half angle is 1, which leaves (800 - 0.6) / 2 = 399.7.
	EXPECT_NEAR(view.XProjectionFactor, (800 - 0.6f) * 0.5f, 1e-3);
	EXPECT_FLOAT_EQ(view.XOrigin, 400.5f);
	EXPECT_FLOAT_EQ(view.YOrigin, 300.5f);

	// Planes are in view space, so the point goes through CameraMatrix first. It is inside when
	// its dot product with each normal is at least D; a point exactly on a plane counts as inside.
	auto inside = [&](const vec3& world) {
		vec3 p;
		view.CameraMatrix.Apply(&p, world);
		for (const Plane& plane : view.ClipPlane) {
			if (plane.Normal.x * p.x + plane.Normal.y * p.y + plane.Normal.z * p.z < plane.D) return false;
		}
		return true;
	};
	EXPECT_TRUE(inside(vec3(0, 100, -50)));      // straight ahead
	EXPECT_FALSE(inside(vec3(0, 100, 50)));      // behind
	EXPECT_FALSE(inside(vec3(0, 100, -0.5f)));   // nearer than MinZ
	EXPECT_FALSE(inside(vec3(0, 100, -40000)));  // beyond MaxZ
	EXPECT_TRUE(inside(vec3(45, 100, -50)));     // just inside the 45 degree side
	EXPECT_FALSE(inside(vec3(55, 100, -50)));    // outside it
	EXPECT_FALSE(inside(vec3(-55, 100, -50)));
	// Vertical half-angle is atan(0.75 * tan 45) = 36.87 degrees.
	EXPECT_TRUE(inside(vec3(0, 100 + 36, -50)));
	// Fifty metres ahead the half-height is 50 x 0.75 = 37.5, so 36 is inside and 39 outside. The
	// point below tests the opposite plane.
	EXPECT_FALSE(inside(vec3(0, 100 + 39, -50)));
	EXPECT_FALSE(inside(vec3(0, 100 - 39, -50)));
}

TEST(ViewSetup, SetDepthRangeMovesOnlyTheNearAndFarPlanes)
{
	ViewState view;
	ViewSetup::BuildView(&view, XAxis, YAxis, ZeroVector, 97, 1024, 768, 1024, 768);
	// Copied before the call, so the side plane can be compared with its earlier value.
	Plane side = view.ClipPlane[1];
	ViewSetup::SetDepthRange(&view, ViewSetup::FAR_PASS_MIN_Z, 2000);
	EXPECT_FLOAT_EQ(view.ClipPlane[0].D, ViewSetup::FAR_PASS_MIN_Z);
	// The far plane's distance is negative because its normal points back at the viewer: z <= 2000
	// becomes -z >= -2000.
	EXPECT_FLOAT_EQ(view.ClipPlane[5].D, -2000);
	EXPECT_FLOAT_EQ(view.OneOverDepthRange, 1.0f / (2000 - ViewSetup::FAR_PASS_MIN_Z));
	EXPECT_EQ(view.ClipPlane[1].Normal.x, side.Normal.x);
}

// Direction and up are replaced as a pair, even when just one of them is bad, since mixing one
// with the fallback's other could give axes that don't fit together. Location is judged
// separately: a bad one leaves the axes alone, and bad axes leave it alone.
TEST(ViewSetup, BrokenViewerPoseFallsBackToDefaults)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	ViewPose fallback;
	fallback.Dir = vec3(0, 0, -1);
	fallback.Up = vec3(0, 1, 0);
	fallback.Location = vec3(5, 1200, 7);
	const vec3 east = XAxis, up = YAxis, here(1, 2, 3);
	struct Case {
		const char* name;
		vec3 dir, up, location;
		vec3 expectDir, expectUp, expectLocation;
	} cases[] = {
		{"sound pose kept", vec3(0, 0, 1), up, here, vec3(0, 0, 1), up, here},
		{"NaN direction", vec3(nan, 0, 1), up, here, fallback.Dir, fallback.Up, here},
		{"huge up", east, vec3(0, 2e7f, 0), here, fallback.Dir, fallback.Up, here},
		{"zero direction", ZeroVector, up, here, fallback.Dir, fallback.Up, here},
		{"zero up", east, ZeroVector, here, fallback.Dir, fallback.Up, here},
		{"NaN location", east, up, vec3(0, nan, 0), east, up, fallback.Location},
	};
	for (const Case& c : cases) {
		ViewPose pose;
		pose.Dir = c.dir;
		pose.Up = c.up;
		pose.Location = c.location;
		ViewSetup::SanitizePose(&pose, fallback);
		// Near fails on NaN, so a NaN that survived SanitizePose would be caught here.
		EXPECT_TRUE(Near(pose.Dir, c.expectDir)) << c.name;
		EXPECT_TRUE(Near(pose.Up, c.expectUp)) << c.name;
		EXPECT_TRUE(Near(pose.Location, c.expectLocation)) << c.name;
	}
}

TEST(ViewSetupProjection, LooksAlongPlusZWithXMirrored)
{
	const float t = 0.75f, a = 0.5f, n = 0.3f, f = 1000.0f;
	float m[16];
	ViewSetup::ProjectionMatrix(t, a, n, f, m);
	// Multiplies one row of the column-major matrix by (x, y, z, 1); the elements of a row lie
	// four apart.
	auto clip = [&](float x, float y, float z, int row) { return m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row]; };
	const float x = 2, y = 1, z = 10;
	// With these numbers clip x is -2 / 0.75, about -2.67, and clip y is 1 / 0.375, about 2.67.
	// Clip w equals z, so points ahead have positive z.
	EXPECT_FLOAT_EQ(clip(x, y, z, 0), -x / t);
	EXPECT_FLOAT_EQ(clip(x, y, z, 1), y / (a * t));
	EXPECT_FLOAT_EQ(clip(x, y, z, 3), z);
	// The near and far planes land on depth -1 and +1.
	EXPECT_NEAR(clip(0, 0, n, 2) / n, -1.0f, 1e-5);
	// Dividing by f is the perspective divide, since w equals z.
	EXPECT_NEAR(clip(0, 0, f, 2) / f, 1.0f, 1e-5);
}
