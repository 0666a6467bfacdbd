/*
 * Reads, writes and draws text actors: a single aligned line, and a box that fills with lines. The
 * box's parser offers each line to the text line's parser first and handles only what that leaves
 * over; both share the font, style and visibility test. A font is loaded while the block is read,
 * and without a font or text a frame draws nothing.
 */
#include "zododiv/gg_act_text.h"

#include "zododiv/gg_file.h"
#include "zododiv/gg_font.h"
#include "zododiv/gg_log.h"
#include "zododiv/gg_string.h"
#include "zododiv/gg_textbox.h"
#include "zododiv/zododiv_impl.h"

#include <cstring>
#include <vector>

using namespace GG_MovieFormat;

namespace {

// Numbers of the text actors are written so that they read back exactly.
void AppendNumberLine(std::string* out, const char* keyword, float value)
{
	GG_AppendLine(out, "  %s %s\n", keyword, FormatFloat(value).c_str());
}

// The quoted text with each backslash-n turned into a newline.
std::string Unescape(const char* quoted)
{
	std::string text;
	for (const char* c = quoted; *c; ++c) {
		// At the last character c[1] is the closing zero, so a single backslash at the end is kept
		// as it is.
		if (c[0] == '\\' && c[1] == 'n') {
			text += '\n';
			++c;
		} else {
			text += *c;
		}
	}
	return text;
}

// TEXT lines the reader puts back together; false when the text holds what a quoted
// piece cannot: a double quote, or a backslash before an n (read as a newline).
bool AppendTextLines(std::string* out, const std::string& text)
{
	// Tested before anything is appended, so false leaves out as it was.
	if (text.find('"') != std::string::npos || text.find("\\n") != std::string::npos) return false;
	std::string piece;
	auto flush = [&] {
		// Keeps an empty piece from being written, for an empty text or when the last piece has
		// just gone out.
		if (piece.empty()) return;
		*out += "  ";
		*out += TEXT;
		*out += " \"" + piece + "\"\n";
		piece.clear();
	};
	for (char c : text) {
		if (c == '\n') {
			// Both characters join the piece before its size is tested, so a newline mark is never
			// split over two TEXT lines; a piece may run one character past TEXT_PIECE.
			piece += "\\n";
		} else {
			piece += c;
		}
		if (piece.size() >= TEXT_PIECE) flush();
	}
	flush();
	return true;
}

} // namespace

GG_Act_TextLine::GG_Act_TextLine(ZodoDIV_impl* gui) : GG_Actor(HANG, false), Gui(gui)
{
}

GG_Act_TextLine::~GG_Act_TextLine()
{
	// Gives back the reference that loadFont supplied.
	if (Font) Font->unRef();
}

int GG_Act_TextLine::parseLine(char* line, GG_File* file)
{
	const int common = GG_Actor::parseLine(line, file);
	if (common != 0) return common;
	char word[LINE_SIZE];
	char* rest = GG_String::getWord(line, word, sizeof word);
	GG_String::capitalize(word);
	char value[LINE_SIZE] = "";
	if (rest) GG_String::getWord(rest, value, sizeof value);

	if (std::strcmp(word, SIZE) == 0 || std::strcmp(word, SPACING) == 0) {
		float number = 0;
		if (!ParseFloat(value, &number)) {
			GG_logf("error: %s needs a number, not '%s'", word, value);
			return GG_ERR_SYNTAX;
		}
		if (std::strcmp(word, SIZE) == 0) {
			Style.size = number;
		} else {
			Style.spacing = number;
		}
		return 1;
	}
	if (std::strcmp(word, ALIGN) == 0) {
		GG_String::capitalize(value);
		// The Alignment values index ALIGN_NAMES, so both must keep the same order.
		for (int align = LEFT; align <= RIGHT; ++align) {
			if (std::strcmp(value, ALIGN_NAMES[align]) == 0) {
				Align = align;
				return 1;
			}
		}
		GG_logf("error: ALIGN needs LEFT, CENTER or RIGHT, not '%s'", value);
		return GG_ERR_SYNTAX;
	}
	if (std::strcmp(word, FONT) == 0) {
		char name[LINE_SIZE];
		// A second FONT is an error, so the one reference held in Font is never overwritten.
		if (Font || !rest || !GG_String::getQuote(rest, name, sizeof name)) {
			GG_logStr(Font ? "error: a text actor takes one FONT" : "error: FONT requires a quoted filename");
			return GG_ERR_SYNTAX;
		}
		GG_Font* font = nullptr;
		const int result = Gui->loadFont(name, &font);
		if (result != 0) return result;
		Font = static_cast<GG_Font_impl*>(font);
		FontName = name;
		return 1;
	}
	if (std::strcmp(word, TEXT) == 0) {
		char quoted[LINE_SIZE];
		if (!rest || !GG_String::getQuote(rest, quoted, sizeof quoted)) {
			GG_logStr("error: TEXT requires quoted text");
			return GG_ERR_SYNTAX;
		}
		// Several TEXT lines join with nothing between them: "Hello " and "world" make "Hello
		// world". AppendTextLines relies on this when it splits a long text.
		Text += Unescape(quoted);
		return 1;
	}
	return 0;
}

int GG_Act_TextLine::read(GG_File* file)
{
	return readBlock(file, GG_ERR_SYNTAX);
}

void GG_Act_TextLine::writeBody(std::string* out) const
{
	if (Font) GG_AppendLine(out, "  %s \"%s\"\n", FONT, FontName.c_str());
	AppendNumberLine(out, SIZE, Style.size);
	AppendNumberLine(out, SPACING, Style.spacing);
	GG_AppendLine(out, "  %s %s\n", ALIGN, ALIGN_NAMES[Align]);
	// A text that cannot be written is logged and left out, but the rest of the actor is still
	// written and the call does not fail for it.
	if (!AppendTextLines(out, Text)) {
		GG_logf("GG_Movie_impl::write() -- text of actor %s dropped: it holds a double quote or a backslash before n",
			getKeyWord());
	}
}

int GG_Act_TextLine::write(std::string* out) const
{
	writeHeader(out, TEXTLINE);
	writeBody(out);
	return writeTail(out);
}

bool GG_Act_TextLine::visible(int t, int dt) const
{
	// With TOEND and a duration of 1000, a frame from 960 to 1000 is drawn and one from 980 to
	// 1020 is not.
	if (getPlayMode() == TOEND && getDuration() < t + dt) return false;
	return Font && !Text.empty();
}

GG_FontFX GG_Act_TextLine::effect(const GG_ActorState& state) const
{
	return {true, state.colour.alpha, state.colour.red, state.colour.green, state.colour.blue};
}

int GG_Act_TextLine::doFrame(const GG_ActorState& state, int t, int dt)
{
	if (!visible(t, dt)) return 0;
	// The script's spacing is added in a copy, so it does not pile up in Style from frame to
	// frame.
	const GG_Font_Style style = {Style.size, Style.spacing + state.spacing.x, Style.stretch};
	float x = 0;
	if (Align != LEFT) {
		// Measured with the same style as drawn; otherwise the extra spacing would shift the text.
		// A width of 0.6 starts at x -0.3 when centred and at -0.6 when right-aligned.
		const float width = Font->getTextWidth(Text.c_str(), style);
		x = Align == CENTER ? -width / 2 : -width;
	}
	const GG_FontFX fx = effect(state);
	return Font->drawText(Text.c_str(), x, 0, 0, style, &fx, nullptr);
}

// The base class is built first, so Style.size already has its default 0.1 and Leading starts at
// 0.125. A later SIZE line does not change it; only LEADING does.
GG_Act_TextBox::GG_Act_TextBox(ZodoDIV_impl* gui) : GG_Act_TextLine(gui), Leading(1.25f * Style.size)
{
}

int GG_Act_TextBox::parseLine(char* line, GG_File* file)
{
	const int inherited = GG_Act_TextLine::parseLine(line, file);
	if (inherited != 0) return inherited;
	char word[LINE_SIZE];
	char* rest = GG_String::getWord(line, word, sizeof word);
	GG_String::capitalize(word);
	std::vector<float> numbers;
	char value[LINE_SIZE];
	// Arguments are converted before the keyword is known, so an unknown keyword followed by a
	// word that is no number ends with this error and not with 0.
	for (char* p = rest; p && (p = GG_String::getWord(p, value, sizeof value));) {
		float number = 0;
		if (!ParseFloat(value, &number)) {
			GG_logf("error: %s needs numbers, not '%s'", word, value);
			return GG_ERR_SYNTAX;
		}
		numbers.push_back(number);
	}
	if (std::strcmp(word, RECT) == 0) {
		if (numbers.size() != 4) {
			GG_logStr("error: RECT needs left, top, right and bottom");
			return GG_ERR_SYNTAX;
		}
		Box = {numbers[0], numbers[1], numbers[2], numbers[3]};
		return 1;
	}
	if (std::strcmp(word, LEADING) == 0) {
		if (numbers.size() != 1) {
			GG_logStr("error: LEADING needs one number");
			return GG_ERR_SYNTAX;
		}
		Leading = numbers[0];
		return 1;
	}
	return 0;
}

int GG_Act_TextBox::write(std::string* out) const
{
	writeHeader(out, TEXTBOX);
	writeBody(out);
	GG_AppendLine(out, "  %s %s %s %s %s\n", RECT, FormatFloat(Box.left).c_str(), FormatFloat(Box.top).c_str(),
		FormatFloat(Box.right).c_str(), FormatFloat(Box.bottom).c_str());
	AppendNumberLine(out, LEADING, Leading);
	return writeTail(out);
}

int GG_Act_TextBox::doFrame(const GG_ActorState& state, int t, int dt)
{
	if (!visible(t, dt)) return 0;
	// The box needs a positive width and the height of at least one line. With top 1 and size 0.1,
	// a bottom of 0.95 draws nothing, since 0.9 lies below it. The negated test also turns away a
	// width that is not a number.
	if (!(Box.right - Box.left > 0) || Box.top - Style.size < Box.bottom) return 0;
	const GG_FontFX fx = effect(state);
	const int result = GG_DrawTextLines(*Font, Text.c_str(), Box, static_cast<unsigned int>(Align), Style, Leading, &fx);
	// Only errors are passed on; results from 0 upwards all become 0.
	return result < 0 ? result : 0;
}
