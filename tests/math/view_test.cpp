/*
 * Checks View::Project against pixels worked out by hand, then checks that View::Unproject is its
 * inverse from several viewer poses. Both tests use the 640 x 480, 90-degree view built by
 * MakeView.
 */
#include "math/view.h"

#include "math/vec3_expect.h"
#include "math/view_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(View, ProjectPutsTheViewersLeftAtSmallPixelXAndUpAtSmallPixelY)
{
	const ViewState view = MakeView(ZeroVector, vec3(0, 0, -1));
	vec3 pixel;
	View::Project(&pixel, view, vec3(0, 0, -10));
	EXPECT_TRUE(Near(pixel, vec3(320, 240, 0.1f)));

	// One metre left (world -x) and half a metre up, two metres ahead.
	View::Project(&pixel, view, vec3(-1, 0.5f, -2));
	// The projection factor is 320, so the offsets are 320 x 1 / 2 = 160 and 320 x 0.5 / 2 = 80
	// pixels. The third component is one over the depth.
	EXPECT_TRUE(Near(pixel, vec3(320 - 160, 240 - 80, 0.5f)));
}

TEST(View, UnprojectThenProjectReturnsThePixel)
{
	const ViewState views[] = {
	    MakeView(vec3(100, 50, -30), vec3(0.6f, -0.8f, 0), vec3(0.8f, 0.6f, 0)),
	    MakeView(vec3(-2000, 300, 4000), vec3(0, 0, 1)),
	    MakeView(ZeroVector, vec3(-1, 0, 0)),
	};
	const float pixels[][2] = {{0, 0}, {320, 240}, {639, 479}, {12.5f, 400}, {600, 3}};
	for (const ViewState& view : views) {
		for (const auto& p : pixels) {
			vec3 direction;
			View::Unproject(&direction, view, p[0], p[1]);
			for (const float depth : {1.0f, 7.0f, 90.0f}) {
				vec3 pixel;
				// This works only if the direction advances one unit of depth rather than having
				// unit length. Near x = -2000 float rounding can shift the point by about 0.00006,
				// or 0.02 pixel at depth 1, hence the looser tolerance.
				View::Project(&pixel, view, view.Viewpoint + direction * depth);
				EXPECT_TRUE(Near(pixel, vec3(p[0], p[1], 1 / depth), 0.05f))
				    << "pixel (" << p[0] << ", " << p[1] << ") depth " << depth;
			}
		}
	}
}

} // namespace
