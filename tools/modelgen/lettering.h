#pragma once

#include <string>

// Block capitals for signs and banners, drawn as strokes so any size stays sharp.
namespace Lettering {

// How much of the point (x, y) a line of text covers, 0 ... 1: the text starts at
// x = 0 with its baseline at y = 0 (y up), capitals capHeight tall, strokes of width
// stroke. Letters without a glyph are left blank.
double Coverage(const std::string& text, double x, double y, double capHeight, double stroke);
// The width of the text at that cap height.
double Width(const std::string& text, double capHeight);

} // namespace Lettering
