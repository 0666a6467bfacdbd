// Reading and writing of the ".ggf" font format (layout in gg_fontformat.h).

#include "zododiv/gg_file.h"
#include "zododiv/gg_font.h"
#include "zododiv/gg_fontformat.h"
#include "zododiv/gg_log.h"
#include "zododiv/gg_path.h"
#include "zododiv/gg_string.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace GG_FontFormat;

namespace {

const char LOG_PREFIX[] = "GG_Font_impl::read() -- ";

// A message and then the offending line, as two log entries.
int FailWithLine(const char* message, const char* line)
{
	// Message and line are never used as the format string, so a percent sign in a font file is
	// logged as it stands.
	GG_logf("%s%s", LOG_PREFIX, message);
	GG_logStr(line);
	return GG_ERR_SYNTAX;
}

const char* BaseName(const char* path)
{
	// Both separators count on every platform: "fonts/menus.psd" and "fonts\menus.psd" both give
	// "menus.psd".
	const char* name = path;
	for (const char* c = path; *c; ++c) {
		if (*c == '/' || *c == '\\') name = c + 1;
	}
	return name;
}

bool AppendNumber(std::string* line, float value)
{
	// The largest float has 39 digits before the point; with sign, point and four decimals that is
	// 45 characters, so only a value that is not finite fails here. The line is left unchanged
	// then.
	char text[64];
	if (!FormatNumber(value, text, sizeof text)) return false;
	*line += ' ';
	*line += text;
	return true;
}

} // namespace

int GG_Font_impl::read(GG_File* file, GG_ResourceList* resources)
{
	if (!file || !resources) return GG_ERR_INVALID_ARGUMENT;
	char line[LINE_SIZE];
	bool headerSeen = false;
	bool leadingSeen = false;
	unsigned int texture = 0;
	while (file->readLine(line, sizeof line)) {
		const size_t length = std::strlen(line);
		// The rest of a longer line would be read as a line of its own; a cut number
		// could even pass for a character definition.
		if (length == sizeof line - 1 && line[length - 1] != '\n' && file->getChar() != -1) {
			return FailWithLine("line too long in line:", line);
		}
		if (GG_String::stripComment(line)) continue;
		if (!headerSeen) {
			// Leaves headerSeen false, so a wrong first line and a file without any line end in
			// the same error below. Unlike the keywords, the header must match in case.
			if (std::strcmp(line, HEADER) != 0) break;
			headerSeen = true;
			continue;
		}
		int result = readLine(line, resources, &leadingSeen, &texture);
		// Characters and textures read so far stay in the font after an error, and Scale is not
		// updated.
		if (result != 0) return result;
	}
	if (!headerSeen) {
		GG_logf("%sbad file format, '%s' must be first non-comment line", LOG_PREFIX, HEADER);
		return GG_ERR_SYNTAX;
	}
	// Scale depends on the tallest of all glyphs, so it can be computed only after the last line.
	updateScale();
	return 0;
}

int GG_Font_impl::readLine(char* line, GG_ResourceList* resources, bool* leadingSeen, unsigned int* texture)
{
	char word[LINE_SIZE];
	char* rest = GG_String::getWord(line, word, sizeof word);
	// Must come before capitalize(), which would turn the character "a" into "A".
	const int character = CharacterOfWord(word);
	if (character != NOT_A_CHARACTER) return readCharacter(static_cast<unsigned int>(character), rest, line, *texture);

	GG_String::capitalize(word);
	if (std::strcmp(word, LEADING) == 0) {
		if (*leadingSeen) {
			GG_logf("%sLEADING defined more than once", LOG_PREFIX);
			return GG_ERR_SYNTAX;
		}
		char number[LINE_SIZE];
		float value = 0;
		if (!GG_String::getWord(rest, number, sizeof number) || !ParseNumber(number, &value)) {
			GG_logf("%sno value given to LEADING", LOG_PREFIX);
			return GG_ERR_SYNTAX;
		}
		if (!(value > 0)) {
			Leading = 0;
			GG_logf("%sillegal value read for LEADING. Must be > 0", LOG_PREFIX);
			return GG_ERR_SYNTAX;
		}
		Leading = value;
		*leadingSeen = true;
		return 0;
	}
	if (std::strcmp(word, BITMAP) == 0) return selectBitmap(rest, resources, texture);
	return FailWithLine("unknown keyword encountered in line:", line);
}

int GG_Font_impl::selectBitmap(const char* rest, GG_ResourceList* resources, unsigned int* texture)
{
	char name[LINE_SIZE];
	// Anything without quotes, NULL included, switches the texture off for the characters that
	// follow.
	if (!GG_String::getQuote(rest, name, sizeof name)) {
		*texture = 0;
		return 0;
	}
	char path[GG_FILE_NAME_SIZE];
	if (GG_BuildPath(path, sizeof path, name)) {
		// A font that returns to an earlier bitmap reuses its entry, so Textures holds one
		// reference per bitmap and not one per BITMAP line. If no path can be built, the search is
		// skipped and GG_AcquireTexture() decides.
		for (GG_Resource* resource : Textures) {
			if (resource->cmpFileName(path)) {
				*texture = static_cast<GG_Res_GLTexture*>(resource)->getTexture();
				return 0;
			}
		}
	}
	GG_Res_GLTexture* resource = nullptr;
	int result = GG_AcquireTexture(resources, name, &resource);
	if (result != 0) return result;
	// No addRef() here, unlike addTexture(): the acquired reference is the one that the destructor
	// releases.
	Textures.push_back(resource);
	*texture = resource->getTexture();
	return 0;
}

int GG_Font_impl::readCharacter(unsigned int code, char* numbers, const char* line, unsigned int texture)
{
	if (Chars[code].defined) return FailWithLine("redefinition of character in line:", line);
	// The numbers are gathered and checked before Chars is touched, so a faulty line leaves the
	// character undefined. Nine numbers, for example, are the three fields and three vertices.
	std::vector<float> values;
	char word[LINE_SIZE];
	for (char* p = numbers; p && (p = GG_String::getWord(p, word, sizeof word));) {
		float value;
		if (!ParseNumber(word, &value)) return FailWithLine("bad number in line:", line);
		values.push_back(value);
	}
	if (values.size() < CHARACTER_FIELDS) return FailWithLine("incomplete character def in line:", line);
	if ((values.size() - CHARACTER_FIELDS) % 2 != 0) return FailWithLine("incomplete vertex pair in line:", line);
	const size_t vertexCount = (values.size() - CHARACTER_FIELDS) / 2;
	// No vertices at all is valid: such a character, typically the space, only moves the pen.
	if (vertexCount > 0 && vertexCount < MIN_VERTICES) {
		return FailWithLine("Character def must have at least 3 verticies.  In line:", line);
	}
	GG_Font_CharDef& def = Chars[code];
	def.defined = true;
	def.texture = texture;
	def.baseline = values[0];
	def.left = values[1];
	def.width = values[2];
	def.vertices.clear();
	for (size_t i = 0; i < vertexCount; ++i) {
		def.vertices.push_back({values[CHARACTER_FIELDS + 2 * i], values[CHARACTER_FIELDS + 2 * i + 1]});
	}
	return 0;
}

int GG_Font_impl::write(GG_File* file) const
{
	if (!file) return GG_ERR_INVALID_ARGUMENT;
	// Composed whole before the first byte goes out: a font the reader could not read
	// back is refused instead of half-written.
	std::string text = HEADER;
	text += "\n\n";
	std::string leading = LEADING;
	if (!AppendNumber(&leading, Leading)) return GG_ERR_INVALID_ARGUMENT;
	text += leading + "\n\n";
	// Matches the initial texture of read(), so untextured characters at the start need no BITMAP
	// line. Later a line is written at each change of texture, in order of character code, so one
	// bitmap may be named several times.
	unsigned int lastTexture = 0;
	for (unsigned int code = 0; code < CHARACTER_COUNT; ++code) {
		const GG_Font_CharDef& def = Chars[code];
		if (!def.defined) continue;
		if (def.texture != lastTexture) {
			std::string bitmap = BITMAP;
			if (def.texture == 0) {
				bitmap += std::string(" ") + NO_BITMAP;
			} else {
				auto found = std::find_if(Textures.begin(), Textures.end(), [&](const GG_Resource* r) {
					// The type is checked before the cast, since the list holds base class
					// pointers.
					return r->getType() == GG_Resource::TYPE_GL_TEXTURE &&
						static_cast<const GG_Res_GLTexture*>(r)->getTexture() == def.texture;
				});
				if (found == Textures.end()) {
					GG_logStr("GG_Font_impl::write() -- texture ID does not correspond to any texture resource");
					return GG_ERR_FAILURE;
				}
				// The name is stored with the path it was found under; the font names it
				// relative to its own directory.
				bitmap += std::string(" \"") + BaseName((*found)->getFileName()) + "\"";
			}
			// 248 characters plus newline and terminator just fill the 250-byte buffer of read().
			if (bitmap.size() > MAX_LINE_LENGTH) return GG_ERR_INVALID_ARGUMENT;
			text += bitmap + "\n";
			lastTexture = def.texture;
		}
		char word[16];
		// One or two vertices are refused because readCharacter() would reject the line.
		const bool drawable = def.vertices.empty() || def.vertices.size() >= MIN_VERTICES;
		if (!drawable || !WordOfCharacter(code, word, sizeof word)) {
			GG_logf("GG_Font_impl::write() -- character %u cannot be written", code);
			return GG_ERR_INVALID_ARGUMENT;
		}
		std::string line = word;
		bool numbersOk = AppendNumber(&line, def.baseline) && AppendNumber(&line, def.left) && AppendNumber(&line, def.width);
		for (const GG_Vector2D& v : def.vertices) numbersOk = numbersOk && AppendNumber(&line, v.x) && AppendNumber(&line, v.y);
		// A number such as 100.0000 takes nine characters with its space, so a one-letter line
		// holds 27 of them: the three fields and 12 vertices.
		if (!numbersOk || line.size() > MAX_LINE_LENGTH) {
			GG_logf("GG_Font_impl::write() -- character %u does not fit a line", code);
			return GG_ERR_INVALID_ARGUMENT;
		}
		text += line + "\n";
	}
	return file->writeText(text.c_str()) == 0 ? 0 : GG_ERR_FAILURE;
}
