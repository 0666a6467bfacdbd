#pragma once

namespace Render {
class Texture;
}

// Where the UI's images come from: Render's textures in the game, stand-ins in tests
// that run without a GL context.
namespace UI {

struct TextureSource {
	// Throws Render::NewTextureError when the image cannot be read.
	Render::Texture* (*Load)(const char* file, bool mipmap);
	void (*Delete)(Render::Texture* texture);
};
// Null restores Render's.
void SetTextureSource(const TextureSource* source);

} // namespace UI
