// The weather module without GL: script functions, gradient loading, fog and sun
// values, cloud drift. Snow density 0 keeps the snowflake sprite (a texture) out.
#include "render/weather.h"

#include "core/scriptfixture.h"
#include "core/utility.h"
#include "image/bitmap.h"
#include "image/psdread.h"
#include "math/view.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class WeatherModule : public ScriptTest {
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		Config::SetDefaults();
		// Set after the defaults, so that 0 stands whatever density they hold.
		Config::SetFloat("SnowDensity", 0);
		Utility::SetDefaultPath("");
	}
	void TearDown() override
	{
		// This runs before the base class tears down the scripts and settings. Some tests have
		// already closed the module or never opened it, so Close must accept being called then
		// too.
		Weather::Close();
		ScriptTest::TearDown();
	}

	// A gradient whose top-row pixel x is (10 x, 100 + x, 200 - x).
	void WriteGradient(const char* name, int width)
	{
		// Red is 10 x and has to fit in a byte, so the width can be at most 26. Every pixel
		// differs from its neighbours in all three channels, so a ring that took the wrong pixel
		// shows up.
		bitmap32 image(width, 1);
		for (int x = 0; x < width; x++)
			image.data[x] = MakePixel(uint32_t(10 * x), uint32_t(100 + x), uint32_t(200 - x), 255);
		const std::vector<uint8_t> bytes = PSDRead::Encode(image, false);
		Dir.Write(name, std::string(bytes.begin(), bytes.end()));
	}

	static void ExpectRing(int ring, int pixel)
	{
		// Colours are stored as fractions of 255: pixel 3 is (30, 103, 197) and becomes about
		// (0.118, 0.404, 0.773). Alpha is 1 although the gradient is written without an alpha
		// channel.
		const Weather::Colour4& c = Weather::GetSkyColours()[size_t(ring)];
		EXPECT_FLOAT_EQ(c.rgba[0], 10 * pixel / 255.0f) << "ring " << ring;
		EXPECT_FLOAT_EQ(c.rgba[1], (100 + pixel) / 255.0f) << "ring " << ring;
		EXPECT_FLOAT_EQ(c.rgba[2], (200 - pixel) / 255.0f) << "ring " << ring;
		EXPECT_FLOAT_EQ(c.rgba[3], 1) << "ring " << ring;
	}

	TempDir Dir;
	ScopedChdir Here{Dir.Path()};
};

TEST_F(WeatherModule, OpenRegistersTheScriptFunctionsAndComputesTheSun)
{
	// The angles are set before Open, because Open itself computes the sun's direction from them.
	Config::SetFloat("SunTheta", 30);
	Config::SetFloat("SunPhi", 60);
	WriteGradient("skydome.psd", 15);
	Weather::Open();
	EXPECT_TRUE(Weather::IsOpen());
	EXPECT_TRUE(Script::IsRegistered("weather_reset"));
	EXPECT_TRUE(Script::IsRegistered("weather_recalc_sun_direction"));
	const vec3 expected = Weather::SunDirectionFromAngles(30, 60);
	EXPECT_FLOAT_EQ(Weather::GetSunDirection().x, expected.x);
	EXPECT_FLOAT_EQ(Weather::GetSunDirection().y, expected.y);
	EXPECT_FLOAT_EQ(Weather::GetSunDirection().z, expected.z);
	// Open ran weather_reset('skydome.psd').
	for (int ring = 0; ring < Weather::DOME_RINGS; ring++) ExpectRing(ring, ring);
	EXPECT_EQ(Weather::GetDomePoints()[1][0].y, Weather::BuildDomePoints()[1][0].y);
	Weather::Close();
	EXPECT_FALSE(Weather::IsOpen());
}

TEST_F(WeatherModule, ResetLoadsANamedGradientAndRereadsTheFogDistance)
{
	// No skydome.psd exists yet, so the reset that Open runs finds no image, and Open must still
	// succeed.
	Weather::Open();
	WriteGradient("eight.psd", 8);
	Config::SetFloat("FogDistance", 1234);
	Run("weather_reset('eight.psd')");
	for (int ring = 0; ring < 8; ring++) ExpectRing(ring, ring);
	// The gradient has only 8 pixels; the rings past its end repeat the last one, pixel 7.
	for (int ring = 8; ring < Weather::DOME_RINGS; ring++) ExpectRing(ring, 7);
	EXPECT_FLOAT_EQ(Weather::GetFadeDistance(), 1234);
	// The fog colour is the horizon ring.
	EXPECT_EQ(&Weather::GetFadeColor(), &Weather::GetSkyColours()[0]);

	// A missing image keeps the colours, silently; the fog distance is read anyway.
	Config::SetFloat("FogDistance", 900);
	Run("weather_reset('nowhere.psd')");
	// Rings 3 and 14 still hold what eight.psd gave them, pixels 3 and 7.
	ExpectRing(3, 3);
	ExpectRing(14, 7);
	EXPECT_FLOAT_EQ(Weather::GetFadeDistance(), 900);

	// Without an argument the default image is read.
	WriteGradient("skydome.psd", 15);
	Run("weather_reset()");
	ExpectRing(14, 14);
	// The C++ call without a name reads the default image too, so the colours stay the same.
	Weather::Reset();
	ExpectRing(14, 14);
}

TEST_F(WeatherModule, RecalcSunDirectionFollowsTheSettings)
{
	Weather::Open();
	// The script sets the settings as plain globals. At 90 degrees the direction is straight down
	// whatever SunTheta is, so 123 must not matter. The tolerance is there because the cosine of
	// 90 degrees is not exactly 0 in floating point.
	Run("SunPhi = 90 SunTheta = 123 weather_recalc_sun_direction()");
	EXPECT_NEAR(Weather::GetSunDirection().x, 0, 1e-6f);
	EXPECT_NEAR(Weather::GetSunDirection().y, -1, 1e-6f);
	EXPECT_NEAR(Weather::GetSunDirection().z, 0, 1e-6f);
	Config::SetFloat("SunPhi", 0);
	Config::SetFloat("SunTheta", 180);
	// The same recalculation called from C++, after the settings were changed through Config.
	Weather::RecalcSunDirection();
	EXPECT_NEAR(Weather::GetSunDirection().x, 1, 1e-6f);
}

TEST_F(WeatherModule, UpdateScrollsBothCloudLayersWithTheSpeedScale)
{
	// A layer's speed in texture units a second is the setting times its UV repeat, divided by
	// 50000: 100 x 1 gives 0.002 and -250 x 2 gives -0.01.
	Config::SetFloat("Cloud0UVRepeat", 1);
	Config::SetFloat("Cloud0XSpeed", 100); // 0.002 texture units a second
	Config::SetFloat("Cloud0ZSpeed", 0);
	Config::SetFloat("Cloud1UVRepeat", 2);
	Config::SetFloat("Cloud1XSpeed", 0);
	Config::SetFloat("Cloud1ZSpeed", -250); // -0.01 a second
	// The starting offsets are read first, since the test checks only how far the layers drift
	// from them. Open is not called, so the settings have to reach the layers without it.
	const float u0 = Weather::GetCloudLayer(0).OffsetU, v1 = Weather::GetCloudLayer(1).OffsetV;

	UpdateState state;
	state.DeltaTicks = 100;
	state.DeltaT = 0.1f;
	state.SpeedScale = 2;
	for (int i = 0; i < 25; i++) Weather::Update(state); // 5 s of game time
	// 25 updates of 0.1 s at double speed make 5 s, so the layers move by 0.01 and -0.05. The
	// expected offset is wrapped as well, as the drift may carry it past the end of the range.
	EXPECT_NEAR(Weather::GetCloudLayer(0).OffsetU, Weather::WrapCloudOffset(u0 + 0.01f), 1e-4f);
	EXPECT_NEAR(Weather::GetCloudLayer(1).OffsetV, Weather::WrapCloudOffset(v1 - 0.05f), 1e-4f);
	EXPECT_FLOAT_EQ(Weather::GetCloudLayer(1).UVRepeat, 2);
	// The stored speed leaves out SpeedScale: it is -0.01, not -0.02.
	EXPECT_FLOAT_EQ(Weather::GetCloudLayer(1).SpeedV, -0.01f);
}

TEST_F(WeatherModule, NoSnowWithoutDensityAndNoSpriteNeeded)
{
	// No "snowflake.psd" here: with no flakes it is never read.
	Config::SetFloat("Snowfall", 1);
	Weather::InitFlakes();
	EXPECT_EQ(Weather::GetFlakeCount(), 0);
	Weather::RenderOverlay(ViewState(), true);
	EXPECT_EQ(Weather::GetTriangleCount(), 0);
}

TEST_F(WeatherModule, MissingSnowflakeImageIsAnErrorFromInitAndAScriptErrorFromReset)
{
	// 0.6 asks for 1646 flakes, so the sprite is needed and its absence counts.
	Config::SetFloat("SnowDensity", 0.6f);
	try {
		Weather::InitFlakes();
		ADD_FAILURE() << "no error";
	} catch (const Error& e) {
		EXPECT_STREQ(e.GetMessage(), "Can't open snowflake.psd");
	}
	Weather::Open(); // runs weather_reset, whose failure is only reported
	// Called from a script, the same failure makes RunString return false and puts the message on
	// the console instead of throwing out of the test.
	EXPECT_FALSE(Script::RunString("weather_reset()", "=test"));
	EXPECT_NE(RecentLines(3).find("Can't open snowflake.psd"), std::string::npos) << RecentLines(3);
}

} // namespace
