// The sky, clouds, fog and snowfall drawn on a real GL context and read back.
#include "render/weather.h"

#include "app/modules.h"
#include "core/scripthost.h"
#include "objects/model.h"
#include "render/particle.h"
#include "render/renderstate.h"
#include "render/snowfall.h"
#include "render/texture.h"
#include "weather_glfixture.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>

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
		return BeginView(vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 100, 0), ViewSetup::FAR_PASS_MIN_Z, maxZ);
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
		Weather::RenderBackdrop(BeginView(dir, up, eye, ViewSetup::FAR_PASS_MIN_Z, 5000, fog ? fogColour.rgba : nullptr,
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
	// Dense snow, at the cap, so that enough flakes come near the camera.
	Config::SetFloat("SnowDensity", 4);
	Weather::InitFlakes();
	EXPECT_EQ(Weather::GetFlakeCount(), Weather::MAX_FLAKES);
	const ViewState view = BeginView(vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 100, 0), ViewSetup::Z_MIN, 1000);
	const int drawn = Weather::RenderOverlay(view, true);
	const Frame frame = ReadFrame();
	KeepScreenshot("weather_snow");
	EXPECT_EQ(drawn, Weather::MAX_FLAKES);
	EXPECT_EQ(Weather::GetTriangleCount(), Weather::MAX_FLAKES);
	ExpectGLStateRestored();
	// Every near flake in the view shows where it is: its sprite's centre projects
	// onto a bright pixel.
	const Weather::SnowField& field = Weather::GetSnowField();
	vec3 right, up;
	view.ViewMatrix.ApplyInverseRotation(&right, vec3(-Weather::GetSnowflakeWidth(), 0, 0));
	view.ViewMatrix.ApplyInverseRotation(&up, vec3(0, Weather::GetSnowflakeHeight(), 0));
	int checked = 0;
	for (int i = 0; i < field.Count(); i++) {
		const vec3 centre = view.Viewpoint - vec3(7, 7, 7) + field.FlakePosition(i) + (right + up) * 0.5f;
		vec3 eye, pixel;
		view.ViewMatrix.Apply(&eye, centre);
		if (eye.z < 0.5f || eye.z > 2) continue;
		View::Project(&pixel, view, centre);
		const int x = int(pixel.x), y = int(pixel.y);
		if (x < 2 || y < 2 || x >= WIDTH - 2 || y >= HEIGHT - 2) continue;
		bool lit = false;
		for (int dy = -1; dy <= 1; dy++)
			for (int dx = -1; dx <= 1; dx++) lit = lit || IsBright(frame.At(x + dx, y + dy));
		EXPECT_TRUE(lit) << "flake " << i << " at pixel " << x << ", " << y;
		checked++;
	}
	EXPECT_GT(checked, 20);
	EXPECT_LT(frame.CountWhere(IsBright), WIDTH * HEIGHT / 2);

	// The loop's effects pass adds what it drew to the frame statistics.
	Model::ResetTriangleCount();
	ViewState again = view;
	Modules::RenderEffects(again, false);
	EXPECT_EQ(Model::GetRenderedTriangleCount(), Weather::MAX_FLAKES + Particle::GetTriangleCount());

	Config::SetFloat("Snowfall", 0);
	Weather::RenderOverlay(BeginView(vec3(1, 0, 0), vec3(0, 1, 0), vec3(0, 100, 0), ViewSetup::Z_MIN, 1000), true);
	EXPECT_EQ(ReadFrame().CountWhere(IsBright), 0);
	EXPECT_EQ(Weather::GetTriangleCount(), 0);
}

TEST_F(SnowfallGL, FlakesStayStillInTheWorldWhileTheCameraMovesAndFallWithTime)
{
	const vec3 start(10, 200, -30);
	auto draw = [&](const vec3& eye, bool advance) {
		Weather::RenderOverlay(BeginView(vec3(1, 0, 0), vec3(0, 1, 0), eye, ViewSetup::Z_MIN, 1000), advance);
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
	state.SpeedScale = 2;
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
	Weather::RenderOverlay(BeginView(vec3(1, 0, 0), vec3(0, 1, 0), vec3(), ViewSetup::Z_MIN, 1000), true);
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
	ViewState view = BeginView(dir, up, eye, ViewSetup::FAR_PASS_MIN_Z, 25000, Weather::GetFadeColor().rgba, 25000);
	Weather::RenderBackdrop(view);
	glDisable(GL_FOG);
	Render::ClearZBuffer();
	LoadNearPass(&view);
	Weather::RenderOverlay(view, true);
	const Frame frame = ReadFrame();
	KeepScreenshot("weather_all");
	EXPECT_EQ(frame.CountWhere(IsBlack), 0); // looking up: no floor in view
	EXPECT_GT(frame.CountWhere(IsBright), 200);
	ExpectGLStateRestored();
}

// The data directory the build made, with the real art and the shipped scripts.
std::string BuiltDataDirectory()
{
	const char* binary = std::getenv("VELMORA_BINARY_DIR");
	return binary && *binary ? std::string(binary) + "/run/data" : std::string();
}

TEST_F(WeatherGL, ShippedWeathersPaintTheSkyWithTheShippedArt)
{
	const std::string data = BuiltDataDirectory();
	struct stat status;
	if (data.empty() || stat((data + "/skydome.psd").c_str(), &status) != 0 ||
		stat((data + "/whiteout.lua").c_str(), &status) != 0) {
		GTEST_SKIP() << "no built data directory with the sky's art";
	}
	ScopedChdir inData(data);
	for (const char* name : {"clear", "cloudy", "sunset", "snowing", "whiteout"}) {
		SCOPED_TRACE(name);
		ASSERT_TRUE(Script::RunFile((std::string(name) + ".lua").c_str())) << Console::GetLine(1);
		// The loop's two passes: sky, then (after the terrain) the snow in the near one.
		const float fade = std::min(Weather::GetFadeDistance(), ViewSetup::Z_MAX);
		ASSERT_GE(fade, ViewSetup::TWO_PASS_CUTOFF);
		const float c = std::sqrt(0.96f), s = 0.2f; // a little above the horizon
		const vec3 dir(c, s, 0), up(-s, c, 0), eye(200, 1500, -300);
		ViewState view = BeginView(dir, up, eye, ViewSetup::FAR_PASS_MIN_Z, fade, Weather::GetFadeColor().rgba, fade);
		Weather::RenderBackdrop(view);
		glDisable(GL_FOG);
		Render::ClearZBuffer();
		LoadNearPass(&view);
		Weather::RenderOverlay(view, true);
		const Frame frame = ReadFrame();
		KeepScreenshot((std::string("weather_shipped_") + name).c_str());
		// Above the horizon (the view looks 11.5 degrees up): sky everywhere.
		EXPECT_EQ(frame.CountWhere(IsBlack, 0, HEIGHT * 3 / 5), 0);
		EXPECT_EQ(Weather::GetTriangleCount(), Config::GetBool("Snowfall") ? Weather::GetFlakeCount() : 0);
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	}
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
