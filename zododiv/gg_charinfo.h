#pragma once

// Character decoding and the composition of accented letters from a base letter and
// the font's accent glyphs: 96 (grave), 46 (full stop), 44 (comma), 95 (underscore).

#include "zododiv/gg_font.h"

struct CharRenderingInfo {
	int code = 0;
	unsigned char base = 0;                       // the glyph drawn (and measured)
	const GG_Font_CharDef* accent = nullptr;      // defined accents only
	const GG_Font_CharDef* accent2 = nullptr;
	float accentY = 0, accentX = 0, accent2X = 0; // glyph units
	bool mirror = false;                          // accent texture flipped left to right
	bool stroke = false;                          // a bar through the base instead of an accent glyph
	float strokeLength = 0;
};

// Decodes the character at *cursor (never reading at or past end when end is not
// null) and moves the cursor past it. A byte below 128 is itself; 0xC0-0xDF followed
// by 0x80-0xBF is a two-byte UTF-8 sequence; any other byte is Latin-1.
void GetCharacterInfo(CharRenderingInfo* info, const unsigned char** cursor, const GG_Font_CharDef* chars,
	const unsigned char* end = nullptr);
