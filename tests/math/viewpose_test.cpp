#include "math/viewpose.h"

#include "math/vec3_expect.h"
#include "math/view.h"
#include "math/viewsetup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float RADIANS = 0.017453292f;
const vec3 NORTH(0, 0, -1);
const vec3 EAST(1, 0, 0);

// The pose by rotations, independent of the closed form: tip the north-looking
// viewer up about the east axis by the pitch, then turn it clockwise seen from
// above (about -y) by the heading.
void OracleAxes(float heading, float pitch, vec3* dir, vec3* up)
{
	*dir = RodriguesRotate(vec3(0, -1, 0), heading * RADIANS, RodriguesRotate(EAST, pitch * RADIANS, NORTH));
	*up = RodriguesRotate(vec3(0, -1, 0), heading * RADIANS, RodriguesRotate(EAST, pitch * RADIANS, YAxis));
}

float WrapDegrees(float a)
{
	a = std::fmod(a, 360.0f);
	if (a > 180) a -= 360;
	if (a <= -180) a += 360;
	return a;
}

TEST(ViewPose, EveryHeadingAndPitchKeepsThePictureUpright)
{
	const vec3 eye(-200, 1300, 300);
	for (int heading = 0; heading <= 360; heading += 5) {
		for (int pitch = -89; pitch <= 89; pitch++) {
			const ViewPose pose = ViewPose::FromAngles(eye, float(heading), float(pitch));
			SCOPED_TRACE(testing::Message() << "heading " << heading << " pitch " << pitch);
			vec3 dir, up;
			OracleAxes(float(heading), float(pitch), &dir, &up);
			ASSERT_TRUE(Near(pose.Dir, dir, 2e-5f));
			ASSERT_TRUE(Near(pose.Up, up, 2e-5f));
			ASSERT_TRUE(Near(pose.Location, eye, 0));
			ASSERT_GT(pose.Up.y, 0);
			ASSERT_EQ(pose.Dir.y > 0, pitch > 0);
			ASSERT_EQ(pose.Dir.y < 0, pitch < 0);

			// On the screen: the world's up points up the picture, with no roll, and
			// the viewer's right (the heading turned clockwise) to the right.
			ViewState view;
			ViewSetup::BuildView(&view, pose.Dir, pose.Up, pose.Location, 97, 640, 480, 640, 480);
			const vec3 ahead = eye + pose.Dir * 10;
			const vec3 right(std::cos(heading * RADIANS), 0, std::sin(heading * RADIANS));
			vec3 centre, above, rightward;
			View::Project(&centre, view, ahead);
			View::Project(&above, view, ahead + YAxis * 0.5f);
			View::Project(&rightward, view, ahead + right * 0.5f);
			ASSERT_NEAR(centre.x, view.XOrigin, 1e-2);
			ASSERT_NEAR(centre.y, view.YOrigin, 1e-2);
			ASSERT_LT(above.y, centre.y - 0.1f); // a quarter pixel even at 89 degrees
			ASSERT_NEAR(above.x, centre.x, 1e-2);
			ASSERT_GT(rightward.x, centre.x + 0.1f);
			ASSERT_NEAR(rightward.y, centre.y, 1e-2);

			float h = 0, p = 0;
			ViewPose::AnglesOf(pose.Dir * 3, &h, &p);
			ASSERT_NEAR(p, pitch, 1e-3);
			ASSERT_NEAR(WrapDegrees(h - float(heading)), 0, 2e-3);
		}
	}
}

TEST(ViewPose, StraightUpAndDownAndBeyond)
{
	const struct Case {
		const char* name;
		float heading, pitch;
		vec3 dir, up;
	} cases[] = {
		// Looking down, the top of the picture points along the heading; looking up,
		// away from it.
		{"straight down facing east", 90, -90, vec3(0, -1, 0), EAST},
		{"straight up facing east", 90, 90, vec3(0, 1, 0), -EAST},
		// Past the vertical the view would turn over: held at the vertical.
		{"pitched 120 up", 0, 120, vec3(0, 1, 0), vec3(0, 0, 1)},
		{"pitched 400 down", 0, -400, vec3(0, -1, 0), NORTH},
		// Headings wrap.
		{"heading -90 is west", -90, 0, -EAST, YAxis},
		{"heading 450 is east", 450, 0, EAST, YAxis},
	};
	for (const Case& c : cases) {
		const ViewPose pose = ViewPose::FromAngles(ZeroVector, c.heading, c.pitch);
		EXPECT_TRUE(Near(pose.Dir, c.dir)) << c.name;
		EXPECT_TRUE(Near(pose.Up, c.up)) << c.name;
		EXPECT_GE(pose.Up.y, 0) << c.name;
	}
	float heading = 5, pitch = 0;
	ViewPose::AnglesOf(vec3(0, -2, 0), &heading, &pitch);
	EXPECT_EQ(heading, 0);
	EXPECT_FLOAT_EQ(pitch, -90);
}

// The matrix a viewer object carries: right-handed axes Dir, Up, Dir x Up, and back.
TEST(ViewPose, MatrixOfAViewerObjectRoundTrips)
{
	const ViewPose pose = ViewPose::FromAngles(vec3(10, 20, 30), 200, -33);
	const matrix m = pose.ToMatrix();
	EXPECT_TRUE(Near(m.X, pose.Dir));
	EXPECT_TRUE(Near(m.Y, pose.Up));
	EXPECT_TRUE(Near(m.Z, pose.Dir.cross(pose.Up)));
	EXPECT_NEAR(m.X.cross(m.Y).dot(m.Z), 1, 1e-5);
	EXPECT_TRUE(Near(m.Origin, pose.Location));

	matrix fromQuaternion;
	fromQuaternion.SetOrientation(m.GetOrientation());
	fromQuaternion.SetOrigin(m.Origin);
	const ViewPose back = ViewPose::FromMatrix(fromQuaternion);
	EXPECT_TRUE(Near(back.Dir, pose.Dir));
	EXPECT_TRUE(Near(back.Up, pose.Up));
	EXPECT_TRUE(Near(back.Location, pose.Location));
}

} // namespace
