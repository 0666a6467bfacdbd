/*
 * Reads movie text one meaningful line at a time and converts its words to numbers and back. The
 * parsers report a bad word by returning false, and ParseTime adds a range check on top of
 * ParseInt.
 */
#include "zododiv/gg_movieformat.h"

#include "zododiv/gg_file.h"
#include "zododiv/gg_fontformat.h"
#include "zododiv/gg_log.h"
#include "zododiv/gg_string.h"
#include "zododiv/zododiv.h"

#include <charconv>
#include <cstring>

namespace GG_MovieFormat {

int ReadLine(GG_File* file, char* line, int size)
{
	while (file->readLine(line, size)) {
		const size_t length = std::strlen(line);
		// A full buffer without a newline is an error only if another character follows: with size
		// 255, a final line of 254 characters that ends the file still passes.
		if (length == static_cast<size_t>(size - 1) && line[length - 1] != '\n' && file->getChar() != -1) {
			GG_logf("error: line longer than %d characters", size - 2);
			return GG_ERR_SYNTAX;
		}
		if (!GG_String::stripComment(line)) return LINE_READ;
	}
	return LINE_EOF;
}

bool ParseInt(const char* word, int* value)
{
	const char* start = word[0] == '+' ? word + 1 : word;
	const char* end = word + std::strlen(word);
	// from_chars takes no plus, so it is skipped above; this check then keeps "+-5", a lone "+"
	// and an empty word out.
	if (start == end || (*start == '-' && start != word)) return false;
	std::from_chars_result result = std::from_chars(start, end, *value);
	return result.ec == std::errc() && result.ptr == end;
}

bool ParseFloat(const char* word, float* value)
{
	return GG_FontFormat::ParseNumber(word, value);
}

std::string FormatFloat(float value)
{
	char text[64];
	const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
	return std::string(text, result.ptr);
}

bool ParseTime(const char* word, int* value)
{
	// Parsed into a local because ParseInt can store a number and still fail, as it does with 12
	// for "12x".
	int time = 0;
	if (!ParseInt(word, &time) || time < 0 || time > MAX_TIME) return false;
	*value = time;
	return true;
}

} // namespace GG_MovieFormat
