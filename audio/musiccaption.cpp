#include "audio/musiccaption.h"

namespace MusicCaption {

namespace {

// One line without its end (LF or CRLF), keeping at most limit characters and
// skipping the rest, so an index without line ends cannot grow a caption without
// bound. False at the end of the text.
bool ReadLine(std::istream& in, size_t limit, std::string* line)
{
	line->clear();
	bool any = false;
	for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
		any = true;
		if (c == '\n')
			break;
		if (line->size() <= limit)
			line->push_back(static_cast<char>(c));
	}
	if (!line->empty() && line->back() == '\r')
		line->pop_back();
	if (line->size() > limit)
		line->resize(limit);
	return any;
}

} // namespace

std::vector<Caption> Parse(std::istream& in, int trackCount)
{
	std::vector<Caption> captions(static_cast<size_t>(trackCount > 0 ? trackCount : 0));
	std::string line;
	for (Caption& caption : captions) {
		do {
			if (!ReadLine(in, LINE_LIMITS[0], &line))
				return captions;
		} while (line.empty());
		caption.Lines[0] = line;
		for (int i = 1; i < LINE_COUNT; i++) {
			if (!ReadLine(in, LINE_LIMITS[i], &line))
				return captions;
			if (line.empty())
				break;
			caption.Lines[i] = line;
		}
	}
	return captions;
}

int Alpha(int timer)
{
	if (timer <= 0 || timer >= SHOW_TIME)
		return 0;
	if (timer > SHOW_TIME - FADE_TIME)
		return static_cast<int>((SHOW_TIME - timer) * 0.255f);
	if (timer >= FADE_TIME)
		return 255;
	return static_cast<int>(timer * 0.255f);
}

void Layout(const Caption& caption, int alpha, int fontHeight, Line out[LINE_COUNT])
{
	const int lineHeight = fontHeight + 3;
	const uint32_t a = static_cast<uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
	const uint32_t shadowAlpha = static_cast<uint32_t>(a * 0.3764706f);
	for (int i = 0; i < LINE_COUNT; i++) {
		Line& line = out[i];
		line.Text = &caption.Lines[i];
		line.X = 13;
		line.Y = 470 - 3 * lineHeight + i * lineHeight;
		line.Color = a << 24 | 0xB9D2FFu;
		line.ShadowX = 11;
		line.ShadowY = line.Y + 2;
		line.ShadowColor = shadowAlpha << 24 | 0x202020u;
	}
}

} // namespace MusicCaption
