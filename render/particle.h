#pragma once

#include "core/updatestate.h"
#include "render/particlepool.h"

#include <cstdint>

struct ViewState;

// Short-lived snow spray thrown up by the board: a fixed pool of 2048 particles that
// fly under gravity and drag for one second of scaled time and fade out over the
// last half, drawn as camera-facing sprites. Main thread only.
namespace Particle {

constexpr float DEFAULT_PARTICLE_SIZE = 0.15f; // metres, when the sprite image gives none

// Makes the random vectors, empties the pool and loads "snow-particle.psd"; throws
// Error when the sprite cannot be loaded.
void Open();
// Empties the pool and deletes the sprite texture.
void Close();
// Adds the step's scaled milliseconds to the time the next draw moves the particles.
void Update(const UpdateState& state);
// When "Particles" is on: ages, moves and draws every particle. Always starts the
// next interval. Returns the triangles drawn (two per sprite) for the frame's count.
int Render(const ViewState& view);
// What the last Render drew.
int GetTriangleCount();

void PointSource(TypeID type, const SourceInfo& a, const SourceInfo& b, int count, int ticks);
void LineSource(TypeID type, const SourceInfo& a0, const SourceInfo& a1, const SourceInfo& b0,
	const SourceInfo& b1, int count, int ticks);

// The emitters draw from the module's own generator, seeded at Open with a fixed
// value so a replayed run sprays the same way.
void SeedRandom(uint32_t seed);
const ParticlePool& GetPool();
float GetTotalDeltaTicks();
float GetParticleWidth();
float GetParticleHeight();

} // namespace Particle
