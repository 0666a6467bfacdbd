#pragma once

// Text helpers shared by the font and movie readers. All work on NUL-terminated
// texts; white space is space, tab, newline and carriage return. Copying functions
// take the size of their output buffer and never write past it.
class GG_String {
public:
	static bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

	static char* skipWhiteSpace(char* text);
	static char* skipToWhiteSpace(char* text);
	// Skips white space, one word and the white space after it.
	static char* skipNextWord(char* text);
	// Copies the next word (cut to outputSize - 1 characters) and returns the position
	// after it; with no word left, output becomes empty and the result is null.
	static char* getWord(char* text, char* output, int outputSize);
	// Copies the text between the first two double quotes (cut to outputSize - 1
	// characters); false when there are fewer than two.
	static bool getQuote(const char* text, char* output, int outputSize);
	// Cuts the line at the first "//" outside a pair of double quotes or at the first
	// newline, trims both ends; true when nothing is left.
	static bool stripComment(char* line);
	static void trimWhiteSpace(char* text);
	// True when the line holds only spaces and tabs up to its end, a newline or "//".
	static bool isComment(const char* line);
	static void capitalize(char* text);
	static void lowerCase(char* text);
	// For a text of at least 3 characters, the part after the last backslash at index 1
	// or later; otherwise the text itself.
	static char* skipDOSPath(char* text);
	// The first quoted text: its first character (after the quote) and length, or null.
	static char* findQuote(char* text, int* length);
	static char* findChar(char* text, char c);
	// True when the n-th word (from 0) of text begins with word.
	static bool cmpWord(const char* text, int n, const char* word);
	static bool cmpFirstWord(const char* text, const char* word) { return cmpWord(text, 0, word); }
};
