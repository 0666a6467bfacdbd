// The console's drawing, kept apart from its logic so that the logic tests run
// without a window. It is drawn at once, after the view's overlay, so that it stays
// above everything else.
#include "core/console.h"

#include "app/guimovies.h"
#include "render/overlay.h"
#include "render/text.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Console {

namespace {

// From the window's left edge, which a wide window puts left of the virtual screen.
int Left()
{
	float left = 0, right = 0;
	Overlay::GetVisibleEdges(&left, &right);
	return static_cast<int>(left);
}

void Line(int x, int y, const char* text)
{
	Text::RenderString(Left() + x, y, Text::FONT_FIXED, Text::ALIGN_LEFT, text, 0xFFFFFFFF);
}

} // namespace

void Render()
{
	if (!GameLoop::GUIInstance()) return;
	const int h = Text::GetFontHeight(Text::FONT_FIXED);

	if (!IsActive()) {
		std::string watch;
		if (GetWatchText(&watch)) Line(10, 20, watch.c_str());
		return;
	}

	const int n = GetVisibleLineCount();
	float left = 0, right = 0;
	Overlay::GetVisibleEdges(&left, &right);
	Overlay::FillRect(static_cast<int>(left) - 1, 0, static_cast<int>(right) + 1, n * h + 6, 0x80000000);
	// The prompt line lowest, older lines above it.
	for (int i = 0; i < n; i++) Line(0, (n - i) * h, GetLine(i));

	// The cursor sits under the character it is before: the width of the prompt line
	// less the width of what follows the cursor.
	const char* prompt = GetLine(0);
	const std::string edited = GetPromptText();
	const size_t cursor = std::min<size_t>(static_cast<size_t>(std::max(GetCursorX(), 0)), edited.size());
	const float x = Text::GetWidthExact(Text::FONT_FIXED, prompt) - Text::GetWidthExact(Text::FONT_FIXED, edited.c_str() + cursor);
	Line(static_cast<int>(x), n * h, "_");
}

} // namespace Console
