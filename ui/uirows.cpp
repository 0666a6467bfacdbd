/*
 * Keeps a column of menu rows with a cursor and a scroll window, and turns them into the lines to
 * draw. Rows come first, because the cursor is clamped to the rows that exist. After a cursor
 * move, ScrollToCursor shifts the window, and Layout then reads the offset without changing
 * anything.
 */
#include "ui/uirows.h"

#include <algorithm>
#include <cstring>

namespace UI {

void MenuRows::Clear()
{
	// Resetting the rows below ElementCount is enough, since Set raises the count past each row it
	// writes.
	for (int i = 0; i < ElementCount; i++) Rows[i] = Row();
	ElementCount = 0;
	CursorPosition = 0;
	MaxElementWidth = 0;
	ListStartIndex = -1;
	ListEntries = 0;
	ListShowLines = DEFAULT_LIST_LINES;
	ListDisplayOffset = 0;
}

void MenuRows::Set(int row, const char* text, bool selectable, unsigned colour, int width)
{
	if (row < 0 || row >= MAX_ELEMENTS) return;
	Row& r = Rows[row];
	// A null text becomes an empty one, and the cut leaves room for the closing zero.
	const size_t length = text ? strnlen(text, MAX_ELEMENT_TEXT) : 0;
	if (length) std::memcpy(r.Text, text, length);
	r.Text[length] = 0;
	r.Selectable = selectable;
	r.Color = colour;
	const int previous = r.Width;
	r.Width = width;
	// Setting row 5 when there are 2 rows makes the count 6; rows 2 to 4 then exist as empty,
	// unselectable ones.
	ElementCount = std::max(ElementCount, row + 1);
	// Only the row set changed: the widest stays known unless it was that row and it
	// narrowed.
	if (width >= MaxElementWidth) MaxElementWidth = width;
	else if (previous == MaxElementWidth) RecomputeMaxWidth();
}

void MenuRows::RecomputeMaxWidth()
{
	MaxElementWidth = 0;
	for (int i = 0; i < ElementCount; i++) MaxElementWidth = std::max(MaxElementWidth, Rows[i].Width);
}

void MenuRows::SetCursor(int row)
{
	const int n = ElementCount;
	CursorPosition = n > 0 ? std::clamp(row, 0, n - 1) : 0;
	if (n == 0 || Rows[CursorPosition].Selectable) return;
	// Looks downwards and wraps; with no selectable row the cursor stays on the clamped one.
	for (int i = 1; i < n; i++) {
		const int candidate = (CursorPosition + i) % n;
		if (Rows[candidate].Selectable) {
			CursorPosition = candidate;
			return;
		}
	}
}

void MenuRows::Step(int direction)
{
	const int n = ElementCount;
	if (n == 0) return;
	const int start = std::clamp(CursorPosition, 0, n - 1);
	CursorPosition = start;
	// Adding n keeps the remainder from going negative: from row 0 of 5, a step of -1 gives 4.
	// Coming back to start ends the search with the cursor unmoved.
	for (int row = (start + direction + n) % n; row != start; row = (row + direction + n) % n) {
		if (Rows[row].Selectable) {
			CursorPosition = row;
			return;
		}
	}
}

void MenuRows::SetListRange(int start, int entries, int showLines)
{
	ListDisplayOffset = 0;
	ListStartIndex = start >= 0 && start < MAX_ELEMENTS ? start : -1;
	ListEntries = std::clamp(entries, 0, MAX_ELEMENTS);
	// Fewer lines could not show the cursor's row between two "<more>" lines.
	ListShowLines = std::clamp(showLines, MIN_LIST_LINES, MAX_ELEMENTS);
}

void MenuRows::ScrollToCursor()
{
	const int s = ListStartIndex, entries = ListEntries, lines = ListShowLines;
	if (s < 0 || entries <= lines || CursorPosition < s || CursorPosition >= s + entries) return;
	const int d = CursorPosition - s;
	int& offset = ListDisplayOffset;
	// With 10 entries in 5 lines and offset 0, entry 4 sets the offset to 4 - 5 + 2 = 1. Layout
	// then gives a marker, entries 2 to 4 and a marker. The last entry, 9, gives offset 5 and
	// needs no lower marker.
	if (d >= lines + offset - 1) {
		offset = d - lines + 1;
		if (d < entries - 1) offset = d - lines + 2;
	} else if (offset > 0 && d <= offset) {
		offset = std::max(d - 1, 0);
	}
}

int MenuRows::Layout(Line* out) const
{
	const int s = ListStartIndex, offset = ListDisplayOffset;
	int count = 0;
	for (int i = 0; i < ElementCount && count < MAX_ELEMENTS;) {
		if (s >= 0 && i == s && offset > 0) {
			out[count++] = Line{};
			i = s + offset + 1; // rows s ... s + offset are hidden
		} else if (s >= 0 && i != s && i == s + offset + ListShowLines - 1 && i < s + ListEntries - 1) {
			out[count++] = Line{};
			i = s + ListEntries; // the rest of the list is hidden
		} else {
			out[count++] = Line{i};
			i++;
		}
	}
	return count;
}

} // namespace UI
