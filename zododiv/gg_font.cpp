/*
 * Draws, measures and wraps text whose characters are polygons. The text loops step through the
 * bytes with GetCharacterInfo(), which yields a base character plus optional accents; drawText()
 * and getTextWidth() then move on by advance(), the two fit methods by getCharWidth(). Glyph
 * coordinates are in bitmap units and reach screen units through Scale, so updateScale() has to
 * run after the character definitions change. The font counts its references and leaves its
 * owner's list on the last release.
 */
#include "zododiv/gg_font.h"

#include "zododiv/gg_charinfo.h"
#include "zododiv/gg_renderer.h"

#include <algorithm>
#include <cstring>

namespace {

// Binds only on a change of texture; the first glyph always binds, so an outline
// glyph (texture 0) never picks up whatever texture the host left bound.
class TextureBinder {
public:
	explicit TextureBinder(GG_Renderer* renderer) : Renderer(renderer) {}

	void bind(unsigned int texture)
	{
		if (Bound && texture == Current) return;
		Renderer->bindTexture(texture);
		Current = texture;
		Bound = true;
	}

private:
	GG_Renderer* Renderer;
	unsigned int Current = 0;
	bool Bound = false;
};

bool IsLineBreak(unsigned char c)
{
	return c == '\n' || c == '\r';
}

// Bytes of the line break at text (a "\r\n" pair counts as one break).
int LineBreakLength(const unsigned char* text)
{
	return text[0] == '\r' && text[1] == '\n' ? 2 : 1;
}

size_t TextLength(const char* text, unsigned int count)
{
	// A count beyond the end of the text is harmless: strnlen() stops at the terminator.
	return count ? strnlen(text, count) : std::strlen(text);
}

} // namespace

GG_Font_impl::GG_Font_impl(GG_FontList* owner) : Owner(owner)
{
}

GG_Font_impl::~GG_Font_impl()
{
	std::vector<GG_Resource*> textures;
	// The member is emptied before the first release, so code reached from unRef() cannot see a
	// half-released list.
	textures.swap(Textures);
	for (GG_Resource* texture : textures) texture->unRef();
}

int GG_Font_impl::unRef()
{
	// The count is kept in a local because the member is gone after delete. A new font starts at 0
	// references, so its creator has to call addRef() before anything pairs it with unRef().
	int count = --RefCount;
	if (count <= 0) {
		if (Owner) Owner->erase(std::remove(Owner->begin(), Owner->end(), this), Owner->end());
		delete this;
	}
	return count;
}

void GG_Font_impl::addTexture(GG_Res_GLTexture* texture)
{
	texture->addRef();
	Textures.push_back(texture);
}

int GG_Font_impl::setCharDef(unsigned int code, const GG_Font_CharDef& def)
{
	if (code >= CHARACTER_COUNT) return GG_ERR_INVALID_ARGUMENT;
	// Neither Scale nor Textures follows from this copy: a taller glyph needs updateScale(), and a
	// texture name needs its resource added by addTexture(), or write() fails on it.
	Chars[code] = def;
	return 0;
}

int GG_Font_impl::getCharDef(unsigned int code, GG_Font_CharDef* def) const
{
	if (code >= CHARACTER_COUNT || !def) return GG_ERR_INVALID_ARGUMENT;
	*def = Chars[code];
	return 0;
}

void GG_Font_impl::updateScale()
{
	// With a baseline of 100 and a topmost vertex at v = 60 the tallest glyph is 40 and Scale
	// becomes 0.025. Vertices below the baseline give negative heights and never count; a font
	// with no height at all keeps its old Scale, which avoids a division by zero.
	float tallest = 0;
	for (const GG_Font_CharDef& def : Chars) {
		if (!def.defined) continue;
		for (const GG_Vector2D& v : def.vertices) tallest = std::max(tallest, def.baseline - v.y);
	}
	if (tallest > 0) Scale = 1 / tallest;
}

float GG_Font_impl::advance(unsigned int base, const GG_Font_Style& style) const
{
	// An undefined character draws nothing itself but moves the pen by the width of the DEFAULT
	// character.
	const GG_Font_CharDef& def = Chars[base].defined ? Chars[base] : Chars[DEFAULT_CHARACTER];
	return (def.width * Scale + style.spacing) * style.size * style.stretch;
}

float GG_Font_impl::getCharWidth(unsigned int code, const GG_Font_Style& style) const
{
	if (code >= CHARACTER_COUNT) return 0;
	// No fallback to DEFAULT here, unlike advance(): an undefined character has width 0 and
	// contributes just the spacing.
	return (Chars[code].width * Scale + style.spacing) * style.size * style.stretch;
}

namespace {

struct PolygonPlacement {
	float penX, baselineY;
	float scale, size, stretch;
	float offsetX, offsetY;  // glyph units
	bool mirror;
};

void DrawPolygon(GG_Renderer* renderer, const GG_Font_CharDef& def, const PolygonPlacement& at)
{
	if (def.vertices.empty()) return;
	float middle = 0;
	if (at.mirror) {
		auto [low, high] = std::minmax_element(def.vertices.begin(), def.vertices.end(),
			[](const GG_Vector2D& a, const GG_Vector2D& b) { return a.x < b.x; });
		// Mirroring flips the texture inside an unchanged outline: with u from 10 to 30 the middle
		// is 20, so the vertex at 10 samples 30.
		middle = (low->x + high->x) / 2;
	}
	renderer->beginPolygon();
	for (const GG_Vector2D& v : def.vertices) {
		const float u = at.mirror ? 2 * middle - v.x : v.x;
		// The offsets are added after scaling, so they are fractions of the text size: at size 16
		// an offsetX of 0.1 moves the glyph 1.6 to the right before stretch.
		const float x = at.penX + at.size * (at.scale * (v.x - def.left) + at.offsetX) * at.stretch;
		const float y = at.baselineY + ((def.baseline - v.y) * at.scale + at.offsetY) * at.size;
		renderer->vertex(u, v.y, x, y);
	}
	renderer->endPolygon();
}

// The bar of a letter such as the Polish l: an untextured quadrilateral rising to the right.
void DrawStroke(GG_Renderer* renderer, float pen, float y, float advance, float length, float size)
{
	// Both long edges climb 0.3 of the size, and the bar is 0.08 of it thick. Its ends follow the
	// advance, so it widens with the letter.
	renderer->beginPolygon();
	renderer->vertex(pen - 0.03f * advance, y + 0.3f * size);
	renderer->vertex(pen + length * advance, y + 0.6f * size);
	renderer->vertex(pen + length * advance, y + 0.68f * size);
	renderer->vertex(pen - 0.03f * advance, y + 0.38f * size);
	renderer->endPolygon();
}

} // namespace

int GG_Font_impl::drawText(const char* text, float x, float y, unsigned int count, const GG_Font_Style& style,
	const GG_FontFX* fx, float* penOut) const
{
	// Returning before beginText() keeps the beginText() and endText() calls paired. The negated
	// test also refuses a NaN size.
	if (!text || !(style.size > 0)) return GG_ERR_INVALID_ARGUMENT;
	GG_Renderer* renderer = GG_GetRenderer();
	if (fx && fx->colorOverride) {
		renderer->beginText(fx->red, fx->green, fx->blue, fx->alpha);
	} else {
		renderer->beginText(1, 1, 1, 1);
	}
	TextureBinder binder(renderer);
	const unsigned char* cursor = reinterpret_cast<const unsigned char*>(text);
	const unsigned char* end = cursor + TextLength(text, count);
	float pen = x;
	while (cursor < end) {
		CharRenderingInfo info;
		// The end goes along because text cut off by count need not have a terminator there.
		GetCharacterInfo(&info, &cursor, Chars, end);
		const GG_Font_CharDef& def = Chars[info.base];
		const float width = advance(info.base, style);
		PolygonPlacement at = {pen, y, Scale, style.size, style.stretch, 0, 0, false};
		if (def.defined) {
			binder.bind(def.texture);
			DrawPolygon(renderer, def, at);
		}
		if (info.accent && info.stroke) {
			// The stroke's vertices carry no texture coordinates, so the letter's own texture must
			// be unbound first.
			binder.bind(0);
			DrawStroke(renderer, pen, y, width, info.strokeLength, style.size);
		} else if (info.accent) {
			binder.bind(info.accent->texture);
			at.offsetX = info.accentX;
			at.offsetY = info.accentY;
			at.mirror = info.mirror;
			DrawPolygon(renderer, *info.accent, at);
		}
		if (info.accent2) {
			binder.bind(info.accent2->texture);
			at.offsetX = info.accent2X;
			at.offsetY = info.accentY;
			// The placement is reused from the first accent, whose mirroring must not carry over;
			// both accents share accentY.
			at.mirror = false;
			DrawPolygon(renderer, *info.accent2, at);
		}
		pen += width;
	}
	if (penOut) *penOut = pen;
	renderer->endText();
	return 0;
}

float GG_Font_impl::getTextWidth(const char* text, const GG_Font_Style& style) const
{
	if (!text) return 0;
	const unsigned char* cursor = reinterpret_cast<const unsigned char*>(text);
	float width = 0;
	while (*cursor) {
		CharRenderingInfo info;
		GetCharacterInfo(&info, &cursor, Chars);
		// Same step as the pen takes in drawText(), so the sum is the distance the pen travels.
		width += advance(info.base, style);
	}
	return width;
}

int GG_Font_impl::fitWordCharCount(const char* text, float width, const GG_Font_Style& style, float* widthOut) const
{
	float dummy;
	float& fitted = widthOut ? *widthOut : dummy;
	fitted = 0;
	if (!text) return 0;
	const unsigned char* start = reinterpret_cast<const unsigned char*>(text);
	if (IsLineBreak(start[0])) return LineBreakLength(start);

	const unsigned char* cursor = start;
	float total = 0;
	int breakBytes = 0;
	float breakWidth = 0;
	while (*cursor) {
		if (IsLineBreak(*cursor)) {
			// The break's bytes are consumed but add no width, while spaces just before it do
			// count, unlike at a wrap.
			fitted = total;
			return static_cast<int>(cursor - start) + LineBreakLength(cursor);
		}
		const unsigned char* before = cursor;
		CharRenderingInfo info;
		GetCharacterInfo(&info, &cursor, Chars);
		const float charWidth = getCharWidth(info.base, style);
		// A space ends the piece even when it would not fit itself: it is not drawn
		// at the end of a line, and the next line should not begin with it.
		if (info.code == ' ' || info.code == '\t') {
			// Recorded before the fit test. With characters 10 wide, "ab cd" in a width of 30
			// overflows at "c" and returns 3 bytes of width 20; a width of 20 gives the same
			// result, as the space itself overflows.
			breakBytes = static_cast<int>(cursor - start);
			breakWidth = total;
		}
		if (total + charWidth > width) {
			if (breakBytes > 0) {
				fitted = breakWidth;
				return breakBytes;
			}
			fitted = total;
			// A word with no break point is split before the character that overflows. The result
			// is 0 when not even the first character fits, so a caller looping over pieces must
			// handle that.
			return static_cast<int>(before - start);
		}
		total += charWidth;
		// Unlike a space, a hyphen is drawn, so the piece's width includes it.
		if (info.code == '-') {
			breakBytes = static_cast<int>(cursor - start);
			breakWidth = total;
		}
	}
	fitted = total;
	return static_cast<int>(cursor - start);
}

int GG_Font_impl::fitCharCount(const char* text, float width, const GG_Font_Style& style, float* widthOut) const
{
	float dummy;
	float& fitted = widthOut ? *widthOut : dummy;
	fitted = 0;
	if (!text) return 0;
	const unsigned char* start = reinterpret_cast<const unsigned char*>(text);
	const unsigned char* cursor = start;
	float total = 0;
	while (*cursor) {
		const unsigned char* before = cursor;
		CharRenderingInfo info;
		GetCharacterInfo(&info, &cursor, Chars);
		const float charWidth = getCharWidth(info.base, style);
		if (total + charWidth > width) {
			// GetCharacterInfo() has already moved past the character that does not fit, so the
			// cursor goes back. Line breaks get no special treatment here.
			cursor = before;
			break;
		}
		total += charWidth;
	}
	fitted = total;
	return static_cast<int>(cursor - start);
}
