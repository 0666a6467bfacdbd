/*
 * Fades the music up or down to suit the UI mode and draws the music caption over the menus.
 */
#include "ui/ui.h"

#include "audio/music.h"
#include "render/text.h"

namespace UI {

void FadeMusicFor(Mode mode)
{
	switch (mode) {
	case COUNTDOWN:
	case PLAYING:
	case SOUNDOPTIONS:
		Music::FadeUp();
		break;
	case MAINMENU:
	case DISPLAYOPTIONS:
	case SHOWCRASH:
	case SHOWREWIND:
	case RESUME:
	case FINISHTOTAL:
	case FINISHQUERY:
		Music::FadeDown();
		break;
	// Any other mode leaves the music as the last fade set it.
	default:
		break;
	}
}

void RenderMusicCaption()
{
	MusicCaption::Line lines[MusicCaption::LINE_COUNT];
	if (!Music::GetCaptionLines(Text::GetFontHeight(Text::FONT_MENUS), lines)) return;
	for (const MusicCaption::Line& line : lines) {
		if (line.Text->empty()) continue;
		// The shadow goes first so that the text drawn next lies on top of it.
		Text::DrawString(line.ShadowX, line.ShadowY, Text::FONT_MENUS, Text::ALIGN_LEFT, line.Text->c_str(), line.ShadowColor);
		Text::DrawString(line.X, line.Y, Text::FONT_MENUS, Text::ALIGN_LEFT, line.Text->c_str(), line.Color);
	}
}

} // namespace UI
