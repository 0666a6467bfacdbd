/*
 * Scans and edits NUL-terminated text for line-based readers. The scanning functions return
 * pointers into the caller's own buffer, so a line is walked by handing each result to the next
 * call. The editing functions work in place and never make the text longer, so they need no buffer
 * size.
 */
#include "zododiv/gg_string.h"

#include <cstring>

char* GG_String::skipWhiteSpace(char* text)
{
	while (isWhiteSpace(*text)) ++text;
	return text;
}

// The terminator is not white space, so this loop has to test for it; skipWhiteSpace stops there
// without a test.
char* GG_String::skipToWhiteSpace(char* text)
{
	while (*text && !isWhiteSpace(*text)) ++text;
	return text;
}

char* GG_String::skipNextWord(char* text)
{
	return skipWhiteSpace(skipToWhiteSpace(skipWhiteSpace(text)));
}

char* GG_String::getWord(char* text, char* output, int outputSize)
{
	if (outputSize <= 0) return nullptr;
	output[0] = '\0';
	char* start = skipWhiteSpace(text);
	if (!*start) return nullptr;
	char* end = skipToWhiteSpace(start);
	size_t length = static_cast<size_t>(end - start);
	// Only the copy is cut. The result still points past the whole word, so its tail is not taken
	// for another word: "abcdef gh" with outputSize 4 gives "abc" and returns the position before
	// " gh".
	if (length > static_cast<size_t>(outputSize - 1)) length = static_cast<size_t>(outputSize - 1);
	std::memcpy(output, start, length);
	output[length] = '\0';
	return end;
}

bool GG_String::getQuote(const char* text, char* output, int outputSize)
{
	if (outputSize <= 0) return false;
	output[0] = '\0';
	const char* open = std::strchr(text, '"');
	if (!open) return false;
	const char* close = std::strchr(open + 1, '"');
	if (!close) return false;
	// Two adjacent quotes give length 0, which is an empty output and still true.
	size_t length = static_cast<size_t>(close - open - 1);
	if (length > static_cast<size_t>(outputSize - 1)) length = static_cast<size_t>(outputSize - 1);
	std::memcpy(output, open + 1, length);
	output[length] = '\0';
	return true;
}

bool GG_String::stripComment(char* line)
{
	for (char* c = line; *c; ++c) {
		if (*c == '\n') {
			*c = '\0';
			break;
		}
		if (*c == '"') {
			// A file name such as "http://..." keeps its slashes; a lone quote (the
			// character definition of '"') is an ordinary character.
			char* close = std::strchr(c + 1, '"');
			// Jumps to the closing quote, and the loop then steps past it, so a//b "x//y" is cut
			// at the first slashes but "x//y" // note keeps its quoted part.
			if (close) c = close;
			continue;
		}
		if (c[0] == '/' && c[1] == '/') {
			*c = '\0';
			break;
		}
	}
	trimWhiteSpace(line);
	return line[0] == '\0';
}

void GG_String::trimWhiteSpace(char* text)
{
	char* start = skipWhiteSpace(text);
	size_t length = std::strlen(start);
	while (length > 0 && isWhiteSpace(start[length - 1])) --length;
	// Source and target overlap in the same buffer, which memcpy does not allow.
	std::memmove(text, start, length);
	text[length] = '\0';
}

bool GG_String::isComment(const char* line)
{
	while (*line == ' ' || *line == '\t') ++line;
	return *line == '\0' || *line == '\n' || (line[0] == '/' && line[1] == '/');
}

void GG_String::capitalize(char* text)
{
	for (; *text; ++text) {
		// Only the ASCII letters change, whatever the locale; other bytes stay as they are.
		if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
	}
}

void GG_String::lowerCase(char* text)
{
	for (; *text; ++text) {
		if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
	}
}

char* GG_String::skipDOSPath(char* text)
{
	if (std::strlen(text) < 3) return text;
	// The search starts at index 1, so a result other than text itself has a backslash just before
	// it. LoadByName depends on that when it cuts there.
	char* last = std::strrchr(text + 1, '\\');
	return last ? last + 1 : text;
}

char* GG_String::findQuote(char* text, int* length)
{
	char* open = std::strchr(text, '"');
	if (!open) return nullptr;
	char* close = std::strchr(open + 1, '"');
	if (!close) return nullptr;
	// The text is not copied or terminated at the closing quote, so a caller needs the length to
	// know where it ends.
	if (length) *length = static_cast<int>(close - open - 1);
	return open + 1;
}

char* GG_String::findChar(char* text, char c)
{
	return std::strchr(text, c);
}

bool GG_String::cmpWord(const char* text, int n, const char* word)
{
	const char* c = text;
	for (int i = 0;; ++i) {
		while (isWhiteSpace(*c)) ++c;
		if (!*c) return false;
		// Compares only as many characters as word has, so "SCALE" is matched by "SC".
		if (i == n) return std::strncmp(c, word, std::strlen(word)) == 0;
		while (*c && !isWhiteSpace(*c)) ++c;
	}
}
