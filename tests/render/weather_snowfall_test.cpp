// Snowflakes without GL: counts, the travelling box, sprite quads, the sprite size.
#include "render/snowfall.h"

#include "core/error.h"
#include "core/utility.h"
#include "image/bitmap.h"
#include "image/psdread.h"
#include "image/psdtestfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(WeatherSnowfall, FlakeCountFollowsDensityUpToTheCap)
{
	// Each count is the density times 14 x 14 x 14 = 2744, cut down to a whole number. 0.6 gives
	// 1646.4 and so 1646; 0.0003 gives 0.82 and so no flake, 0.0004 gives 1.10 and so one. 3.7
	// would give 10152 and is held at 10000, as infinity is. Negative and NaN densities mean no
	// snow.
	struct Case {
		float density;
		int flakes;
	};
	for (const Case c : {Case{0.6f, 1646}, Case{1, 2744}, Case{5, 10000}, Case{3.7f, 10000}, Case{0, 0},
			 Case{0.0003f, 0}, Case{0.0004f, 1}, Case{-1, 0}, Case{NAN, 0}, Case{INFINITY, 10000}}) {
		EXPECT_EQ(Weather::FlakeCountForDensity(c.density), c.flakes) << c.density;
	}
}

TEST(WeatherSnowfall, MakeIsRepeatableForASeedAndEmptyBelowOne)
{
	std::mt19937 a(7), b(7), c(8);
	Weather::SnowField first, second, other;
	first.Make(500, a);
	second.Make(500, b);
	other.Make(500, c);
	ASSERT_EQ(first.Count(), 500);
	int differing = 0;
	for (int i = 0; i < 500; i++) {
		const vec3 p = first.FlakePosition(i), q = second.FlakePosition(i), r = other.FlakePosition(i);
		EXPECT_EQ(p.x, q.x);
		EXPECT_EQ(p.y, q.y);
		EXPECT_EQ(p.z, q.z);
		for (int axis = 0; axis < 3; axis++) {
			EXPECT_GE(p[axis], 0);
			EXPECT_LT(p[axis], 14);
		}
		differing += p.x != r.x;
	}
	// Two seeds may put a few flakes at the same x by chance, so not all 500 have to differ.
	EXPECT_GT(differing, 450);

	// Making a field again replaces its flakes, so the 500 from above must be gone. Negative
	// counts act as 0, and a count over the cap is cut to it.
	first.Make(0, a);
	EXPECT_EQ(first.Count(), 0);
	first.Make(-3, a);
	EXPECT_EQ(first.Count(), 0);
	first.Make(20000, a);
	EXPECT_EQ(first.Count(), Weather::MAX_FLAKES);
}

// Distance from a to b going forward round a 14 m box.
float Forward(float a, float b)
{
	// fmod keeps the sign of b - a, so a move across the box's edge comes out negative: from 13 to
	// 1 it gives -12, and adding 14 turns that into the 2 m really travelled.
	float d = std::fmod(b - a, 14.0f);
	return d < 0 ? d + 14 : d;
}

TEST(WeatherSnowfall, ShiftMovesEveryFlakeAndWrapsRoundTheBox)
{
	struct Case {
		vec3 shift;
		vec3 forward; // the expected move, mod 14
	};
	// Moves are compared as forward distances, so a step back of 0.5 is expected as 13.5, and 20
	// as 6. For the far shift, 30000 leaves 12 and -12345.6 leaves 2.4.
	const Case cases[] = {
		{{1, 0, 0}, {1, 0, 0}},
		{{0, -0.016f, 0}, {0, 14 - 0.016f, 0}}, // one frame of falling snow
		{{14, 28, -14}, {0, 0, 0}},             // whole boxes change nothing
		{{-0.5f, 20, 3.5f}, {13.5f, 6, 3.5f}},
		{{30000, 0, -12345.6f}, {Forward(0, 30000), 0, Forward(0, -12345.6f)}},
	};
	std::mt19937 random(3);
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.shift.x << " " << c.shift.y << " " << c.shift.z);
		Weather::SnowField field;
		field.Make(200, random);
		std::vector<vec3> before;
		for (int i = 0; i < field.Count(); i++) before.push_back(field.FlakePosition(i));
		field.Shift(c.shift);
		for (int i = 0; i < field.Count(); i++) {
			const vec3 after = field.FlakePosition(i);
			for (int axis = 0; axis < 3; axis++) {
				ASSERT_GE(after[axis], 0);
				ASSERT_LT(after[axis], 14);
				float moved = Forward(before[size_t(i)][axis], after[axis]);
				// A flake expected to stay put may land a rounding step behind its start, which
				// Forward reads as almost 14. Taking off 14 makes that a tiny negative move. The
				// falling-snow case expects 13.984 and must not be changed, hence the check on the
				// expected move.
				if (moved > 13.99f && c.forward[axis] < 0.01f) moved -= 14;
				// Steps are whole 1/65536 of the box: within two of them. Far
				// shifts lose float precision before they become box units.
				const float tolerance = std::fabs(c.shift[axis]) > 1000 ? 0.01f : 0.0005f;
				// One step is 14 / 65536 = 0.000214 m, so the two allowed steps, 0.00043, fit in
				// the 0.0005 tolerance.
				ASSERT_NEAR(moved, c.forward[axis], tolerance) << "axis " << axis;
			}
		}
	}
}

TEST(WeatherSnowfall, StepIsTheFractionOfTheBoxInTheTopBits)
{
	// One box unit is the whole box and maps to 2^32, so only the fraction counts: 7.25 leaves
	// 0.25, or 0x40000000, and -0.25 is the same as 0.75, or 0xC0000000. NaN and infinity have no
	// fraction and give no movement.
	EXPECT_EQ(Weather::FlakeStepForBoxUnits(0), 0u);
	EXPECT_EQ(Weather::FlakeStepForBoxUnits(0.5f), 0x80000000u);
	EXPECT_EQ(Weather::FlakeStepForBoxUnits(-0.25f), 0xC0000000u);
	EXPECT_EQ(Weather::FlakeStepForBoxUnits(7.25f), 0x40000000u);
	EXPECT_EQ(Weather::FlakeStepForBoxUnits(-1e-9f), 0u); // rounds to a whole box
	EXPECT_EQ(Weather::FlakeStepForBoxUnits(NAN), 0u);
	EXPECT_EQ(Weather::FlakeStepForBoxUnits(INFINITY), 0u);
}

TEST(WeatherSnowfall, QuadsSpanRightAndUpFromEachFlake)
{
	std::mt19937 random(11);
	Weather::SnowField field;
	field.Make(3, random);
	const vec3 right(0.1f, 0, -0.02f), up(0, 0.05f, 0.01f);
	// BuildQuads fills the caller's array with four vertices per flake, so it needs room for 4 x
	// Count(), here 12.
	std::vector<Weather::FlakeVertex> v(12);
	field.BuildQuads(right, up, v.data());
	// The corners go round the quad from the flake's position: along right, then up, then back. T
	// is 1 on the lower edge and 0 on the upper one. The position is a corner of the sprite, not
	// its centre.
	const float expectedST[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
	for (int i = 0; i < 3; i++) {
		const vec3 p = field.FlakePosition(i);
		const vec3 corners[4] = {p, p + right, p + right + up, p + up};
		for (int k = 0; k < 4; k++) {
			const Weather::FlakeVertex& fv = v[size_t(i * 4 + k)];
			EXPECT_FLOAT_EQ(fv.X, corners[k].x);
			EXPECT_FLOAT_EQ(fv.Y, corners[k].y);
			EXPECT_FLOAT_EQ(fv.Z, corners[k].z);
			EXPECT_EQ(fv.S, expectedST[k][0]);
			EXPECT_EQ(fv.T, expectedST[k][1]);
		}
	}
}

class SnowflakeImage : public testing::Test {
protected:
	void SetUp() override { Utility::SetDefaultPath(""); }
	void Write(const std::vector<uint8_t>& bytes)
	{
		Dir.Write("snowflake.psd", std::string(bytes.begin(), bytes.end()));
	}
	// Dir has to be declared before Here: members are built in this order, and Here takes Dir's
	// path. They are destroyed in reverse, so Here goes while Dir still exists.
	TempDir Dir;
	ScopedChdir Here{Dir.Path()};
};

TEST_F(SnowflakeImage, SizeWithoutAResolutionRecordStaysTheDefaultOnEveryRead)
{
	bitmap32 image(4, 4);
	image.Fill(MakePixel(255, 255, 255, 255));
	Write(PSDRead::Encode(image, true));
	for (int read = 0; read < 3; read++) {
		// The -1 values show that each read writes both sizes, and that the default is not
		// converted again from one read to the next.
		float width = -1, height = -1;
		const std::unique_ptr<bitmap32> b = Weather::ReadSnowflakeImage(&width, &height);
		ASSERT_TRUE(b);
		EXPECT_EQ(b->width, 4);
		EXPECT_FLOAT_EQ(width, Weather::DEFAULT_SNOWFLAKE_SIZE) << "read " << read;
		EXPECT_FLOAT_EQ(height, Weather::DEFAULT_SNOWFLAKE_SIZE) << "read " << read;
	}
}

TEST_F(SnowflakeImage, PrintedSizeTurnsFromCentimetresToMetres)
{
	// 8 x 8 pixels at 0.5 pixels per inch... as 16.16 fixed point: 16 inches, 40.64 cm.
	PsdTestFile file;
	file.width = 8;
	file.height = 8;
	file.channels = 4;
	file.resources = ResourceBlock(1005, ResolutionRecord(0x8000, 0x8000));
	Write(file.Bytes());
	float width = 0, height = 0;
	ASSERT_TRUE(Weather::ReadSnowflakeImage(&width, &height));
	const float pixelsPerMetre = 0x8000 * PSDRead::RESOLUTION_TO_PIXELS_PER_METRE;
	EXPECT_NEAR(width, 8 / pixelsPerMetre, 1e-4f);
	EXPECT_NEAR(height, 8 / pixelsPerMetre, 1e-4f);
	// The two checks above use the same constant as the expected value, so this one gives the size
	// independently: 16 inches x 0.0254 = 0.4064 m.
	EXPECT_NEAR(width, 0.4064f, 0.001f);
}

TEST_F(SnowflakeImage, MissingOrDamagedImageIsAnError)
{
	for (const bool damaged : {false, true}) {
		// The first pass finds the directory empty; the second finds a file too short to be an
		// image. Both must give the same message.
		if (damaged) Dir.Write("snowflake.psd", "8BPS and nothing useful");
		float width = 1, height = 1;
		try {
			Weather::ReadSnowflakeImage(&width, &height);
			ADD_FAILURE() << "no error";
		} catch (const Error& e) {
			EXPECT_STREQ(e.GetMessage(), "Can't open snowflake.psd");
		}
		// A failed read leaves the caller's size as it was.
		EXPECT_EQ(width, 1);
	}
}

} // namespace
