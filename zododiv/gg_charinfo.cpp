/*
 * Decodes one character of UTF-8 or Latin-1 text and works out which glyphs make it up. The code
 * selects a row of a fixed table, which gives a base letter, one or two accent glyphs of the font
 * and how to place them. A code without a row is shown as a single glyph. The cursor moves past
 * the character on either path, so a caller can loop over a text.
 */
#include "zododiv/gg_charinfo.h"

namespace {

constexpr unsigned char GRAVE = 96;
constexpr unsigned char FULL_STOP = 46;
constexpr unsigned char COMMA = 44;
constexpr unsigned char UNDERSCORE = 95;
constexpr int NONE = -1;

// One composed letter. A second accent has only an x offset of its own; accent2 is NONE when there
// is just one.
struct Composition {
	int code;
	unsigned char base;
	unsigned char accent;
	float x, y;
	int accent2;
	float accent2X;
	bool mirror;
	bool stroke;
	float strokeLength;
};

// The font has one accent glyph for both slants: the grave as drawn, the acute as its
// mirror image. The first code is the lowest.
constexpr Composition COMPOSITIONS[] = {
	{192, 'A', GRAVE, 0, 0.25f, NONE, 0, false, false, 0},
	{200, 'E', GRAVE, 0, 0.25f, NONE, 0, false, false, 0},
	{204, 'I', GRAVE, 0, 0.25f, NONE, 0, false, false, 0},
	{210, 'O', GRAVE, 0, 0.25f, NONE, 0, false, false, 0},
	{217, 'U', GRAVE, 0, 0.25f, NONE, 0, false, false, 0},
	{224, 'a', GRAVE, 0, 0, NONE, 0, false, false, 0},
	{232, 'e', GRAVE, 0, 0, NONE, 0, false, false, 0},
	{236, 'i', GRAVE, 0, 0, NONE, 0, false, false, 0},
	{242, 'o', GRAVE, 0, 0, NONE, 0, false, false, 0},
	{249, 'u', GRAVE, 0, 0, NONE, 0, false, false, 0},
	{211, 'O', GRAVE, 0.07f, 0.12f, NONE, 0, true, false, 0},
	{262, 'C', GRAVE, 0.07f, 0.12f, NONE, 0, true, false, 0},
	{323, 'N', GRAVE, 0.07f, 0.12f, NONE, 0, true, false, 0},
	{346, 'S', GRAVE, 0.07f, 0.12f, NONE, 0, true, false, 0},
	{377, 'Z', GRAVE, 0.07f, 0.12f, NONE, 0, true, false, 0},
	{243, 'o', GRAVE, 0.07f, -0.05f, NONE, 0, true, false, 0},
	{263, 'c', GRAVE, 0.07f, -0.05f, NONE, 0, true, false, 0},
	{324, 'n', GRAVE, 0.07f, -0.05f, NONE, 0, true, false, 0},
	{347, 's', GRAVE, 0.07f, -0.05f, NONE, 0, true, false, 0},
	{378, 'z', GRAVE, 0.07f, -0.05f, NONE, 0, true, false, 0},
	{196, 'A', FULL_STOP, -0.08f, 0.95f, FULL_STOP, 0.22f, false, false, 0},
	{214, 'O', FULL_STOP, -0.08f, 0.95f, FULL_STOP, 0.22f, false, false, 0},
	{220, 'U', FULL_STOP, -0.08f, 0.95f, FULL_STOP, 0.22f, false, false, 0},
	{228, 'a', FULL_STOP, -0.08f, 0.75f, FULL_STOP, 0.22f, false, false, 0},
	{246, 'o', FULL_STOP, -0.08f, 0.75f, FULL_STOP, 0.22f, false, false, 0},
	{252, 'u', FULL_STOP, -0.08f, 0.75f, FULL_STOP, 0.22f, false, false, 0},
	{260, 'A', COMMA, 0.18f, 0, NONE, 0, true, false, 0},
	{261, 'a', COMMA, 0.18f, 0, NONE, 0, true, false, 0},
	{280, 'E', COMMA, 0.18f, 0, NONE, 0, true, false, 0},
	{281, 'e', COMMA, 0.18f, 0, NONE, 0, true, false, 0},
	{379, 'Z', FULL_STOP, 0.07f, 0.95f, NONE, 0, false, false, 0},
	{380, 'z', FULL_STOP, 0.07f, 0.75f, NONE, 0, false, false, 0},
	{321, 'L', UNDERSCORE, 0, 0, NONE, 0, false, true, 0.6f},
	{322, 'l', UNDERSCORE, 0, 0, NONE, 0, false, true, 1.6f},
};

constexpr bool FirstCodeIsLowest()
{
	for (const Composition& c : COMPOSITIONS) {
		if (c.code < COMPOSITIONS[0].code) return false;
	}
	return true;
}
// FindComposition turns away codes below the first row's, so a lower code placed further down
// would never be found.
static_assert(FirstCodeIsLowest());

const Composition* FindComposition(int code)
{
	if (code < COMPOSITIONS[0].code) return nullptr;  // plain text never searches the table
	for (const Composition& c : COMPOSITIONS) {
		if (c.code == code) return &c;
	}
	return nullptr;
}

const GG_Font_CharDef* DefinedOrNull(const GG_Font_CharDef* chars, int code)
{
	return chars[code].defined ? &chars[code] : nullptr;
}

} // namespace

void GetCharacterInfo(CharRenderingInfo* info, const unsigned char** cursor, const GG_Font_CharDef* chars,
	const unsigned char* end)
{
	*info = CharRenderingInfo();
	// At least one byte must be left at the cursor: it is read before end is looked at.
	const unsigned char* c = *cursor;
	const unsigned char first = c[0];
	bool sequence = false;
	// Without an end the text must be zero-terminated: a lead byte in last place then sees the
	// terminator, which is no continuation byte, and counts as Latin-1.
	if (first >= 0xC0 && first <= 0xDF && (!end || c + 1 < end) && c[1] >= 0x80 && c[1] <= 0xBF) {
		// Five bits come from the lead byte and six from the next: 0xC5 0x81 gives 5 << 6 | 1 =
		// 321, the 'L' with a stroke.
		info->code = (first & 0x1F) << 6 | (c[1] & 0x3F);
		sequence = true;
		*cursor = c + 2;
	} else {
		info->code = first;
		*cursor = c + 1;
	}

	// The table goes before any glyph the font has for the code itself. The single byte 0xC4 and
	// the pair 0xC3 0x84 both give 196 and so the same row.
	const Composition* composition = FindComposition(info->code);
	if (!composition) {
		// A decoded letter the font lacks is shown as the default glyph: its lead byte
		// alone would be an unrelated Latin-1 letter.
		if (sequence) {
			// A two-byte sequence reaches codes up to 2047, so the range test has to come before
			// the lookup.
			const bool own = info->code < GG_Font_impl::CHARACTER_COUNT && chars[info->code].defined;
			info->base = own ? static_cast<unsigned char>(info->code) : GG_Font_impl::DEFAULT_CHARACTER;
		} else {
			info->base = first;
		}
		return;
	}
	info->base = composition->base;
	// An accent the font does not define becomes null; the base letter is still set.
	info->accent = DefinedOrNull(chars, composition->accent);
	info->accentX = composition->x;
	info->accentY = composition->y;
	// NONE is -1 and must not be used as an index into chars.
	if (composition->accent2 != NONE) {
		info->accent2 = DefinedOrNull(chars, composition->accent2);
		info->accent2X = composition->accent2X;
	}
	info->mirror = composition->mirror;
	info->stroke = composition->stroke;
	info->strokeLength = composition->strokeLength;
}
