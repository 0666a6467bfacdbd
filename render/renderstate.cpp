/*
 * Sends GL only the state that differs between what callers asked for and what was last sent, and
 * clears pointers to a texture before it is deleted.
 */
#include "render/renderstate.h"

namespace Render {

void RenderStateCache::Commit(RenderStateBackend& backend)
{
	if (desired.alphaTest != shadow.alphaTest) {
		backend.SetAlphaTest(desired.alphaTest);
		shadow.alphaTest = desired.alphaTest;
	}
	if (desired.depthTest != shadow.depthTest) {
		backend.SetDepthTest(desired.depthTest);
		shadow.depthTest = desired.depthTest;
	}
	if (desired.lightmapBlend != shadow.lightmapBlend) {
		backend.SetLightmapBlend(desired.lightmapBlend);
		shadow.lightmapBlend = desired.lightmapBlend;
	}
	if (desired.texture != shadow.texture) {
		backend.BindTexture(desired.texture);
		shadow.texture = desired.texture;
	}
}

void RenderStateCache::Reset()
{
	desired = RenderState();
	shadow = RenderState();
}

void RenderStateCache::Forget(Texture* texture, RenderStateBackend& backend)
{
	if (!texture) return;
	if (desired.texture == texture) desired.texture = nullptr;
	// Tested apart from desired: a texture can still be bound after callers have asked for another
	// one.
	if (shadow.texture == texture) {
		backend.BindTexture(nullptr);
		shadow.texture = nullptr;
	}
}

} // namespace Render
