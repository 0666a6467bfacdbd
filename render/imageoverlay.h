#pragma once

#include "render/overlay.h"

namespace Render {
class Texture;
}

// Small images (pointers, icons) queued on the overlay screen and drawn with
// Render::BlitImage when the view's overlay is drawn.
namespace ImageOverlay {

// An image chunk: exactly the arguments of Render::BlitImage.
struct ImageChunk {
	Overlay::Chunk Header;
	int X, Y, Width, Height;
	int U, V;                  // source texels
	float Scale;
	Render::Texture* Texture;  // not owned
	unsigned Colour;           // 0xAARRGGBB
};

// Registers the image chunk renderer.
void Open();
void Close();
// Queued; dropped silently when the overlay's buffer is full.
void Draw(int x, int y, int w, int h, Render::Texture* texture, int u, int v, unsigned colour, float scale);
void ImageChunkRenderer(Overlay::Chunk* chunk);

} // namespace ImageOverlay
