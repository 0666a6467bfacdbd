#pragma once

#include "tools/font/glyph_raster.h"
#include "zododiv/gg_font.h"
#include "zododiv/gg_psdread.h"

// Lays the glyphs out in a square atlas (white, coverage in alpha) and describes each
// as one quad of texture coordinates into it, with the atlas as texture textureName.
// False when the glyphs do not fit the largest atlas.
bool BuildFont(const RasterFont& raster, unsigned int textureName, GG_Font_impl* font, GG_PSDRead::bitmap32* atlas);
