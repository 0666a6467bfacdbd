/*
 * Moves a baseline down the box by leading, asks the font how many characters fit on each line and
 * draws that run aligned by its measured width.
 */
#include "zododiv/gg_textbox.h"

#include "zododiv/gg_font.h"

int GG_DrawTextLines(const GG_Font_impl& font, const char* text, const GG_Rect2D& box, unsigned int align,
	const GG_Font_Style& style, float leading, const GG_FontFX* fx)
{
	const float boxWidth = box.right - box.left;
	int result = 0;
	float y = box.top - style.size;
	const char* rest = text;
	while (*rest && y >= box.bottom) {
		float width = 0;
		const int count = font.fitWordCharCount(rest, boxWidth, style, &width);
		// Without progress rest would stay put and the same text would be tried again on each
		// lower line.
		if (count <= 0) break;
		float x = box.left;
		if (align == 1) x = (box.left + box.right - width) / 2;
		if (align == 2) x = box.right - width;
		result = font.drawText(rest, x, y, static_cast<unsigned int>(count), style, fx, nullptr);
		if (result < 0) break;
		rest += count;
		y -= leading;
	}
	return result;
}
