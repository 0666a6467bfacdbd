#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One character rasterised at the requested pixel size: a coverage bitmap and its
// placement against the pen (y up from the baseline, as in FreeType).
struct RasterGlyph {
	unsigned int code = 0;
	int width = 0, height = 0;
	int bearingX = 0;   // pen to the bitmap's left column
	int bearingY = 0;   // baseline up to the bitmap's top row
	float advance = 0;  // pixels
	std::vector<uint8_t> coverage;  // width * height, rows from the top
};

struct RasterFont {
	std::vector<RasterGlyph> glyphs;  // in code order
	float lineHeight = 0;             // pixels
};

// The characters of a font file: DEFAULT (code 0, the font's missing-glyph symbol),
// printable ASCII and the Latin-1 letters. Characters the font lacks are left out.
// Fails with a message in *error.
bool RasterizeFont(const std::string& fontPath, int pixelSize, RasterFont* font, std::string* error);
