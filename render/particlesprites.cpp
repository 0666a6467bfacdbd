/*
 * Moves each particle's centre to eye space and adds the corner offsets there, where x and y run
 * along the screen, so no sprite needs turning.
 */
#include "render/particlesprites.h"

#include <cmath>

namespace Particle {

void BuildSpriteQuads(const DrawnParticle* particles, int count, const matrix& viewMatrix, float width, float height,
	SpriteVertex* out)
{
	const float w = width * 0.5f, h = height * 0.5f;
	const float corner[4][4] = {
		// x, y, s, t
		{-w, h, 0, 0},
		{w, h, 1, 0},
		{w, -h, 1, 1},
		{-w, -h, 0, 1},
	};
	for (int i = 0; i < count; i++) {
		vec3 eye;
		viewMatrix.Apply(&eye, particles[i].Position);
		const float alpha = particles[i].Alpha < 0 ? 0 : particles[i].Alpha > 1 ? 1 : particles[i].Alpha;
		// Rounded, not cut off: alpha 0.5 is 127.5 and becomes 128.
		const uint8_t a = uint8_t(std::lround(alpha * 255));
		for (const auto& c : corner) *out++ = {c[2], c[3], {255, 255, 255, a}, eye.x + c[0], eye.y + c[1], eye.z};
	}
}

} // namespace Particle
