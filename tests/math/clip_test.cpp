#include "math/clip.h"

#include "math/vec3_expect.h"
#include "math/view_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr int NEAR_BIT = 1, LEFT_BIT = 2, FAR_BIT = 32;

// Sphere cases in view space (the planes of MakeView, untransformed).
struct SphereCase {
	vec3 centre;
	float radius;
	int clip;     // code passed in
	int expected;
};

const SphereCase SPHERE_CASES[] = {
    {vec3(0, 0, 50), 1, 0, Clip::ALL_INSIDE},
    {vec3(0, 0, 50), 1, Clip::ALL_INSIDE, Clip::ALL_INSIDE},
    {vec3(0, 0, -50), 1, Clip::ALL_INSIDE, Clip::ALL_INSIDE}, // nothing left to test
    {vec3(0, 0, -5), 1, 0, Clip::OUTSIDE},            // behind the viewer
    {vec3(0, 0, 150), 10, 0, Clip::OUTSIDE},          // beyond the far plane
    {vec3(80, 0, 20), 5, 0, Clip::OUTSIDE},           // off to one side
    {vec3(0, 0, 1), 0.5f, 0, Clip::ALL_INSIDE & ~NEAR_BIT}, // straddles the near plane
    {vec3(0, 0, 99), 2, 0, Clip::ALL_INSIDE & ~FAR_BIT},
    {vec3(0, 0, 50), 60, 0, 0},                      // encloses the view volume's middle
    {vec3(0, 0, 0.2f), 0.1f, 0, Clip::OUTSIDE},       // before the near plane
    {vec3(0, 0, 0.2f), 0.1f, NEAR_BIT, Clip::ALL_INSIDE}, // near already passed
    {vec3(0, 0, 150), 10, FAR_BIT, Clip::ALL_INSIDE}, // far already passed
};

TEST(Clip, SphereCodesAgreeForRadiusAndSquaredRadius)
{
	const ViewState view = MakeView(ZeroVector, ZAxis);
	for (const SphereCase& c : SPHERE_CASES) {
		SCOPED_TRACE(testing::Message() << "centre " << c.centre << " radius " << c.radius << " clip " << c.clip);
		EXPECT_EQ(Clip::ComputeSphereVisibility(c.centre, c.radius, view.ClipPlane, c.clip), c.expected);
		EXPECT_EQ(Clip::ComputeSphereSquaredVisibility(c.centre, c.radius * c.radius, view.ClipPlane, c.clip),
		          c.expected);
	}
}

TEST(Clip, BoxCodesForBoxesInsideOutsideAndAcrossTheFrustum)
{
	// Viewer east of the origin looking west: world -x is view +z.
	const ViewState view = MakeView(vec3(100, 0, 0), vec3(-1, 0, 0));
	struct Case {
		vec3 min, max;
		int clip;
		int expected;
	} cases[] = {
	    {vec3(40, -1, -1), vec3(60, 1, 1), 0, Clip::ALL_INSIDE},
	    {vec3(110, -1, -1), vec3(120, 1, 1), 0, Clip::OUTSIDE},  // behind
	    {vec3(-50, -1, -1), vec3(-40, 1, 1), 0, Clip::OUTSIDE},  // past the far plane
	    {vec3(40, -1, 80), vec3(60, 1, 90), 0, Clip::OUTSIDE},   // off to the south
	    {vec3(-50, -1, -1), vec3(60, 1, 1), 0, Clip::ALL_INSIDE & ~FAR_BIT},
	    {vec3(40, -1, 0), vec3(60, 1, 90), 0, Clip::ALL_INSIDE & ~LEFT_BIT}, // south is the viewer's left
	    {vec3(-1000, -1000, -1000), vec3(1000, 1000, 1000), 0, 0},    // holds the whole frustum
	    {vec3(99.5f, -0.1f, -0.1f), vec3(99.8f, 0.1f, 0.1f), 0, Clip::OUTSIDE}, // before the near plane
	    {vec3(99.5f, -0.1f, -0.1f), vec3(99.8f, 0.1f, 0.1f), NEAR_BIT, Clip::ALL_INSIDE},
	    {vec3(110, -1, -1), vec3(120, 1, 1), Clip::ALL_INSIDE, Clip::ALL_INSIDE},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(Clip::ComputeBoxVisibility(c.min, c.max, view, c.clip), c.expected)
		    << "box " << c.min << " to " << c.max << " clip " << c.clip;
	}
}

TEST(Clip, BoxCodeUsesTheWorldToViewCameraMatrix)
{
	// Object renderers compose their own transform into ViewMatrix; world boxes
	// must still be seen from the camera.
	ViewState view = MakeView(vec3(100, 0, 0), vec3(-1, 0, 0));
	view.ViewMatrix.Orient(YAxis, ZAxis, vec3(0, 500, 0));
	EXPECT_EQ(Clip::ComputeBoxVisibility(vec3(40, -1, -1), vec3(60, 1, 1), view, 0), Clip::ALL_INSIDE);
}

TEST(Clip, TransformFrustumKeepsEverySignedDistance)
{
	const ViewState view = MakeView(vec3(300, 40, -700), vec3(0.48f, -0.6f, 0.64f), vec3(0.36f, 0.8f, 0.48f));
	Plane world[6];
	for (int i = 0; i < 6; i++) {
		world[i] = view.ClipPlane[i];
	}
	Clip::TransformFrustum(world, view.CameraMatrix);

	std::mt19937 random(5);
	std::uniform_real_distribution<float> offset(-120, 120);
	for (int n = 0; n < 200; n++) {
		const vec3 p = view.Viewpoint + vec3(offset(random), offset(random), offset(random));
		vec3 inView;
		view.CameraMatrix.Apply(&inView, p);
		for (int i = 0; i < 6; i++) {
			const float viewDistance = view.ClipPlane[i].Normal.dot(inView) - view.ClipPlane[i].D;
			const float worldDistance = world[i].Normal.dot(p) - world[i].D;
			EXPECT_NEAR(worldDistance, viewDistance, 1e-3f) << "plane " << i << " point " << p;
		}
		// So a point's code against the world planes is the code in view space.
		EXPECT_EQ(Clip::ComputeSphereVisibility(p, 0, world, 0), Clip::ComputeSphereVisibility(inView, 0, view.ClipPlane, 0));
	}
}

} // namespace
