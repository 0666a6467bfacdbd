/*
 * Converts between the words of a font file and their values, one pair of functions for characters
 * and one for numbers. Each pair accepts what its partner writes, and failures are reported by the
 * return value, without logging.
 */
#include "zododiv/gg_fontformat.h"

#include "zododiv/gg_string.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace GG_FontFormat {

namespace {

bool EqualsIgnoringCase(const char* word, const char* keyword)
{
	// Only the word is capitalized, so the keyword must be given in capitals.
	char upper[LINE_SIZE];
	if (std::strlen(word) >= sizeof upper) return false;
	std::strcpy(upper, word);
	GG_String::capitalize(upper);
	return std::strcmp(upper, keyword) == 0;
}

} // namespace

int CharacterOfWord(const char* word)
{
	// A single byte is taken as it is, so "a" and "A" are distinct characters.
	if (word[0] && !word[1]) return static_cast<unsigned char>(word[0]);
	if (EqualsIgnoringCase(word, DEFAULT_NAME)) return 0;
	if (EqualsIgnoringCase(word, SPACE_NAME)) return ' ';
	return NOT_A_CHARACTER;
}

bool WordOfCharacter(unsigned int code, char* word, size_t size)
{
	const char* name = nullptr;
	char single[2] = {static_cast<char>(code), '\0'};
	if (code == 0) {
		name = DEFAULT_NAME;
	} else if (code == ' ') {
		name = SPACE_NAME;
	} else if (code < 256 && !GG_String::isWhiteSpace(static_cast<char>(code))) {
		name = single;
	}
	if (!name || std::strlen(name) >= size) return false;
	std::strcpy(word, name);
	return true;
}

bool FormatNumber(float value, char* text, size_t size)
{
	if (!std::isfinite(value) || size == 0) return false;
	// Independent of the locale, but to_chars() writes no terminator, so one byte is held back for
	// it.
	std::to_chars_result result = std::to_chars(text, text + size - 1, value, std::chars_format::fixed, 4);
	if (result.ec != std::errc()) return false;
	*result.ptr = '\0';
	return true;
}

bool ParseNumber(const char* word, float* value)
{
	// from_chars() knows no leading "+", so it is skipped here; the next test then refuses "+-5".
	const char* start = word[0] == '+' ? word + 1 : word;
	const char* end = word + std::strlen(word);
	if (start == end || (*start == '-' && start != word)) return false;
	std::from_chars_result result = std::from_chars(start, end, *value, std::chars_format::general);
	// Rejects trailing characters as in "12x", and also "inf" and "nan", which from_chars()
	// accepts.
	return result.ec == std::errc() && result.ptr == end && std::isfinite(*value);
}

} // namespace GG_FontFormat
