// The sky, clouds, fog and snowfall drawn on a real GL context and read back.
#include "render/weather.h"

#include "app/scripthost.h"
#include "render/renderstate.h"
#include "render/snowfall.h"
#include "render/texture.h"
#include "weather_glfixture.h"

#include <algorithm>
#include <cstdio>

namespace {

class WeatherGL : public SkyGLTest {
protected:
	void SetUp() override
	{
		SkyGLTest::SetUp();
		WriteArt();
		Config::SetFloat("Clouds", 0);
		Config::SetFloat("Fog", 0);
		Config::SetFloat("SnowDensity", 0);
		Weather::Open();
	}
	void TearDown() override
	{
		Weather::Close();
		SkyGLTest::TearDown();
	}

	static constexpr int HORIZON_ROW = HEIGHT / 2;

	// Looking east along the horizon from 100 m up, far pass of the default fog.
	ViewState HorizonView(float maxZ = 25000)
	{
		return BeginView(vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 100, 0), GameLoop::FAR_PASS_MIN_Z, maxZ);
	}

	static void ExpectNear(const Rgb& c, const Rgb& expected, int tolerance, const char* where)
	{
		EXPECT_NEAR(c.r, expected.r, tolerance) << where;
		EXPECT_NEAR(c.g, expected.g, tolerance) << where;
		EXPECT_NEAR(c.b, expected.b, tolerance) << where;
	}

	static void ExpectGLStateRestored()
	{
		EXPECT_FALSE(glIsEnabled(GL_BLEND));
		EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
		EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
		GLboolean depthWrites = GL_FALSE;
		glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
		EXPECT_TRUE(depthWrites);
		EXPECT_EQ(bool(glIsEnabled(GL_DEPTH_TEST)), Render::GetShadowState().depthTest);
		EXPECT_TRUE(Render::GetShadowState().depthTest);
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	}
};

bool IsBlack(const SkyGLTest::Rgb& c) { return c.r + c.g + c.b < 8; }

TEST_F(WeatherGL, DomeGradesFromHorizonToZenithOverTheWholeFrame)
{
	Weather::RenderBackdrop(HorizonView());
	const Frame frame = ReadFrame();
	KeepScreenshot("weather_dome");
	// The dome's floor is the horizon ring's disc, half the eye's height below it;
	// looking steeply down it comes nearer than the far pass's near plane, where the
	// terrain covers it anyway.
	EXPECT_EQ(frame.CountWhere(IsBlack, 0, HORIZON_ROW + 10), 0);
	// Just below the horizon: the horizon colour; above it the blue rises and the
	// red falls towards the top.
	ExpectNear(frame.At(WIDTH / 2, HORIZON_ROW + 5), {255, 0, 0}, 10, "below the horizon");
	int previousBlue = -1, previousRed = 256;
	for (int y = HEIGHT / 2 - 2; y >= 0; y -= 8) {
		const Rgb c = frame.At(WIDTH / 2, y);
		EXPECT_EQ(c.g, 0) << y;
		EXPECT_GE(c.b, previousBlue) << y;
		EXPECT_LE(c.r, previousRed) << y;
		previousBlue = c.b;
		previousRed = c.r;
	}
	EXPECT_GT(frame.At(WIDTH / 2, 0).b, 80);
	ExpectGLStateRestored();
}

TEST_F(WeatherGL, ShortFogDistanceStillPaintsTheSky)
{
	// Far pass ending at 600 m, well inside the 20 km dome.
	Weather::RenderBackdrop(HorizonView(600));
	const Frame shortFrame = ReadFrame();
	Weather::RenderBackdrop(HorizonView(25000));
	const Frame longFrame = ReadFrame();
	EXPECT_EQ(shortFrame.CountWhere(IsBlack, 0, HORIZON_ROW), 0);
	// The same sky: shrinking the dome towards the eye moves no pixel.
	int differing = 0;
	for (int y = 0; y < HORIZON_ROW; y++)
		for (int x = 0; x < WIDTH; x++) {
			const Rgb a = shortFrame.At(x, y), b = longFrame.At(x, y);
			differing += std::abs(a.r - b.r) + std::abs(a.b - b.b) > 12;
		}
	EXPECT_LT(differing, WIDTH * HORIZON_ROW / 100);
}

TEST_F(WeatherGL, CloudLayersBlendOverTheSkyAndFadeIntoTheFog)
{
	// Looking up at 60 degrees towards the crown of the layers.
	const float c = 0.5f, s = std::sqrt(0.75f);
	const vec3 dir(c, s, 0), up(-s, c, 0), eye(0, 100, 0);
	// The gradient has no green: green shows the white clouds.
	auto centreGreen = [&](float clouds, bool fog) {
		Config::SetFloat("Clouds", clouds);
		Config::SetFloat("Fog", fog ? 1 : 0);
		const Weather::Colour4& fogColour = Weather::GetFadeColor();
		Weather::RenderBackdrop(BeginView(dir, up, eye, GameLoop::FAR_PASS_MIN_Z, 5000, fog ? fogColour.rgba : nullptr,
			5000));
		return ReadFrame().At(WIDTH / 2, HEIGHT / 2).g;
	};
	EXPECT_NEAR(centreGreen(0, false), 0, 4);
	const int oneLayer = centreGreen(1, false);
	const int twoLayers = centreGreen(2, false);
	KeepScreenshot("weather_clouds");
	EXPECT_NEAR(oneLayer, 128, 16); // half-transparent white over a green-less sky
	EXPECT_NEAR(twoLayers, 192, 20); // a second layer over the first
	// With fog ending at 5 km the upper layer, 4.5 km away along the view, is
	// nearly the (green-less) fog colour.
	EXPECT_LT(centreGreen(1, true), 60);
	KeepScreenshot("weather_clouds_fog");
	glDisable(GL_FOG);
	ExpectGLStateRestored();
}

TEST_F(WeatherGL, CloudsBlendWithoutTurningOffTheCachedLightmapBlend)
{
	Config::SetFloat("Clouds", 2);
	Render::EnableLightmapBlend();
	Render::CommitRenderState();
	Weather::RenderBackdrop(HorizonView());
	EXPECT_TRUE(glIsEnabled(GL_BLEND));
	GLint source = 0, destination = 0;
	glGetIntegerv(GL_BLEND_SRC, &source);
	glGetIntegerv(GL_BLEND_DST, &destination);
	EXPECT_EQ(source, GL_ONE);
	EXPECT_EQ(destination, GL_ONE);
	Render::DisableLightmapBlend();
	Render::CommitRenderState();
}

class SnowfallGL : public WeatherGL {
protected:
	void SetUp() override
	{
		WeatherGL::SetUp();
		Config::SetFloat("SnowDensity", 1);
		Config::SetFloat("Snowfall", 1);
		Weather::SeedRandom(17);
		Weather::InitFlakes();
	}

	// World positions of the flakes for a viewpoint, each axis mod 14.
	static std::vector<vec3> FlakesInWorld(const vec3& viewpoint)
	{
		std::vector<vec3> out;
		const Weather::SnowField& field = Weather::GetSnowField();
		for (int i = 0; i < field.Count(); i++) {
			vec3 w = viewpoint - vec3(7, 7, 7) + field.FlakePosition(i);
			for (int axis = 0; axis < 3; axis++) w[axis] = std::fmod(std::fmod(w[axis], 14.0f) + 14, 14.0f);
			out.push_back(w);
		}
		return out;
	}

	static float BoxDistance(float a, float b)
	{
		const float d = std::fabs(a - b);
		return std::min(d, 14 - d);
	}
};

bool IsBright(const SkyGLTest::Rgb& c) { return c.r > 100 && c.g > 100 && c.b > 100; }

TEST_F(SnowfallGL, FlakesAreDrawnOverTheFrame)
{
	EXPECT_EQ(Weather::GetFlakeCount(), 2744);
	const ViewState view = BeginView(vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 100, 0), GameLoop::Z_MIN, 1000);
	Weather::RenderOverlay(view, true);
	const Frame frame = ReadFrame();
	KeepScreenshot("weather_snow");
	EXPECT_EQ(Weather::GetTriangleCount(), 2744);
	const int bright = frame.CountWhere(IsBright);
	EXPECT_GT(bright, 200);
	EXPECT_LT(bright, WIDTH * HEIGHT / 2);
	ExpectGLStateRestored();

	Config::SetFloat("Snowfall", 0);
	Weather::RenderOverlay(BeginView(vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 100, 0), GameLoop::Z_MIN, 1000), true);
	EXPECT_EQ(ReadFrame().CountWhere(IsBright), 0);
	EXPECT_EQ(Weather::GetTriangleCount(), 0);
}

TEST_F(SnowfallGL, FlakesStayStillInTheWorldWhileTheCameraMovesAndFallWithTime)
{
	const vec3 start(10, 200, -30);
	auto draw = [&](const vec3& eye, bool advance) {
		Weather::RenderOverlay(BeginView(vec3(1, 0, 0), vec3(0, 1, 0), eye, GameLoop::Z_MIN, 1000), advance);
	};
	draw(start, true); // settles the ticks and the previous viewpoint
	const std::vector<vec3> before = FlakesInWorld(start);

	const vec3 moved = start + vec3(3.5f, -1.25f, 20);
	draw(moved, true);
	std::vector<vec3> after = FlakesInWorld(moved);
	for (size_t i = 0; i < before.size(); i++)
		for (int axis = 0; axis < 3; axis++) ASSERT_LT(BoxDistance(before[i][axis], after[i][axis]), 0.002f);

	// Half a second of updates (at double speed: a full second) drops them 1 m.
	UpdateState state;
	state.DeltaTicks = 50;
	state.DeltaT = 0.05f;
	GameLoop::SetSpeedScale(2);
	for (int i = 0; i < 10; i++) Weather::Update(state);
	draw(moved, false); // only the first view of a frame moves them
	after = FlakesInWorld(moved);
	for (size_t i = 0; i < before.size(); i++) ASSERT_LT(BoxDistance(before[i].y, after[i].y), 0.002f);
	draw(moved, true);
	after = FlakesInWorld(moved);
	for (size_t i = 0; i < before.size(); i++) {
		ASSERT_LT(BoxDistance(std::fmod(before[i].y - 1 + 14, 14.0f), after[i].y), 0.002f);
		ASSERT_LT(BoxDistance(before[i].x, after[i].x), 0.002f);
	}
}

TEST_F(SnowfallGL, RecreatingTheFlakesKeepsTheirSize)
{
	// The art has no resolution record: the size stays the default however often
	// the flakes are made again.
	for (int i = 0; i < 3; i++) {
		ASSERT_TRUE(Script::RunString("weather_reset()", "=test")) << Console::GetLine(1);
		EXPECT_FLOAT_EQ(Weather::GetSnowflakeWidth(), Weather::DEFAULT_SNOWFLAKE_SIZE);
		EXPECT_FLOAT_EQ(Weather::GetSnowflakeHeight(), Weather::DEFAULT_SNOWFLAKE_SIZE);
	}
	const Render::Texture* texture = Weather::GetSnowflakeTexture();
	ASSERT_TRUE(texture);
	// F4 re-creates them in the overlay draw, reusing the sprite texture.
	Config::SetBool("F4Pressed", true);
	Weather::RenderOverlay(BeginView(vec3(1, 0, 0), vec3(0, 1, 0), vec3(), GameLoop::Z_MIN, 1000), true);
	Config::SetBool("F4Pressed", false);
	EXPECT_EQ(Weather::GetSnowflakeTexture(), texture);
	EXPECT_FLOAT_EQ(Weather::GetSnowflakeWidth(), Weather::DEFAULT_SNOWFLAKE_SIZE);

	// A sprite of another size needs a new texture, not a replaced image.
	bitmap32 larger(16, 16);
	larger.Fill(MakePixel(255, 255, 255, 255));
	WriteImage("snowflake.psd", larger, true);
	Weather::InitFlakes();
	ASSERT_TRUE(Weather::GetSnowflakeTexture());
	EXPECT_EQ(Weather::GetSnowflakeTexture()->GetWidth(), 16);
}

TEST_F(SnowfallGL, SkyCloudsFogAndSnowTogether)
{
	Config::SetFloat("Clouds", 2);
	Config::SetFloat("Fog", 1);
	const float c = std::sqrt(0.75f), s = 0.5f; // 30 degrees up
	const vec3 dir(c, s, 0), up(-s, c, 0), eye(0, 100, 0);
	ViewState view = BeginView(dir, up, eye, GameLoop::FAR_PASS_MIN_Z, 25000, Weather::GetFadeColor().rgba, 25000);
	Weather::RenderBackdrop(view);
	glDisable(GL_FOG);
	Render::ClearZBuffer();
	// The near pass's projection, as the loop loads it before the effects.
	ViewSetup::SetDepthRange(&view, GameLoop::Z_MIN, GameLoop::SPLIT_DISTANCE);
	float m[16];
	GameLoop::ProjectionMatrix(std::tan(VIEW_ANGLE * 0.008726647f), float(HEIGHT) / WIDTH, view.MinZ, view.MaxZ, m);
	glMatrixMode(GL_PROJECTION);
	glLoadMatrixf(m);
	glMatrixMode(GL_MODELVIEW);
	Weather::RenderOverlay(view, true);
	const Frame frame = ReadFrame();
	KeepScreenshot("weather_all");
	EXPECT_EQ(frame.CountWhere(IsBlack), 0); // looking up: no floor in view
	EXPECT_GT(frame.CountWhere(IsBright), 200);
	ExpectGLStateRestored();
}

TEST_F(WeatherGL, CloseDropsTheTexturesAndTheNextBackdropReopens)
{
	Config::SetFloat("Clouds", 1);
	Config::SetFloat("SnowDensity", 0.5f);
	Weather::InitFlakes();
	Weather::RenderBackdrop(HorizonView());
	ASSERT_TRUE(Weather::GetSnowflakeTexture());
	Weather::Close();
	EXPECT_FALSE(Weather::IsOpen());
	EXPECT_EQ(Weather::GetSnowflakeTexture(), nullptr);
	// A new context, as after a rendering failure.
	Render::Close3D();
	Render::Open3D();
	Weather::RenderBackdrop(HorizonView());
	EXPECT_TRUE(Weather::IsOpen());
	ASSERT_TRUE(Weather::GetSnowflakeTexture());
	EXPECT_EQ(ReadFrame().CountWhere(IsBlack, 0, HORIZON_ROW), 0);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(WeatherGL, MissingCloudImageIsATextureError)
{
	Config::SetFloat("Clouds", 1);
	std::remove("cloud0.psd");
	Weather::Close(); // drops a cloud texture an earlier draw made
	EXPECT_THROW(Weather::RenderBackdrop(HorizonView()), Render::NewTextureError);
}

} // namespace
