// The console's drawing, kept apart from its logic so that the logic tests run
// without a window.
#include "core/console.h"

#include "app/diagtext.h"
#include "app/guimovies.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Console {

void Render()
{
	if (!GameLoop::GUIInstance()) return;
	const unsigned WHITE = 0xFFFFFFFF;
	const int h = DiagText::FONT_HEIGHT;

	if (!IsActive()) {
		std::string watch;
		if (GetWatchText(&watch)) DiagText::Draw(10, 20, watch.c_str(), WHITE);
		return;
	}

	const int n = GetVisibleLineCount();
	DiagText::FillRect(0, 0, 640, n * h + 6, 0x80000000);
	// The prompt line lowest, older lines above it.
	for (int i = 0; i < n; i++) DiagText::Draw(0, (n - i) * h, GetLine(i), WHITE);

	// The cursor sits under the character it is before: the width of the prompt line
	// less the width of what follows the cursor.
	const char* prompt = GetLine(0);
	const std::string edited = GetPromptText();
	const size_t cursor = std::min<size_t>(static_cast<size_t>(std::max(GetCursorX(), 0)), edited.size());
	const float x = DiagText::Width(prompt) - DiagText::Width(edited.c_str() + cursor);
	DiagText::Draw(static_cast<int>(x), n * h, "_", WHITE);
}

} // namespace Console
