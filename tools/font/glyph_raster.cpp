/*
 * Renders a fixed set of characters from a font file through FreeType. RasterizeFont opens the
 * library and the face, sends each code through RasterizeGlyph and keeps those that succeed, then
 * requires the missing-glyph symbol to be the first kept.
 */
#include "tools/font/glyph_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>

namespace {

std::vector<unsigned int> CharacterCodes()
{
	// Code 0 must stay first: RasterizeFont looks for it in glyphs[0].
	std::vector<unsigned int> codes = {0};
	for (unsigned int c = 32; c <= 126; ++c) codes.push_back(c);
	for (unsigned int c = 160; c <= 255; ++c) codes.push_back(c);
	return codes;
}

bool RasterizeGlyph(FT_Face face, unsigned int code, RasterGlyph* glyph)
{
	FT_UInt index = code == 0 ? 0 : FT_Get_Char_Index(face, code);
	// Index 0 means the font lacks the character; keeping it would store a copy of the
	// missing-glyph symbol.
	if (code != 0 && index == 0) return false;
	// Unhinted, so that advances scale with the text size instead of being rounded to
	// the rasterisation size.
	if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) return false;
	const FT_GlyphSlot slot = face->glyph;
	const FT_Bitmap& bitmap = slot->bitmap;
	if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) return false;
	glyph->code = code;
	glyph->width = static_cast<int>(bitmap.width);
	glyph->height = static_cast<int>(bitmap.rows);
	glyph->bearingX = slot->bitmap_left;
	glyph->bearingY = slot->bitmap_top;
	// FreeType gives advances in 64ths of a pixel: 832 becomes 13.0.
	glyph->advance = static_cast<float>(slot->advance.x) / 64.0f;
	glyph->coverage.resize(static_cast<size_t>(glyph->width) * glyph->height);
	for (int y = 0; y < glyph->height; ++y) {
		const unsigned char* row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
		// A negative pitch means the rows are stored bottom up: of 10 rows, y = 0 reads stored row
		// 9.
		if (bitmap.pitch < 0) row = bitmap.buffer + static_cast<long>(glyph->height - 1 - y) * -bitmap.pitch;
		for (int x = 0; x < glyph->width; ++x) glyph->coverage[static_cast<size_t>(y) * glyph->width + x] = row[x];
	}
	return true;
}

} // namespace

bool RasterizeFont(const std::string& fontPath, int pixelSize, RasterFont* font, std::string* error)
{
	FT_Library library;
	if (FT_Init_FreeType(&library) != 0) {
		*error = "can't start FreeType";
		return false;
	}
	FT_Face face;
	bool ok = false;
	if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
		*error = "can't read the font file " + fontPath;
	} else {
		// A width of 0 tells FreeType to use the same value as the height.
		if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
			*error = "can't set the pixel size";
		} else {
			font->glyphs.clear();
			for (unsigned int code : CharacterCodes()) {
				RasterGlyph glyph;
				if (RasterizeGlyph(face, code, &glyph)) font->glyphs.push_back(std::move(glyph));
			}
			font->lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
			ok = !font->glyphs.empty() && font->glyphs[0].code == 0;
			if (!ok) *error = "the font has no missing-glyph symbol";
		}
		FT_Done_Face(face);
	}
	FT_Done_FreeType(library);
	return ok;
}
