/*
 * Works out how much a line of stroked capitals covers a point, so painters can sample text at any
 * resolution. The point is scaled to the glyph grid and measured against the strokes of nearby
 * letters, and the nearest distance becomes a coverage. The width uses the same letter spacing, so
 * callers can centre the text they sample.
 */
#include "tools/modelgen/lettering.h"

#include "tools/texturegen/canvas.h"
#include "tools/texturegen/shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lettering {
namespace {

// Glyphs on a grid 4 wide and 6 tall (y up), as polylines.
struct Glyph {
	char letter;
	std::vector<std::vector<Shapes::Point>> strokes;
};

const std::vector<Glyph>& Glyphs()
{
	static const std::vector<Glyph> glyphs = {
		{'A', {{{0, 0}, {0, 4}, {2, 6}, {4, 4}, {4, 0}}, {{0, 3}, {4, 3}}}},
		{'D', {{{0, 0}, {0, 6}, {2.5, 6}, {4, 4.5}, {4, 1.5}, {2.5, 0}, {0, 0}}}},
		{'E', {{{4, 0}, {0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}}},
		{'F', {{{0, 0}, {0, 6}, {4, 6}}, {{0, 3}, {3, 3}}}},
		{'G', {{{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2.5}, {2.5, 2.5}}}},
		{'H', {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}}},
		{'I', {{{2, 0}, {2, 6}}, {{1, 0}, {3, 0}}, {{1, 6}, {3, 6}}}},
		{'L', {{{0, 6}, {0, 0}, {4, 0}}}},
		{'N', {{{0, 0}, {0, 6}, {4, 0}, {4, 6}}}},
		{'O', {{{1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 1}, {3, 0}, {1, 0}}}},
		{'R', {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}, {{2, 3}, {4, 0}}}},
		{'S', {{{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 4}, {1, 3}, {3, 3}, {4, 2}, {4, 1}, {3, 0}, {1, 0}, {0, 1}}}},
		{'T', {{{0, 6}, {4, 6}}, {{2, 6}, {2, 0}}}},
		{'U', {{{0, 6}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 6}}}},
		{'P', {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}}},
		{'K', {{{0, 0}, {0, 6}}, {{4, 6}, {0, 2}}, {{1.4, 3.4}, {4, 0}}}},
	};
	return glyphs;
}

constexpr double ADVANCE = 5.5; // grid units from one letter to the next

} // namespace

double Width(const std::string& text, double capHeight)
{
	// The size is unsigned, so taking one from an empty text would wrap to a huge number.
	if (text.empty()) return 0;
	// The last letter counts only its own 4 units: four letters at cap height 0.6 give (16.5 + 4)
	// * 0.1 = 2.05.
	return (ADVANCE * (text.size() - 1) + 4.0) * capHeight / 6.0;
}

double Coverage(const std::string& text, double x, double y, double capHeight, double stroke)
{
	const double unit = capHeight / 6.0;
	const double gx = x / unit, gy = y / unit;
	const double half = 0.5 * stroke / unit;
	// Stays this large if no glyph is found nearby, which gives a coverage of 0.
	double nearest = 1e9;
	const int index = int(std::floor(gx / ADVANCE));
	// Strokes reach past their letter's cell, so neighbours count too: gx = 5.4 has index 0, yet
	// an H in second place begins at 5.5.
	for (int i = std::max(0, index - 1); i <= index + 1 && i < int(text.size()); i++) {
		for (const Glyph& g : Glyphs()) {
			if (g.letter != text[size_t(i)]) continue;
			const Shapes::Point p{gx - i * ADVANCE, gy};
			for (const auto& line : g.strokes) {
				for (size_t k = 0; k + 1 < line.size(); k++) nearest = std::min(nearest, Shapes::SegmentDistance(p, line[k], line[k + 1]));
			}
		}
	}
	// A soft edge a tenth of a stroke wide.
	return 1.0 - SmoothStep(half * 0.9, half * 1.1, nearest);
}

} // namespace Lettering
