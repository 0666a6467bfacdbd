#pragma once

#include "ui/ui.h"

// One player's rows: texts, selectable flags, colours and cached widths; the cursor,
// which moves over selectable rows only, wrapping at both ends; and a scrolling list
// (a range of the rows shown in a window of lines, with a "<more>" line standing for
// each hidden part). Plain logic: the caller measures texts.
namespace UI {

class MenuRows {
public:
	struct Row {
		char Text[MAX_ELEMENT_TEXT + 1] = {};
		bool Selectable = false;
		unsigned Color = WHITE;
		int Width = 0; // of the text in font 0, measured when set
	};
	// One drawn line: a row, or a "<more>" marker (Row -1).
	struct Line {
		int Row = -1;
		bool IsMore() const { return Row < 0; }
	};
	static constexpr int MIN_LIST_LINES = 3;

	// No rows, cursor 0, no list (offset 0, DEFAULT_LIST_LINES lines).
	void Clear();
	// Ignored outside 0 ... MAX_ELEMENTS - 1; the text is cut at MAX_ELEMENT_TEXT.
	void Set(int row, const char* text, bool selectable, unsigned colour, int width);
	const Row& Get(int row) const { return Rows[row]; }
	int Count() const { return ElementCount; }
	// The widest row's width.
	int MaxWidth() const { return MaxElementWidth; }

	void SetCursor(int row);
	int Cursor() const { return CursorPosition; }
	void MoveUp() { Step(-1); }
	void MoveDown() { Step(1); }

	// entries and showLines are limited to what the rows can hold.
	void SetListRange(int start, int entries, int showLines);
	int ListStart() const { return ListStartIndex; }
	int ListOffset() const { return ListDisplayOffset; }
	// Scrolls the list so that the cursor's row is shown, with one line of margin
	// towards a hidden part, except at the list's ends.
	void ScrollToCursor();
	// The lines to draw from the top, at most MAX_ELEMENTS; returns the count.
	int Layout(Line* out) const;

private:
	void Step(int direction);
	void RecomputeMaxWidth();

	Row Rows[MAX_ELEMENTS];
	int ElementCount = 0;
	int CursorPosition = 0;
	int MaxElementWidth = 0;
	int ListStartIndex = -1;
	int ListEntries = 0;
	int ListShowLines = DEFAULT_LIST_LINES;
	int ListDisplayOffset = 0;
};

} // namespace UI
