#pragma once

// GL steps shared by the sprite renderers (spray particles and snowfall).
namespace ParticleDraw {

// Alpha blending (source alpha, one minus source alpha) with depth writes off.
void BeginSprites();
// Depth writes on; blending back to what the cached render state says (additive for
// the lightmap blend, else off); no client arrays; colour opaque white.
void EndSprites();
// Draws quadCount quads from interleaved vertices in one call; format is a
// glInterleavedArrays format.
void DrawQuads(unsigned format, const void* vertices, int quadCount);

} // namespace ParticleDraw
