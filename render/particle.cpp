/*
 * Carries the spray from emission to the screen. Emitters put particles into one shared pool,
 * Update only sums scaled time, and Render spends that sum in a single pool step before it builds
 * and draws the quads. Open comes first, because it makes the random vectors the spreads use and
 * loads the sprite.
 */
#include "render/particle.h"

#include "core/config.h"
#include "core/error.h"
#include "image/bitmap.h"
#include "image/psdread.h"
#include "math/view.h"
#include "render/particledraw.h"
#include "render/particlesprites.h"
#include "render/texture.h"

#include <SDL_opengl.h>

#include <array>
#include <memory>

namespace Particle {
namespace {

constexpr uint32_t DEFAULT_SEED = 0x5EED5A7u;

ParticlePool Pool;
std::mt19937 Random(DEFAULT_SEED);
float TotalDeltaTicks = 0;
Render::Texture* SnowParticle = nullptr;
float ParticleWidth = DEFAULT_PARTICLE_SIZE;
float ParticleHeight = DEFAULT_PARTICLE_SIZE;
int TriangleCount = 0;
// Filled each draw; sized once so drawing never allocates.
std::array<DrawnParticle, POOL_SIZE> Drawn;
// Four corners per sprite, so a full pool of 2048 needs 8192 vertices.
std::array<SpriteVertex, POOL_SIZE * 4> Vertices;

void DeleteSprite()
{
	Render::DeleteTexture(SnowParticle);
	// Nulled so that a later Open or Close does not hand over the deleted texture again.
	SnowParticle = nullptr;
}

} // namespace

void Open()
{
	Pool.Clear();
	// Seeded before the vectors are made, so that they repeat from one Open to the next as well as
	// the emissions.
	Random.seed(DEFAULT_SEED);
	Pool.MakeRandomVectors(Random);
	TotalDeltaTicks = 0;
	DeleteSprite();
	// The image's printed size, when it has one, is taken as metres.
	ParticleWidth = DEFAULT_PARTICLE_SIZE;
	ParticleHeight = DEFAULT_PARTICLE_SIZE;
	std::unique_ptr<bitmap32> image(PSDRead::ReadImageData32("snow-particle.psd", &ParticleWidth, &ParticleHeight));
	if (!image) throw Error("Particle::Open() - can't load snow-particle.psd");
	SnowParticle = Render::NewTextureFromBitmap(image.get(), true, true, false, false);
}

void Close()
{
	Pool.Clear();
	TotalDeltaTicks = 0;
	DeleteSprite();
}

void Update(const UpdateState& state)
{
	TotalDeltaTicks += state.ScaledDeltaTicks();
}

int Render(const ViewState& view)
{
	TriangleCount = 0;
	if (Config::GetBool("Particles")) {
		const int count = Pool.Step(TotalDeltaTicks, Drawn.data());
		// With nothing alive, no GL state is touched.
		if (count > 0) {
			BuildSpriteQuads(Drawn.data(), count, view.ViewMatrix, ParticleWidth, ParticleHeight, Vertices.data());
			// The sprites are already in eye space.
			glMatrixMode(GL_MODELVIEW);
			glPushMatrix();
			glLoadIdentity();
			glColor4f(1, 1, 1, 1);
			Render::SetTexture(SnowParticle);
			Render::DisableAlphaTest();
			Render::EnableZBuffer();
			Render::CommitRenderState();
			ParticleDraw::BeginSprites();
			ParticleDraw::DrawQuads(GL_T2F_C4UB_V3F, Vertices.data(), count);
			ParticleDraw::EndSprites();
			glPopMatrix();
		}
		TriangleCount = 2 * count;
	}
	// Cleared even with "Particles" off: the pool stands still meanwhile, and the particles would
	// otherwise jump by the whole gap when it is switched on again.
	TotalDeltaTicks = 0;
	return TriangleCount;
}

int GetTriangleCount() { return TriangleCount; }

// SNOW is the only type, so the pool is not told which one was asked for.
void PointSource(TypeID, const SourceInfo& a, const SourceInfo& b, int count, int ticks)
{
	Pool.PointSource(Random, a, b, count, ticks);
}

void LineSource(TypeID, const SourceInfo& a0, const SourceInfo& a1, const SourceInfo& b0, const SourceInfo& b1,
	int count, int ticks)
{
	Pool.LineSource(Random, a0, a1, b0, b1, count, ticks);
}

void SeedRandom(uint32_t seed) { Random.seed(seed); }
const ParticlePool& GetPool() { return Pool; }
float GetTotalDeltaTicks() { return TotalDeltaTicks; }
float GetParticleWidth() { return ParticleWidth; }
float GetParticleHeight() { return ParticleHeight; }

} // namespace Particle
