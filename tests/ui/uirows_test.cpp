// A player's rows without drawing: the cursor over selectable rows with wrap-around,
// the scrolling list's window and its "<more>" lines, and the widest row kept while
// rows change.

#include "ui/uirows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using UI::MenuRows;

// Rows from a pattern: 's' selectable, '.' not.
void Build(MenuRows& rows, const std::string& pattern)
{
	rows.Clear();
	for (size_t i = 0; i < pattern.size(); i++) rows.Set(static_cast<int>(i), "row", pattern[i] == 's', UI::WHITE, 10);
}

TEST(MenuRows, TheCursorSkipsUnselectableRowsAndWrapsAtBothEnds)
{
	struct Case {
		const char* rows;
		int start;
		const char* moves; // 'u' up, 'd' down
		std::vector<int> positions;
	};
	const Case cases[] = {
		{"s.s", 0, "ddu", {2, 0, 2}},
		{"s.s", 0, "u", {2}},
		{"..s..", 2, "ud", {2, 2}},           // the only selectable row
		{"...", 1, "ud", {1, 1}},             // none: the cursor stays on its row
		{"ssss", 3, "dddd", {0, 1, 2, 3}},
		{"s..s.s", 5, "uuu", {3, 0, 5}},
		{"", 0, "ud", {0, 0}},
	};
	for (const Case& c : cases) {
		MenuRows rows;
		Build(rows, c.rows);
		rows.SetCursor(c.start);
		std::vector<int> seen;
		for (const char* m = c.moves; *m; m++) {
			if (*m == 'u') rows.MoveUp();
			else rows.MoveDown();
			seen.push_back(rows.Cursor());
		}
		EXPECT_EQ(seen, c.positions) << c.rows << " from " << c.start << " " << c.moves;
	}
}

TEST(MenuRows, SetCursorClampsThenMovesForwardToASelectableRow)
{
	struct Case {
		const char* rows;
		int asked;
		int cursor;
	};
	const Case cases[] = {
		{"s.s", 1, 2}, {"s.s", 2, 2}, {"s.s", 99, 2}, {"s.s", -5, 0}, {"ss..", 3, 0}, // wraps to the first
		{"....", 2, 2},                                                            // none: stays
		{"", 4, 0},
	};
	for (const Case& c : cases) {
		MenuRows rows;
		Build(rows, c.rows);
		rows.SetCursor(c.asked);
		EXPECT_EQ(rows.Cursor(), c.cursor) << c.rows << " at " << c.asked;
	}
}

// The drawn lines as text: "more", the entry number of a list row, or "r<row>" for a
// row outside the list.
std::string Lines(const MenuRows& rows, int start, int entries)
{
	MenuRows::Line lines[UI::MAX_ELEMENTS];
	const int count = rows.Layout(lines);
	std::string text;
	for (int i = 0; i < count; i++) {
		if (!text.empty()) text += ' ';
		if (lines[i].IsMore()) text += "more";
		else if (lines[i].Row < start || lines[i].Row >= start + entries) text += "r" + std::to_string(lines[i].Row);
		else text += std::to_string(lines[i].Row - start);
	}
	return text;
}

TEST(MenuRows, AScrolledListShowsItsWindowWithMoreLinesWhereEntriesAreHidden)
{
	struct Case {
		int entries, lines;
		std::vector<int> cursorPath; // entries the cursor visits in order
		const char* shown;           // after the last
	};
	const Case cases[] = {
		{20, 5, {0}, "0 1 2 3 more"},
		{20, 5, {4}, "more 2 3 4 more"},
		{20, 5, {19}, "more 16 17 18 19"},
		{20, 5, {19, 17}, "more 16 17 18 19"},
		{20, 5, {19, 15}, "more 15 16 17 more"},
		{20, 5, {1, 2, 3}, "0 1 2 3 more"},
		{20, 5, {4, 5, 6, 1}, "0 1 2 3 more"},
		{20, 5, {4, 5, 6, 2}, "more 2 3 4 more"},
		{5, 5, {4}, "0 1 2 3 4"}, // fits: never scrolled
		{6, 5, {5}, "more 2 3 4 5"},
	};
	for (const Case& c : cases) {
		MenuRows rows;
		for (int i = 0; i < c.entries; i++) rows.Set(i, "entry", true, UI::WHITE, 0);
		rows.SetListRange(0, c.entries, c.lines);
		for (int entry : c.cursorPath) {
			rows.SetCursor(entry);
			rows.ScrollToCursor();
		}
		EXPECT_EQ(Lines(rows, 0, c.entries), c.shown) << c.entries << " in " << c.lines << " lines, cursor on " << c.cursorPath.back();
	}
}

TEST(MenuRows, RowsBeforeAndAfterAListAreDrawnAroundItsWindow)
{
	// A caption, a blank, twelve entries in eight lines, a blank and "Cancel".
	MenuRows rows;
	rows.Set(0, "Choose:", false, UI::WHITE, 0);
	for (int i = 0; i < 12; i++) rows.Set(2 + i, "mountain", true, UI::WHITE, 0);
	rows.Set(15, "Cancel", true, UI::WHITE, 0);
	rows.SetListRange(2, 12, 8);
	rows.SetCursor(2);
	rows.ScrollToCursor();
	EXPECT_EQ(Lines(rows, 2, 12), "r0 r1 0 1 2 3 4 5 6 more r14 r15");
	rows.SetCursor(13);
	rows.ScrollToCursor();
	EXPECT_EQ(Lines(rows, 2, 12), "r0 r1 more 5 6 7 8 9 10 11 r14 r15");
	// The cursor leaving the list for "Cancel" leaves the list where it was.
	rows.MoveDown();
	EXPECT_EQ(rows.Cursor(), 15);
	rows.ScrollToCursor();
	EXPECT_EQ(Lines(rows, 2, 12), "r0 r1 more 5 6 7 8 9 10 11 r14 r15");
}

TEST(MenuRows, EveryCursorPositionOfEveryListIsShownInExactlyItsWindow)
{
	// Brute force over list lengths, windows and cursor walks: the window always holds
	// min(entries, lines) lines and the cursor's entry.
	for (int entries = 0; entries <= 14; entries++) {
		for (int lines = 3; lines <= 9; lines++) {
			MenuRows rows;
			for (int i = 0; i < entries; i++) rows.Set(i, "e", true, UI::WHITE, 0);
			rows.SetListRange(0, entries, lines);
			std::mt19937 random(static_cast<unsigned>(entries * 31 + lines));
			for (int step = 0; step < 60 && entries > 0; step++) {
				if (random() % 2) rows.MoveDown();
				else rows.MoveUp();
				rows.ScrollToCursor();
				MenuRows::Line out[UI::MAX_ELEMENTS];
				const int count = rows.Layout(out);
				EXPECT_EQ(count, std::min(entries, lines)) << entries << "/" << lines << " cursor " << rows.Cursor();
				EXPECT_TRUE(std::any_of(out, out + count, [&](const MenuRows::Line& l) { return l.Row == rows.Cursor(); }))
					<< entries << "/" << lines << " cursor " << rows.Cursor();
				for (int i = 1; i < count; i++) {
					if (!out[i].IsMore() && !out[i - 1].IsMore()) {
						EXPECT_EQ(out[i].Row, out[i - 1].Row + 1);
					}
				}
			}
		}
	}
}

TEST(MenuRows, ListRangesAreLimitedToWhatTheRowsHold)
{
	MenuRows rows;
	for (int i = 0; i < 30; i++) rows.Set(i, "e", true, UI::WHITE, 0);
	// A window of one or two lines could not show the cursor between its "<more>" lines.
	rows.SetListRange(0, 30, 1);
	rows.SetCursor(15);
	rows.ScrollToCursor();
	MenuRows::Line out[UI::MAX_ELEMENTS];
	const int count = rows.Layout(out);
	EXPECT_EQ(count, MenuRows::MIN_LIST_LINES);
	EXPECT_EQ(out[1].Row, 15);
	for (int start : {-3, 100, 5000}) {
		rows.SetListRange(start, 10, 5);
		EXPECT_EQ(rows.ListStart(), -1) << start;
	}
	rows.SetListRange(0, 1000000, 5); // entries beyond the rows: the layout still ends
	EXPECT_LE(rows.Layout(out), UI::MAX_ELEMENTS);
}

TEST(MenuRows, TextsAreCutAndRowsOutsideTheTableIgnored)
{
	MenuRows rows;
	const std::string longText(80, 'w');
	rows.Set(0, longText.c_str(), true, UI::GREY, 5);
	EXPECT_EQ(std::string(rows.Get(0).Text), longText.substr(0, UI::MAX_ELEMENT_TEXT));
	EXPECT_EQ(rows.Get(0).Color, UI::GREY);
	rows.Set(-1, "x", true, UI::WHITE, 5);
	rows.Set(UI::MAX_ELEMENTS, "x", true, UI::WHITE, 5);
	EXPECT_EQ(rows.Count(), 1);
	rows.Set(4, nullptr, false, UI::WHITE, 0);
	EXPECT_EQ(rows.Count(), 5);
	EXPECT_STREQ(rows.Get(4).Text, "");
	EXPECT_STREQ(rows.Get(2).Text, "") << "a row never set is empty";
	EXPECT_FALSE(rows.Get(2).Selectable);
}

TEST(MenuRows, TheWidestRowIsKnownAfterEveryChangeWithoutMeasuringAgain)
{
	// Against the brute-force maximum over every row, through random widening,
	// narrowing and clearing.
	std::mt19937 random(7);
	MenuRows rows;
	std::vector<int> widths(UI::MAX_ELEMENTS, 0);
	int count = 0;
	for (int step = 0; step < 3000; step++) {
		if (random() % 97 == 0) {
			rows.Clear();
			std::fill(widths.begin(), widths.end(), 0);
			count = 0;
		}
		const int row = static_cast<int>(random() % 24);
		const int width = static_cast<int>(random() % 300);
		rows.Set(row, "r", true, UI::WHITE, width);
		widths[row] = width;
		count = std::max(count, row + 1);
		EXPECT_EQ(rows.MaxWidth(), *std::max_element(widths.begin(), widths.begin() + count)) << "step " << step;
	}
}

} // namespace
