#pragma once

#include "render/particlepool.h"

#include <cstdint>

// Camera-facing sprites of the spray particles, built without GL in eye space.
namespace Particle {

// One corner as glInterleavedArrays(GL_T2F_C4UB_V3F) takes it.
struct SpriteVertex {
	float S, T;
	uint8_t Colour[4]; // red, green, blue, alpha
	float X, Y, Z;
};

// Four corners per particle around its eye-space position (viewMatrix applied),
// width x height metres, white with the particle's alpha. out must hold 4 x count.
void BuildSpriteQuads(const DrawnParticle* particles, int count, const matrix& viewMatrix, float width, float height,
	SpriteVertex* out);

} // namespace Particle
