// Spray particles drawn on a real GL context and read back.
#include "render/particle.h"

#include "core/error.h"
#include "objects/model.h"
#include "render/renderstate.h"
#include "weather_glfixture.h"

#include <cstdio>

namespace {

class ParticleGL : public SkyGLTest {
protected:
	void SetUp() override
	{
		SkyGLTest::SetUp();
		WriteArt();
		Particle::Open();
	}
	void TearDown() override
	{
		Particle::Close();
		SkyGLTest::TearDown();
	}

	// The near pass looking east from the origin.
	ViewState NearView()
	{
		return BeginView(vec3(1, 0, 0), vec3(0, 1, 0), vec3(), ViewSetup::Z_MIN, ViewSetup::SPLIT_DISTANCE);
	}

	// Scaled milliseconds of updates before the next draw.
	static void Elapse(int ms)
	{
		UpdateState state;
		state.DeltaTicks = ms;
		state.DeltaT = ms * 0.001f;
		Particle::Update(state);
	}

	// One particle 1 m in front of the camera that stays there through a step of
	// elapsedMs: thrown up just fast enough for gravity and drag to stop it.
	static void EmitHovering(float elapsedMs, const vec3& where = vec3(1, 0, 0))
	{
		Particle::SourceInfo s;
		s.Position = where;
		s.Velocity = vec3(0, 0.0098f * elapsedMs, 0);
		Particle::PointSource(Particle::SNOW, s, s, 1, 0);
	}
};

TEST_F(ParticleGL, FreshParticleIsAnOpaqueCameraFacingSprite)
{
	EmitHovering(0);
	const int drawn = Particle::Render(NearView());
	const Frame frame = ReadFrame();
	KeepScreenshot("particle_fresh");
	EXPECT_EQ(drawn, 2);
	EXPECT_EQ(Particle::GetTriangleCount(), 2);
	// 0.15 m at 1 m: about 10 pixels across in this 160-pixel, 97-degree view.
	const Rgb centre = frame.At(WIDTH / 2, HEIGHT / 2);
	EXPECT_GT(centre.r, 245);
	EXPECT_GT(centre.b, 245);
	const int lit = frame.CountWhere([](const Rgb& c) { return c.g > 128; });
	EXPECT_GT(lit, 60);
	EXPECT_LT(lit, 200);
	EXPECT_EQ(frame.At(5, 5).g, 0);
	// The sprite turns with the camera: seen from the side it is just as large.
	EmitHovering(0, vec3(0, 0, 1));
	Particle::Render(BeginView(vec3(0, 0, 1), vec3(0, 1, 0), vec3(), ViewSetup::Z_MIN, 94));
	const int litSideways = ReadFrame().CountWhere([](const Rgb& c) { return c.g > 128; });
	EXPECT_NEAR(litSideways, lit, lit / 5);
}

TEST_F(ParticleGL, FadedParticleBlendsByItsLife)
{
	// After 600 ms a particle has 400 ms left: alpha 0.8 over the black frame.
	EmitHovering(600);
	Elapse(600);
	Particle::Render(NearView());
	const Rgb centre = ReadFrame().At(WIDTH / 2, HEIGHT / 2);
	EXPECT_NEAR(centre.g, 204, 10);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ParticleGL, ExpiredParticlesAreNotDrawnAndGoBackToThePool)
{
	for (int i = 0; i < 3000; i++) EmitHovering(0);
	EXPECT_EQ(Particle::GetPool().ActiveCount(), Particle::POOL_SIZE);
	Elapse(1001);
	Particle::Render(NearView());
	EXPECT_EQ(ReadFrame().CountWhere([](const Rgb& c) { return c.g > 0; }), 0);
	EXPECT_EQ(Particle::GetTriangleCount(), 0);
	EXPECT_EQ(Particle::GetPool().FreeCount(), Particle::POOL_SIZE);
}

TEST_F(ParticleGL, DrawingRestoresTheStateItChanged)
{
	EmitHovering(0);
	GLint matrixDepth = 0, depthAfter = 0;
	glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &matrixDepth);
	Render::EnableLightmapBlend();
	Render::CommitRenderState();
	Particle::Render(NearView());
	glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
	EXPECT_EQ(depthAfter, matrixDepth);
	// Blending is the cached lightmap blend's, and it is still on and additive.
	EXPECT_TRUE(glIsEnabled(GL_BLEND));
	GLint source = 0;
	glGetIntegerv(GL_BLEND_SRC, &source);
	EXPECT_EQ(source, GL_ONE);
	GLboolean depthWrites = GL_FALSE;
	glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
	EXPECT_TRUE(depthWrites);
	EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
	EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
	EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
	EXPECT_EQ(Render::GetShadowState().texture, Render::GetDesiredState().texture);
	Render::DisableLightmapBlend();
	Render::CommitRenderState();
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ParticleGL, MissingSpriteImageIsAnError)
{
	Particle::Close();
	std::remove("snow-particle.psd");
	try {
		Particle::Open();
		ADD_FAILURE() << "no error";
	} catch (const Error& e) {
		EXPECT_STREQ(e.GetMessage(), "Particle::Open() - can't load snow-particle.psd");
	}
}

} // namespace
