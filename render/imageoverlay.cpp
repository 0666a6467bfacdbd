/*
 * Queues images as overlay chunks: Draw copies its arguments into the buffer, and
 * ImageChunkRenderer, registered by Open, passes them to BlitImage when the chunks are drawn. Only
 * the texture's pointer is queued, so the texture must live until then.
 */
#include "render/imageoverlay.h"

#include "render/render.h"

#include <new>

namespace ImageOverlay {

void Open()
{
	Overlay::RegisterChunkRenderer(Overlay::CHUNK_IMAGE, &ImageChunkRenderer);
}

void Close()
{
}

void Draw(int x, int y, int w, int h, Render::Texture* texture, int u, int v, unsigned colour, float scale)
{
	Overlay::Chunk* header = Overlay::NewChunk(static_cast<int>(sizeof(ImageChunk)), Overlay::CHUNK_IMAGE);
	if (!header) return;
	// Saved first, because the ImageChunk is constructed over the same bytes.
	const Overlay::Chunk written = *header;
	new (header) ImageChunk{written, x, y, w, h, u, v, scale, texture, colour};
}

void ImageChunkRenderer(Overlay::Chunk* header)
{
	if (header->Size < static_cast<int>(sizeof(ImageChunk))) return;
	const ImageChunk* chunk = reinterpret_cast<const ImageChunk*>(header);
	Render::BlitImage(chunk->X, chunk->Y, chunk->Width, chunk->Height, chunk->Texture, chunk->U, chunk->V, chunk->Colour,
		chunk->Scale);
}

} // namespace ImageOverlay
