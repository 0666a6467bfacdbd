#pragma once

#include "zododiv/zododiv.h"

class GG_Font_impl;

// Fills text into a box line by line from its top (first baseline top - size),
// breaking at word ends, while lines stay above its bottom. align: 0 left, 1 centre,
// 2 right. Returns the last drawing result, 0 when nothing was drawn.
int GG_DrawTextLines(const GG_Font_impl& font, const char* text, const GG_Rect2D& box, unsigned int align,
	const GG_Font_Style& style, float leading, const GG_FontFX* fx);
