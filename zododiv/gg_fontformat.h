#pragma once

// The ".ggf" font text format, written once for its reader and writer: a header
// line, then keyword lines and one line per character:
//
//   ZODODIVFONT 1.0
//   LEADING 1.2000
//   BITMAP "menus.psd"          (BITMAP NULL: no texture for the lines that follow)
//   DEFAULT baseline left width u v u v u v ...
//   SPACE ...                   (character 32)
//   a ...                       (any other character: the byte itself)
//
// "//" starts a comment outside double quotes; keywords ignore case.

#include <cstddef>

namespace GG_FontFormat {

constexpr char HEADER[] = "ZODODIVFONT 1.0";
constexpr char LEADING[] = "LEADING";
constexpr char BITMAP[] = "BITMAP";
constexpr char NO_BITMAP[] = "NULL";
constexpr char DEFAULT_NAME[] = "DEFAULT";
constexpr char SPACE_NAME[] = "SPACE";
// Lines are read into buffers of this size, the newline included.
constexpr int LINE_SIZE = 250;
// Longest line the writer may write, its newline excluded.
constexpr size_t MAX_LINE_LENGTH = LINE_SIZE - 2;
// Numbers per character line before the vertices: baseline, left, width.
constexpr int CHARACTER_FIELDS = 3;
// 256 characters of the longest line, with room to spare for comments: a larger
// file is not read.
constexpr unsigned long long MAX_FILE_BYTES = 1ull << 24;
constexpr int MIN_VERTICES = 3;

enum CharacterWord { NOT_A_CHARACTER = -1 };

// The character a line's first word defines (DEFAULT, SPACE or a single byte, the
// keywords in any case), or NOT_A_CHARACTER.
int CharacterOfWord(const char* word);
// The word for a character; false for one that cannot be a word (white space other
// than the space itself, or a code of 256 or more).
bool WordOfCharacter(unsigned int code, char* word, size_t size);

// Numbers are written with four decimals whatever the C locale is.
bool FormatNumber(float value, char* text, size_t size);
// A whole word as a finite number (an optional leading "+" is accepted).
bool ParseNumber(const char* word, float* value);

} // namespace GG_FontFormat
