// Per-frame cost of the snowfall (10,000 flakes, the cap) and the spray particles
// (the full pool of 2,048): the simulation alone, and drawn under GL when a display
// is there (run under xvfb-run for the GL figures).
#include "core/config.h"
#include "core/console.h"
#include "core/utility.h"
#include "image/bitmap.h"
#include "image/psdread.h"
#include "math/view.h"
#include "math/viewsetup.h"
#include "render/glmatrix.h"
#include "render/particle.h"
#include "render/particlepool.h"
#include "render/particlesprites.h"
#include "render/render.h"
#include "render/snowfall.h"
#include "render/weather.h"

#include <benchmark/benchmark.h>

#include <SDL_opengl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FRAME_MS = 16;

void BM_SnowfallShift10000(benchmark::State& state)
{
	std::mt19937 random(1);
	Weather::SnowField field;
	field.Make(Weather::MAX_FLAKES, random);
	const vec3 step(0.03f, -0.016f, 0.2f); // a frame of riding through falling snow
	for (auto _ : state) {
		field.Shift(step);
		// Shift changes the flakes in place and returns nothing used here. The clobber makes the
		// compiler treat memory as read, so the writes cannot be dropped.
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * field.Count());
}
BENCHMARK(BM_SnowfallShift10000);

void BM_SnowfallQuads10000(benchmark::State& state)
{
	std::mt19937 random(1);
	Weather::SnowField field;
	field.Make(Weather::MAX_FLAKES, random);
	// BuildQuads writes through a bare pointer, so the buffer must already hold four corners for
	// each flake.
	std::vector<Weather::FlakeVertex> vertices(size_t(field.Count()) * 4);
	const vec3 right(-0.04f, 0, 0.001f), up(0, 0.04f, 0.002f);
	for (auto _ : state) {
		field.BuildQuads(right, up, vertices.data());
		benchmark::DoNotOptimize(vertices.data());
	}
	state.SetItemsProcessed(state.iterations() * field.Count());
}
BENCHMARK(BM_SnowfallQuads10000);

// A full pool each frame: top it up, then age, move and build the sprites.
void BM_ParticlesFrame2048(benchmark::State& state)
{
	auto pool = std::make_unique<Particle::ParticlePool>();
	std::mt19937 random(1);
	pool->MakeRandomVectors(random);
	Particle::SourceInfo a, b;
	b.Position = vec3(0.2f, 0, 0.5f);
	a.Velocity = b.Velocity = vec3(0, 2, 4);
	a.PositionSpread = b.PositionSpread = 0.2f;
	a.VelocitySpread = b.VelocitySpread = 1.5f;
	// Both buffers are sized for a full pool, the most that Step can hand back, because they too
	// are filled through bare pointers.
	std::vector<Particle::DrawnParticle> drawn(Particle::POOL_SIZE);
	std::vector<Particle::SpriteVertex> vertices(Particle::POOL_SIZE * 4);
	matrix view;
	view.View(vec3(1, 0, 0), vec3(0, 1, 0), vec3(-5, 1, 0));
	int total = 0;
	for (auto _ : state) {
		// The free count is read anew each frame. The first pass fills the whole pool, and later
		// ones replace just the particles that have since died, which keeps the load near the full
		// size.
		pool->PointSource(random, a, b, pool->FreeCount(), FRAME_MS);
		const int count = pool->Step(FRAME_MS, drawn.data());
		Particle::BuildSpriteQuads(drawn.data(), count, view, 0.15f, 0.15f, vertices.data());
		benchmark::DoNotOptimize(vertices.data());
		// The number drawn can vary from frame to frame, so it is summed instead of being derived
		// from the iteration count.
		total += count;
	}
	state.SetItemsProcessed(total);
}
BENCHMARK(BM_ParticlesFrame2048);

// A window, the sprite images in a scratch directory and the modules open, once.
class GLScene {
public:
	static GLScene* Get()
	{
		// Make runs once, and a null result is remembered as well, so a failed opening is not
		// tried again. The scene is never deleted and the window stays open for later benchmarks.
		static GLScene* scene = Make();
		return scene;
	}
	ViewState BeginFrame()
	{
		ViewState view;
		const vec3 dir(1, 0, 0), up(0, 1, 0), eye(0, 100, 0);
		ViewSetup::BuildView(&view, dir, up, eye, 97, WIDTH, HEIGHT, WIDTH, HEIGHT);
		// Must come before the projection is built, which reads MinZ and MaxZ from the view.
		ViewSetup::SetDepthRange(&view, ViewSetup::Z_MIN, ViewSetup::SPLIT_DISTANCE);
		Render::BeginFrame();
		Render::ClearFrame();
		float m[16];
		// The factor is pi / 360, which turns the full angle in degrees into half the angle in
		// radians: 97 gives about 0.846, with a tangent of about 1.13.
		ViewSetup::ProjectionMatrix(std::tan(97 * 0.008726647f), float(HEIGHT) / WIDTH, view.MinZ, view.MaxZ, m);
		glMatrixMode(GL_PROJECTION);
		glLoadMatrixf(m);
		// Switching back matters: the view matrix and later drawing would otherwise act on the
		// projection.
		glMatrixMode(GL_MODELVIEW);
		glLoadIdentity();
		GLMatrix::OGLViewMatrix(dir, up, eye);
		return view;
	}

	static constexpr int WIDTH = 640;
	static constexpr int HEIGHT = 480;

private:
	static void WriteSprite(const char* name, int size)
	{
		bitmap32 image(size, size);
		image.Fill(MakePixel(255, 255, 255, 200));
		const std::vector<uint8_t> bytes = PSDRead::Encode(image, true);
		FILE* f = std::fopen(name, "wb");
		if (!f) return;
		std::fwrite(bytes.data(), 1, bytes.size(), f);
		std::fclose(f);
	}

	static GLScene* Make()
	{
		const char* display = std::getenv("DISPLAY");
		// An unset and an empty DISPLAY both count as no display, before any directory or window
		// is made.
		if (!display || !*display) return nullptr;
		// A writable array, because mkdtemp replaces the X characters in place.
		char dir[] = "/tmp/velmora-bench-XXXXXX";
		// The working directory changes for the whole process and is not restored. The sprite
		// names below are relative to it.
		if (!mkdtemp(dir) || chdir(dir) != 0) return nullptr;
		WriteSprite("snowflake.psd", 8);
		WriteSprite("snow-particle.psd", 16);
		Config::Open();
		Config::SetDefaults();
		Console::Open();
		Utility::SetDefaultPath("");
		Render::SetWindowFullscreen(false);
		Render::SetWindowWidth(WIDTH);
		Render::SetWindowHeight(HEIGHT);
		try {
			Render::Open3D();
			Particle::Open();
			// These follow SetDefaults, which would otherwise overwrite them, and come before
			// InitFlakes so that the flakes are set up under them.
			Config::SetFloat("SnowDensity", 5);
			Config::SetFloat("Snowfall", 1);
			Config::SetFloat("Clouds", 0);
			Weather::InitFlakes();
		} catch (const Error&) {
			// An Error while opening the window or a module ends like a missing display, and the
			// callers skip.
			return nullptr;
		}
		return new GLScene();
	}
};

void BM_SnowfallRenderGL10000(benchmark::State& state)
{
	GLScene* scene = GLScene::Get();
	if (!scene) {
		state.SkipWithError("no display");
		// SkipWithError does not leave the function, so the return is needed before scene is used.
		return;
	}
	UpdateState step;
	step.DeltaTicks = FRAME_MS;
	step.DeltaT = FRAME_MS * 0.001f;
	for (auto _ : state) {
		const ViewState view = scene->BeginFrame();
		Weather::Update(step);
		Weather::RenderOverlay(view, true);
		// GL may queue commands and return early. Waiting here puts the drawing itself inside the
		// timed step.
		glFinish();
	}
	state.SetItemsProcessed(state.iterations() * Weather::GetFlakeCount());
}
BENCHMARK(BM_SnowfallRenderGL10000)->Unit(benchmark::kMillisecond);

void BM_ParticlesRenderGL2048(benchmark::State& state)
{
	GLScene* scene = GLScene::Get();
	if (!scene) {
		state.SkipWithError("no display");
		return;
	}
	Particle::SourceInfo a, b;
	// The two ends of the source lie 3 m ahead of the eye and 1 m below it, one on each side, so
	// the spray rises through the view.
	a.Position = vec3(3, 99, -1);
	b.Position = vec3(3, 99, 1);
	a.Velocity = b.Velocity = vec3(0, 3, 0);
	a.PositionSpread = b.PositionSpread = 0.5f;
	a.VelocitySpread = b.VelocitySpread = 2;
	UpdateState step;
	step.DeltaTicks = FRAME_MS;
	int total = 0;
	for (auto _ : state) {
		Particle::PointSource(Particle::SNOW, a, b, Particle::GetPool().FreeCount(), FRAME_MS);
		const ViewState view = scene->BeginFrame();
		Particle::Update(step);
		Particle::Render(view);
		glFinish();
		// A sprite is a quad of two triangles, so half the triangle count is the number of
		// particles drawn.
		total += Particle::GetTriangleCount() / 2;
	}
	state.SetItemsProcessed(total);
}
BENCHMARK(BM_ParticlesRenderGL2048)->Unit(benchmark::kMillisecond);

} // namespace
