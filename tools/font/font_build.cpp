/*
 * Turns rasterised glyphs into an atlas image and matching character definitions. PackBoxes places
 * one box per glyph in the same order, so index i means the same glyph in both lists; the pixels
 * are then copied and the metrics scaled from pixels to texture units.
 */
#include "tools/font/font_build.h"

#include "tools/font/atlas_pack.h"

namespace {

// Transparent texels between glyphs, so that linear filtering never blends in a neighbour.
constexpr int PADDING = 2;
constexpr int MAX_ATLAS_SIZE = 4096;
constexpr uint32_t WHITE = 0x00FFFFFF;

} // namespace

bool BuildFont(const RasterFont& raster, unsigned int textureName, GG_Font_impl* font, GG_PSDRead::bitmap32* atlas)
{
	std::vector<PackBox> boxes;
	for (const RasterGlyph& glyph : raster.glyphs) boxes.push_back({glyph.width, glyph.height, 0, 0});
	const int size = PackBoxes(&boxes, PADDING, MAX_ATLAS_SIZE);
	if (size == 0) return false;

	atlas->width = size;
	atlas->height = size;
	// Empty texels are white with zero alpha, so filtering at a glyph's edge fades only the alpha
	// and adds no dark rim.
	atlas->pixels.assign(static_cast<size_t>(size) * size, WHITE);
	const float texel = 1.0f / static_cast<float>(size);
	int tallest = 0;
	for (size_t i = 0; i < raster.glyphs.size(); ++i) {
		const RasterGlyph& glyph = raster.glyphs[i];
		const PackBox& box = boxes[i];
		for (int y = 0; y < glyph.height; ++y) {
			for (int x = 0; x < glyph.width; ++x) {
				const uint32_t alpha = glyph.coverage[static_cast<size_t>(y) * glyph.width + x];
				atlas->pixels[static_cast<size_t>(box.y + y) * size + box.x + x] = WHITE | alpha << 24;
			}
		}
		GG_Font_CharDef def;
		def.defined = true;
		def.texture = textureName;
		// Rows grow downward, so the baseline lies bearingY below the box top: top 10 and bearing
		// 12 give row 22.
		def.baseline = static_cast<float>(box.y + glyph.bearingY) * texel;
		def.left = static_cast<float>(box.x - glyph.bearingX) * texel;
		def.width = glyph.advance * texel;
		// A blank glyph such as the space gets no quad but keeps its advance.
		if (glyph.width > 0 && glyph.height > 0) {
			const float u0 = static_cast<float>(box.x) * texel, u1 = static_cast<float>(box.x + glyph.width) * texel;
			const float v0 = static_cast<float>(box.y) * texel, v1 = static_cast<float>(box.y + glyph.height) * texel;
			// Counter-clockwise on screen, where v grows downward.
			def.vertices = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
			if (glyph.bearingY > tallest) tallest = glyph.bearingY;
		}
		font->setCharDef(glyph.code, def);
	}
	font->updateScale();
	// The font's own line distance, in glyph units like every other length of the font.
	if (tallest > 0) font->setLeading(raster.lineHeight / static_cast<float>(tallest));
	return true;
}
