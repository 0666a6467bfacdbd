#include "app/diagtext.h"

#include "app/gameloop.h"
#include "app/guimovies.h"
#include "core/error.h"
#include "zododiv/zododiv.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace DiagText {

namespace {

const char FONT_FILE[] = "fixedsys.ggf";
// Virtual screen units per GUI unit: the 480 units of the height span the GUI's -1 ... 1.
constexpr float UNITS_PER_GUI = 240;

ZodoDIV* FontOwner = nullptr;
GG_Font* Font = nullptr;

// The GUI with the font current and sized for the virtual screen, or null.
ZodoDIV* Prepare()
{
	ZodoDIV* gui = GameLoop::GUIInstance();
	if (!gui) return nullptr;
	if (gui != FontOwner) {
		// A font belongs to the GUI that loaded it.
		Font = nullptr;
		FontOwner = nullptr;
		GameLoop::PauseInputs();
		const int result = gui->loadFont(FONT_FILE, &Font);
		GameLoop::UnpauseInputs();
		if (result != 0) throw Error::Format("Can't load font '%s'", FONT_FILE);
		FontOwner = gui;
	}
	gui->setFont(Font);
	gui->setFontSize(FONT_HEIGHT / UNITS_PER_GUI);
	gui->setFontSpacing(0);
	gui->setFontStretch(1);
	gui->setFontLeading(FONT_HEIGHT * 1.25f / UNITS_PER_GUI);
	return gui;
}

GG_FontFX Effect(unsigned colour)
{
	return {true, ((colour >> 24) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
		(colour & 0xFF) / 255.0f};
}

// Text is drawn with the usual alpha blend left on for what follows it.
void RestoreBlend()
{
	glEnable(GL_BLEND);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace

void Close()
{
	if (Font && FontOwner == GameLoop::GUIInstance()) Font->unRef();
	Font = nullptr;
	FontOwner = nullptr;
}

void Draw(int x, int y, const char* text, unsigned colour)
{
	ZodoDIV* gui = Prepare();
	if (!gui) return;
	const GG_FontFX fx = Effect(colour);
	GameLoop::GUIBegin();
	gui->drawText(text, (x - 320) / UNITS_PER_GUI, (y - 240) / -UNITS_PER_GUI, 0, &fx);
	GameLoop::GUIEnd();
	RestoreBlend();
}

float Width(const char* text)
{
	ZodoDIV* gui = Prepare();
	return gui ? gui->getTextWidth(text) * UNITS_PER_GUI : 0.0f;
}

void FillRect(int x0, int y0, int x1, int y1, unsigned colour)
{
	GameLoop::GUIBegin();
	glEnable(GL_BLEND);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	glColor4f(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
		((colour >> 24) & 0xFF) / 255.0f);
	auto gx = [](int x) { return (x - 320) / UNITS_PER_GUI; };
	auto gy = [](int y) { return (240 - y) / UNITS_PER_GUI; };
	glBegin(GL_QUADS);
	glVertex2f(gx(x0), gy(y0));
	glVertex2f(gx(x1), gy(y0));
	glVertex2f(gx(x1), gy(y1));
	glVertex2f(gx(x0), gy(y1));
	glEnd();
	glColor4f(1, 1, 1, 1);
	GameLoop::GUIEnd();
}

void DrawLines(int x, int y, int width, const char* text, unsigned colour)
{
	ZodoDIV* gui = Prepare();
	if (!gui) return;
	const GG_FontFX fx = Effect(colour);
	// The box reaches far below y: only its width limits the text.
	const GG_Rect2D box = {(x - 320) / UNITS_PER_GUI, (240 - y) / UNITS_PER_GUI, (x - 320 + width) / UNITS_PER_GUI,
		-(y + 760) / UNITS_PER_GUI};
	GameLoop::GUIBegin();
	gui->drawTextBox(text, &box, 0, &fx);
	GameLoop::GUIEnd();
	RestoreBlend();
}

std::string FormatNumber(float value, int width, int decimals)
{
	static const int POWERS[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
	const int places = std::clamp(decimals, 0, 9);
	const int widest = std::clamp(width - 1, 0, 9);
	const bool negative = value < 0;
	const float rounded = 0.5f / static_cast<float>(POWERS[places]) + std::fabs(value);
	// Values beyond int are not figures anyone reads off a display: they are clamped.
	const int whole = rounded < 2147483520.0f ? static_cast<int>(rounded) : 2147483647;
	const int fraction = static_cast<int>((rounded - static_cast<float>(whole)) * static_cast<float>(POWERS[places]));
	int pad = negative ? -1 : 0;
	for (int j = widest; j >= 1 && POWERS[j] > whole; --j) ++pad;
	char text[48];
	int length = std::snprintf(text, sizeof text, "%*s%s%d", std::max(pad, 0), "", negative ? "-" : "", whole);
	if (places > 0) std::snprintf(text + length, sizeof text - length, ".%0*d", places, std::max(fraction, 0));
	return text;
}

} // namespace DiagText
