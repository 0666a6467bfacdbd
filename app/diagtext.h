#pragma once

#include <string>

class ZodoDIV;

// The developer displays' text, drawn straight through the GUI library in its
// fixed-width font ("fixedsys.ggf", 14 units high) on the virtual 640 x 480 screen
// (origin top left, y down); colours are 0xAARRGGBB. The font is loaded on first use.
namespace DiagText {

constexpr int FONT_HEIGHT = 14;

// Releases the font; the next draw loads it again from the GUI then open.
void Close();

// One line whose baseline starts at (x, y). Throws Error "Can't load font
// 'fixedsys.ggf'" when the font cannot be loaded; nothing without a GUI.
void Draw(int x, int y, const char* text, unsigned colour);
// The advance of the text in virtual screen units; 0 without a GUI.
float Width(const char* text);
// A rectangle in the usual alpha blend, corners (x0, y0) and (x1, y1).
void FillRect(int x0, int y0, int x1, int y1, unsigned colour);
// Text wrapped at word ends into a box width units wide, top left at (x, y).
void DrawLines(int x, int y, int width, const char* text, unsigned colour);

// The number right-aligned so that its integer part, sign included, fills at least
// width characters, with decimals (0 ... 9) after the point: 7.5 with 4 and 1 gives
// "   7.5".
std::string FormatNumber(float value, int width, int decimals);

} // namespace DiagText
