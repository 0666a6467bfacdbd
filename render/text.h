#pragma once

#include "render/overlay.h"

#include <cstddef>

// The game's three fonts and its texts on the 640 x 480 overlay screen: queued as
// overlay chunks (drawn in the order queued when the view's overlay is drawn) or drawn
// at once, measured, and times and numbers formatted for display. Colours are
// 0xAARRGGBB. Main thread only.
namespace Text {

enum FontID : int { FONT_MENUS = 0, FONT_FIXED = 1, FONT_SCORE = 2 };
constexpr int FONT_COUNT = 3;

// Left: x is the left end; centred: x is the middle; right: x is the right end.
// ALIGN_RIGHT_TOO (3) is drawn as ALIGN_RIGHT.
enum Alignment : int { ALIGN_LEFT = 0, ALIGN_CENTRE = 1, ALIGN_RIGHT = 2, ALIGN_RIGHT_TOO = 3 };

// A text chunk: this record, then the text with its terminating zero.
struct TextChunk {
	Overlay::Chunk Header;
	int X, Y;      // the start of the baseline; the box's top left when BoxWidth > 0
	int BoxWidth;  // 0: a single line
	int Font;      // a FontID
	int Align;     // an Alignment
	unsigned Colour;
};
const char* ChunkText(const TextChunk* chunk);

// Loads "menus.ggf", "fixedsys.ggf" and "score.ggf" from the GUI (nothing without one;
// they are loaded again whenever another GUI instance is in use) and registers the
// text chunk renderer. Throws Error "Can't load font '<file>'".
void Open();
// Forgets the fonts (the GUI instance they belong to is being released).
void Close();

// Queued; dropped silently when the overlay's buffer is full.
void DrawString(int x, int y, FontID font, Alignment align, const char* text, unsigned colour);
// Queued, wrapped at word ends into a box `width` units wide whose top left is (x, y).
void DrawMultiLineString(int x, int y, FontID font, Alignment align, int width, const char* text, unsigned colour);
// Drawn at once on the current viewport's virtual screen (for what must come after
// every queued chunk, such as the console).
void RenderString(int x, int y, FontID font, Alignment align, const char* text, unsigned colour);
void RenderMultiLineString(int x, int y, FontID font, Alignment align, int width, const char* text, unsigned colour);
// The type 1 overlay renderer.
void RenderTextChunk(Overlay::Chunk* chunk);

// In virtual screen units, truncated; 0 without a GUI. The fixed-width font's advance
// is the same for every character.
int GetWidth(FontID font, const char* text);
float GetWidthExact(FontID font, const char* text);
// The font's size: 18, 14 and 44 units.
int GetFontHeight(FontID font);
int GetFontBaseline(FontID font);

// Formatting into a buffer of `size` bytes (always terminated, cut to fit); each
// returns the length written.
// Minutes, seconds and hundredths: 83 456 ms gives "1:23.45", 5 000 ms "5.00";
// negative times are shown with a leading "-".
int FormatTime(char* out, size_t size, int ms);
// The integer part, its sign included, right-aligned in at least `width` characters
// (1 ... 10), then `decimals` (0 ... 9) after the point, rounded half up: 7.5 with
// width 4 and one decimal gives "   7.5". Values beyond the range of int are clamped.
int FormatNumber(char* out, size_t size, float value, int width, int decimals);

} // namespace Text
