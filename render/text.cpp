/*
 * Puts text on the virtual screen through the GUI's fonts, either queued or at once. The Draw
 * functions copy the text into an overlay chunk; RenderTextChunk, registered by Open, later
 * unpacks it and calls the same Render functions that serve immediate drawing. Drawing and
 * measuring both go through Prepare, which reloads the shared font table when the GUI instance has
 * changed.
 */
#include "render/text.h"

#include "core/error.h"
#include "render/overlayhost.h"
#include "zododiv/zododiv.h"

#include <cstring>
#include <new>

namespace Text {
namespace {

// Virtual screen units per GUI unit: the 480 units of the height span the GUI's -1 ... 1.
constexpr float UNITS_PER_GUI = 240;
// The GUI's line pitch is a quarter more than the font size.
constexpr float LEADING_FACTOR = 1.25f;

struct FontEntry {
	const char* File;
	float Size; // virtual screen units
	GG_Font* Font;
};
FontEntry Fonts[FONT_COUNT] = {{"menus.ggf", 18, nullptr}, {"fixedsys.ggf", 14, nullptr}, {"score.ggf", 44, nullptr}};
// The GUI instance the fonts belong to.
ZodoDIV* FontOwner = nullptr;

const unsigned GUI_ALIGNMENT[] = {0, 1, 2, 2};

bool ValidFont(int font)
{
	return font >= 0 && font < FONT_COUNT;
}

unsigned GUIAlignment(int align)
{
	// Anything outside 0 to 3 gets 0, the value ALIGN_LEFT has.
	return align >= 0 && align <= ALIGN_RIGHT_TOO ? GUI_ALIGNMENT[align] : 0;
}

ZodoDIV* CurrentGUI()
{
	const OverlayHost& host = Overlay::GetHost();
	return host.GUI ? host.GUI() : nullptr;
}

void LoadFonts(ZodoDIV* gui)
{
	// The owner stays null until all the fonts have loaded, so after a throw the next Prepare
	// starts the loading over.
	FontOwner = nullptr;
	for (FontEntry& entry : Fonts) entry.Font = nullptr;
	for (FontEntry& entry : Fonts) {
		int result = 0;
		{
			// The inner block ends this guard before the result is checked, and so before any
			// throw.
			Overlay::PausedInputs paused;
			result = gui->loadFont(entry.File, &entry.Font);
		}
		if (result != 0) {
			entry.Font = nullptr;
			throw Error::Format("Can't load font '%s'", entry.File);
		}
	}
	FontOwner = gui;
}

// The GUI with the font current and sized for the virtual screen, or null.
ZodoDIV* Prepare(int font)
{
	ZodoDIV* gui = CurrentGUI();
	if (!gui || !ValidFont(font)) return nullptr;
	if (gui != FontOwner) LoadFonts(gui);
	const float size = Fonts[font].Size;
	gui->setFont(Fonts[font].Font);
	// The GUI holds these settings, not the font, so each call sets them all again. Size 18 gives
	// 18 / 240 = 0.075, and its leading 0.09375.
	gui->setFontSize(size / UNITS_PER_GUI);
	gui->setFontSpacing(0);
	gui->setFontStretch(1);
	gui->setFontLeading(size * LEADING_FACTOR / UNITS_PER_GUI);
	return gui;
}

GG_FontFX Effect(unsigned colour)
{
	// Alpha comes first: 0x80FF0000 gives about 0.5, then 1, 0, 0.
	return {true, ((colour >> 24) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
		(colour & 0xFF) / 255.0f};
}

void Queue(int x, int y, int boxWidth, FontID font, Alignment align, const char* text, unsigned colour)
{
	if (!text) return;
	const size_t length = std::strlen(text);
	// Text this long could not fit in the overlay buffer, and leaving here keeps a huge length out
	// of the int conversion below.
	if (length >= static_cast<size_t>(Overlay::CHUNK_BUFFER_BYTES)) return;
	const int size = static_cast<int>(sizeof(TextChunk) + length + 1);
	Overlay::Chunk* header = Overlay::NewChunk(size, Overlay::CHUNK_TEXT);
	if (!header) return;
	// Building the TextChunk overwrites the header NewChunk returned, so its contents are copied
	// out first and put back as the first member.
	const Overlay::Chunk written = *header;
	TextChunk* chunk = new (header) TextChunk{written, x, y, boxWidth, font, align, colour};
	std::memcpy(reinterpret_cast<char*>(chunk + 1), text, length + 1);
}

} // namespace

const char* ChunkText(const TextChunk* chunk)
{
	return reinterpret_cast<const char*>(chunk + 1);
}

void Open()
{
	ZodoDIV* gui = CurrentGUI();
	// Without a GUI only the renderer is registered, and the first Prepare that finds one loads
	// the fonts. A failed load throws before the registration.
	if (gui && gui != FontOwner) LoadFonts(gui);
	Overlay::RegisterChunkRenderer(Overlay::CHUNK_TEXT, &RenderTextChunk);
}

void Close()
{
	// The fonts go with the GUI instance that loaded them.
	if (FontOwner && FontOwner == CurrentGUI()) {
		for (FontEntry& entry : Fonts) {
			if (entry.Font) entry.Font->unRef();
		}
	}
	// Cleared whether or not they were released above, so no pointer outlives its GUI and a later
	// Prepare loads them afresh.
	for (FontEntry& entry : Fonts) entry.Font = nullptr;
	FontOwner = nullptr;
}

void DrawString(int x, int y, FontID font, Alignment align, const char* text, unsigned colour)
{
	Queue(x, y, 0, font, align, text, colour);
}

void DrawMultiLineString(int x, int y, FontID font, Alignment align, int width, const char* text, unsigned colour)
{
	// A box without width would be taken for a single line.
	if (width <= 0) return;
	Queue(x, y, width, font, align, text, colour);
}

void RenderString(int x, int y, FontID font, Alignment align, const char* text, unsigned colour)
{
	ZodoDIV* gui = text ? Prepare(font) : nullptr;
	if (!gui) return;
	const GG_FontFX fx = Effect(colour);
	{
		Overlay::GUIDrawing drawing;
		// The screen centre (320, 240) becomes (0, 0). Dividing by a negative turns y upwards, so
		// the top left corner becomes about (-1.33, 1).
		gui->drawText(text, (x - 320) / UNITS_PER_GUI, (y - 240) / -UNITS_PER_GUI, GUIAlignment(align), &fx);
	}
	Overlay::GetScreen().RestoreBlend();
}

void RenderMultiLineString(int x, int y, FontID font, Alignment align, int width, const char* text, unsigned colour)
{
	ZodoDIV* gui = text && width > 0 ? Prepare(font) : nullptr;
	if (!gui) return;
	const GG_FontFX fx = Effect(colour);
	// The box reaches 1000 units below y: only its width limits the text.
	const GG_Rect2D box = {(x - 320) / UNITS_PER_GUI, (240 - y) / UNITS_PER_GUI, (x - 320 + width) / UNITS_PER_GUI,
		-(y + 760) / UNITS_PER_GUI};
	{
		Overlay::GUIDrawing drawing;
		gui->drawTextBox(text, &box, GUIAlignment(align), &fx);
	}
	// The block above has ended the drawing guard by now; the blend state is put back only after
	// that.
	Overlay::GetScreen().RestoreBlend();
}

void RenderTextChunk(Overlay::Chunk* header)
{
	// The extra byte is the terminating zero, so even an empty text needs it.
	if (header->Size < static_cast<int>(sizeof(TextChunk)) + 1) return;
	const TextChunk* chunk = reinterpret_cast<const TextChunk*>(header);
	const FontID font = static_cast<FontID>(chunk->Font);
	const Alignment align = static_cast<Alignment>(chunk->Align);
	// DrawString queues a width of 0 and DrawMultiLineString refuses one, so the width alone tells
	// the two kinds apart.
	if (chunk->BoxWidth != 0) {
		RenderMultiLineString(chunk->X, chunk->Y, font, align, chunk->BoxWidth, ChunkText(chunk), chunk->Colour);
	} else {
		RenderString(chunk->X, chunk->Y, font, align, ChunkText(chunk), chunk->Colour);
	}
}

float GetWidthExact(FontID font, const char* text)
{
	ZodoDIV* gui = text ? Prepare(font) : nullptr;
	// The GUI measures in its own units: a width of 0.5 becomes 120 on the virtual screen.
	return gui ? gui->getTextWidth(text) * UNITS_PER_GUI : 0.0f;
}

int GetWidth(FontID font, const char* text)
{
	return static_cast<int>(GetWidthExact(font, text));
}

int GetFontHeight(FontID font)
{
	// Comes from the table alone, so it works before any font is loaded; an unknown font gives 0.
	return ValidFont(font) ? static_cast<int>(Fonts[font].Size) : 0;
}

int GetFontBaseline(FontID font)
{
	return GetFontHeight(font);
}

} // namespace Text
