#pragma once

namespace Render {

class Texture;

// The four pieces of GL state the system switches most: alpha test, depth test,
// additive lightmap blending and the bound texture (null: GL_TEXTURE_2D disabled).
struct RenderState {
	bool alphaTest = false;
	bool depthTest = true;
	bool lightmapBlend = false;
	Texture* texture = nullptr;

	bool operator==(const RenderState&) const = default;
};

// Where committed changes go: GL in the game, a recorder in tests.
class RenderStateBackend {
public:
	virtual ~RenderStateBackend() = default;
	virtual void SetAlphaTest(bool on) = 0;
	virtual void SetDepthTest(bool on) = 0;
	virtual void SetLightmapBlend(bool on) = 0; // on: blend (GL_ONE, GL_ONE)
	virtual void BindTexture(Texture* texture) = 0;
};

// What callers asked for (desired) and what was last sent (shadow). Callers set the
// desired record freely; Commit sends only the differences.
class RenderStateCache {
public:
	RenderState desired;
	RenderState shadow;

	void Commit(RenderStateBackend& backend);
	// Both records back to the state a freshly opened context is left in.
	void Reset();
	// A texture about to be deleted: neither record may keep pointing at it (a new
	// texture at the same address would then never be bound). Unbinds it when bound.
	void Forget(Texture* texture, RenderStateBackend& backend);
};

} // namespace Render
