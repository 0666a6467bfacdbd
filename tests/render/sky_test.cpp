// Sky without GL: sun direction, dome rings, gradient colours, cloud layers.
#include "render/sky.h"

#include "image/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr float PI = 3.14159265f;

// The tolerance applies to each component separately, not to the distance between the vectors.
void ExpectVec(const vec3& actual, const vec3& expected, float tolerance)
{
	EXPECT_NEAR(actual.x, expected.x, tolerance);
	EXPECT_NEAR(actual.y, expected.y, tolerance);
	EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Both angles are in degrees: theta is the sun's bearing, phi its height above the horizon.
struct SunCase {
	float theta, phi;
	vec3 expected;
};

TEST(SkySun, DirectionAtKnownAngles)
{
	const float h = std::sqrt(0.5f);
	// The rows follow (-cos theta cos phi, -sin phi, sin theta cos phi), the way the light travels
	// and not the way to the sun. For theta 90 and phi 45 that is (0, -h, h), with h the sine and
	// cosine of 45 degrees.
	const SunCase cases[] = {
		// Overhead: straight down whatever the bearing.
		{0, 90, {0, -1, 0}},
		{243, 90, {0, -1, 0}},
		{-77, 90, {0, -1, 0}},
		// On the horizon: horizontal, away from the bearing.
		{0, 0, {-1, 0, 0}},
		{90, 0, {0, 0, 1}},
		{180, 0, {1, 0, 0}},
		{270, 0, {0, 0, -1}},
		// 45 degrees up in the east: down and westward.
		{0, 45, {-h, -h, 0}},
		{90, 45, {0, -h, h}},
	};
	for (const SunCase& c : cases) {
		SCOPED_TRACE(testing::Message() << "theta " << c.theta << " phi " << c.phi);
		const vec3 d = Weather::SunDirectionFromAngles(c.theta, c.phi);
		ExpectVec(d, c.expected, 1e-5f);
	}
}

TEST(SkySun, UnitAndDownwardForEveryElevationAboveTheHorizon)
{
	for (float theta = 0; theta < 360; theta += 37)
		for (float phi = 5; phi <= 90; phi += 17) {
			const vec3 d = Weather::SunDirectionFromAngles(theta, phi);
			EXPECT_NEAR(d.magnitude(), 1, 1e-5f);
			// The vertical part depends on the elevation alone, so it must be the same for every
			// bearing.
			EXPECT_NEAR(d.y, -std::sin(phi * PI / 180), 1e-5f) << theta << " " << phi;
		}
}

TEST(SkyDome, RingsLieOnTheFlattenedDomeWithHalfStepTurns)
{
	const Weather::DomePoints points = Weather::BuildDomePoints();
	// Flattening scales only the heights; the horizontal radius of a ring stays that of a full
	// sphere.
	const float height = Weather::DOME_RADIUS * Weather::DOME_FLATNESS;
	for (int i = 0; i < Weather::DOME_RINGS; i++) {
		// Rings are 5 degrees of elevation apart, starting at the horizon.
		const float e = i * 5 * PI / 180;
		for (int j = 0; j < Weather::DOME_RING_POINTS; j++) {
			SCOPED_TRACE(testing::Message() << "ring " << i << " point " << j);
			const vec3& p = points[i][j];
			EXPECT_NEAR(p.y, height * std::sin(e), 0.05f);
			EXPECT_NEAR(std::hypot(p.x, p.z), Weather::DOME_RADIUS * std::cos(e), 0.1f);
			// Bearing measured anticlockwise seen from above: x east, -z north.
			float bearing = std::atan2(-p.z, p.x) * 180 / PI;
			// Points are 30 degrees apart and each ring is turned 15 further than the one below:
			// ring 3, point 2 lies at (2 + 1.5) * 30 = 105 degrees.
			const float expected = std::fmod((j + 0.5f * i) * 30, 360.0f);
			// atan2 gives -180 to 180, so negative bearings go up by a full turn. The small margin
			// keeps rounding noise around 0 from turning into almost 360.
			if (bearing < -0.01f) bearing += 360;
			EXPECT_NEAR(std::fmod(bearing, 360.0f), expected, 0.01f);
		}
	}
	// The horizon ring is flat on the centre; the top ring at 70 degrees.
	EXPECT_FLOAT_EQ(points[0][0].x, Weather::DOME_RADIUS);
	// Ring 14 is at 14 * 5 = 70 degrees. The literal 6000 pins radius times flatness, which the
	// loop above takes from the constants.
	EXPECT_NEAR(points[14][0].y, 6000 * std::sin(70 * PI / 180), 0.05f);
}

TEST(SkyDome, ShrinksTowardsTheEyeToStayInsideTheFarDistance)
{
	const Weather::DomePoints points = Weather::BuildDomePoints();
	struct Case {
		vec3 viewpoint;
		float farDistance;
		bool shrunk;
	};
	for (const Case c : {Case{{100, 2000, -300}, 25000, false}, Case{{0, 3000, 0}, 2000, true},
			 Case{{-5000, 800, 9000}, 600, true}, Case{{0, 0, 0}, 20000, true}}) {
		SCOPED_TRACE(testing::Message() << "far " << c.farDistance);
		const float scale = Weather::DomeScaleForFarDistance(c.viewpoint, c.farDistance);
		// A scale of 1 means the dome already fits, as in the first case.
		EXPECT_EQ(scale < 1, c.shrunk);
		// The dome's centre follows the eye sideways but only half way up: an eye at height 2000
		// puts it at 1000.
		const vec3 centre(c.viewpoint.x, 0.5f * c.viewpoint.y, c.viewpoint.z);
		for (const auto& ring : points)
			for (const vec3& point : ring) {
				const vec3 placed = Weather::PlaceDomePoint(point, c.viewpoint, scale);
				const vec3 unscaled = centre + point;
				// Inside the far distance, in the same direction from the eye.
				const vec3 a = placed - c.viewpoint, b = unscaled - c.viewpoint;
				ASSERT_LT(a.magnitude(), c.farDistance);
				// Scaling is about the eye, not about the dome's centre, so every distance from
				// the eye shrinks by the same factor and the sky looks the same.
				ASSERT_NEAR(a.magnitude() / b.magnitude(), scale, 1e-4f);
				// The cross product over both lengths is the sine of the angle between the
				// directions, 0 when they agree.
				ASSERT_NEAR(a.cross(b).magnitude() / (a.magnitude() * b.magnitude()), 0, 1e-4f);
			}
	}
	// A useless far distance leaves the dome alone.
	EXPECT_EQ(Weather::DomeScaleForFarDistance(vec3(), 0), 1);
	EXPECT_EQ(Weather::DomeScaleForFarDistance(vec3(), NAN), 1);
}

void ExpectColour(const Weather::Colour4& c, float r, float g, float b, float a)
{
	EXPECT_FLOAT_EQ(c.rgba[0], r);
	EXPECT_FLOAT_EQ(c.rgba[1], g);
	EXPECT_FLOAT_EQ(c.rgba[2], b);
	EXPECT_FLOAT_EQ(c.rgba[3], a);
}

TEST(SkyColours, BuiltInGradientFillsTheLowRingsOnly)
{
	const Weather::SkyColours c = Weather::BuiltInSkyColours();
	ExpectColour(c[0], 206 / 255.0f, 226 / 255.0f, 227 / 255.0f, 1);
	ExpectColour(c[4], 66 / 255.0f, 101 / 255.0f, 155 / 255.0f, 1);
	// Ring 4, at 20 degrees, is still opaque, while ring 5, at 25 degrees, has alpha 0 like all
	// those above it.
	for (int i = 5; i < Weather::DOME_RINGS; i++) ExpectColour(c[i], 0, 0, 0, 0);
}

// A gradient whose top row has pixel x = (10 x, 20 + x, 255 - x), alpha 7 (ignored),
// and a second row that must be ignored.
std::unique_ptr<bitmap32> Gradient(int width)
{
	auto image = std::make_unique<bitmap32>(width, 2);
	for (int x = 0; x < width; x++) {
		// The checks compare pixels up to x = 14 at most, where the colour is (140, 34, 241), so
		// wider images may run past a byte further right without effect.
		image->data[x] = MakePixel(uint32_t(10 * x), uint32_t(20 + x), uint32_t(255 - x), 7);
		image->data[width + x] = MakePixel(1, 2, 3, 255);
	}
	return image;
}

TEST(SkyColours, GradientImageOnePixelPerRing)
{
	struct Case {
		int width;
		int lastPixel; // the pixel the top rings repeat
	};
	// Pixels aren't stretched over the dome: ring i takes pixel i. Width 8 runs out at ring 7 and
	// repeats it, width 40 leaves everything after pixel 14 unused, and width 1 gives one colour
	// throughout.
	for (const Case c : {Case{8, 7}, Case{15, 14}, Case{40, 14}, Case{1, 0}}) {
		SCOPED_TRACE(testing::Message() << "width " << c.width);
		// Starting from the built-in colours shows that the rings with alpha 0 are overwritten
		// with opaque ones too.
		Weather::SkyColours colours = Weather::BuiltInSkyColours();
		Weather::SkyColoursFromGradient(*Gradient(c.width), &colours);
		for (int i = 0; i < Weather::DOME_RINGS; i++) {
			const int x = std::min(i, c.lastPixel);
			ExpectColour(colours[i], 10 * x / 255.0f, (20 + x) / 255.0f, (255 - x) / 255.0f, 1);
		}
	}
}

TEST(SkyCloud, OffsetWrapsIntoTheUnitRange)
{
	struct Case {
		float in, out;
	};
	// Negative offsets wrap upwards: -2.75 is 0.25 above -3, where cutting off the whole part
	// would leave -0.75. NaN and infinity have no fraction and become 0; otherwise they would stay
	// in an offset that is added to again and again.
	for (const Case c : {Case{0.5f, 0.5f}, Case{1.01f, 0.01f}, Case{-0.01f, 0.99f}, Case{3.25f, 0.25f},
			 Case{-2.75f, 0.25f}, Case{0, 0}, Case{NAN, 0}, Case{INFINITY, 0}}) {
		EXPECT_NEAR(Weather::WrapCloudOffset(c.in), c.out, 1e-5f) << c.in;
	}
}

TEST(SkyCloud, LayerDriftsBySpeedRepeatAndTime)
{
	// 100 m/s over the 50 km layer repeated 3 times: 0.006 texture units a second.
	Weather::CloudLayer layer;
	layer.OffsetU = 0.99f;
	layer.OffsetV = 0.5f;
	// In V the drift is 3 * -50 / 50000 = -0.003 a second, and 10 / 3 seconds of it take 0.5 down
	// to 0.49.
	Weather::AdvanceCloudLayer(&layer, 3, 100, -50, 10.0f / 3);
	EXPECT_FLOAT_EQ(layer.UVRepeat, 3);
	EXPECT_FLOAT_EQ(layer.SpeedU, 0.006f);
	EXPECT_FLOAT_EQ(layer.SpeedV, -0.003f);
	EXPECT_NEAR(layer.OffsetU, 0.01f, 1e-5f); // 0.99 + 0.02 wraps
	EXPECT_NEAR(layer.OffsetV, 0.49f, 1e-5f);

	// Many small steps stay in range.
	for (int i = 0; i < 10000; i++) {
		// Each step moves 4 * 2500 / 50000 * 0.1 = 0.02, so both offsets wrap about every 50
		// steps, one upwards and one downwards.
		Weather::AdvanceCloudLayer(&layer, 4, 2500, -2500, 0.1f);
		ASSERT_GE(layer.OffsetU, 0);
		// The upper bound is strict, and easy to miss in float: a tiny negative offset plus 1
		// rounds to exactly 1.
		ASSERT_LT(layer.OffsetU, 1);
		ASSERT_GE(layer.OffsetV, 0);
		ASSERT_LT(layer.OffsetV, 1);
	}
}

TEST(SkyCloud, VertexGridIsALowCapInWorldCoordinates)
{
	Weather::CloudLayer layer;
	layer.UVRepeat = 3;
	layer.OffsetU = 0.25f;
	layer.OffsetV = 0.5f;
	const float base = 700, crown = Weather::CLOUD_Y_MAX[0];

	// Grid indexes run from 0 to 9, and each axis has a distance d = (index - 4.5) / 4.5 from the
	// centre. The height is base + crown * (1 - d1 * d1 - d2 * d2), so at a corner, where both are
	// -1, it is base - crown.
	const Weather::CloudVertex corner = Weather::MakeCloudVertex(0, 0, base, crown, layer);
	ExpectVec(corner.Position, vec3(-25000, base - crown, -25000), 0.01f);
	EXPECT_FLOAT_EQ(corner.U, 0.25f);
	EXPECT_FLOAT_EQ(corner.V, 0.5f);

	const Weather::CloudVertex far = Weather::MakeCloudVertex(9, 9, base, crown, layer);
	ExpectVec(far.Position, vec3(25000, base - crown, 25000), 0.05f);
	// Texture coordinates start at the offset and grow by the repeat count across the grid, 0.25 +
	// 3 = 3.25. They aren't wrapped, or the texture would run backwards within a cell.
	EXPECT_NEAR(far.U, 3.25f, 1e-5f);
	EXPECT_NEAR(far.V, 3.5f, 1e-5f);

	// Mid-edge vertices sit on the base; the inner ones above it, highest nearest
	// the centre.
	const Weather::CloudVertex edge = Weather::MakeCloudVertex(0, 4, base, crown, layer);
	// Index 4 is half a cell off the centre, d = -0.5 / 4.5 = -1 / 9, which is where the 1 / 81
	// comes from.
	EXPECT_NEAR(edge.Position.y, base + crown * (1 - 1 - 1 / 81.0f), 0.05f);
	const float inner = Weather::MakeCloudVertex(4, 4, base, crown, layer).Position.y;
	const float outer = Weather::MakeCloudVertex(2, 4, base, crown, layer).Position.y;
	// The squares add up to 2 / 81 at (4, 4) and to 26 / 81 at (2, 4).
	EXPECT_GT(inner, outer);
	EXPECT_NEAR(inner, base + crown * (1 - 2 / 81.0f), 0.05f);
}

} // namespace
