// The music as the UI moves between screens, over the fake mixer: no track plays until
// a screen fades the music up or down, the countdown and the ride bring it up, the
// menus take it down, and the caption of the track that starts is queued in the menu
// font at the bottom left.
#include "audio/fakemixer.h"
#include "audio/music.h"
#include "audio/musicfiles.h"
#include "audio/sound.h"
#include "render/text.h"
#include "support/tempdir.h"
#include "support/uifixture.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace UI;

class UIMusic : public UITest {
protected:
	UIMusic()
	{
		MusicFiles::Forget();
		for (const char* name : {"music/alpine.ogg", "music/blizzard.ogg"}) Dir.Write(name, "ogg");
		Dir.Write("index.txt", "Alpine Glow\nThe Snowline Band\nHigh Passes\n2026\n\nBlizzard\nThe Snowline Band\n");
		Sound::Settings sound;
		sound.MusicDirectory = Dir / "music";
		Sound::Open(sound, Audio.MakeMixer());
		MusicSettings.UpLevel = 200;
		MusicSettings.Seed = 1;
		MusicSettings.IndexFile = Dir / "index.txt";
		Music::Open(MusicSettings);
	}
	~UIMusic() override
	{
		Music::Close();
		Sound::Close();
		MusicFiles::Forget();
	}
	void RunFor(int ms)
	{
		for (int end = Now + ms; Now < end; Now += 16) Music::Update(StepState(Now));
	}

	TempDir Dir;
	FakeAudio Audio;
	Music::Settings MusicSettings;
	int Now = 0;
};

TEST_F(UIMusic, EachScreenAsksForItsMusicLevel)
{
	RegisterAll();
	const struct Case {
		Mode from, to;
		MusicFader::State expected;
		bool keeps; // the screen has no level of its own
	} cases[] = {
		{NONE, ATTRACT, MusicFader::OUT, true}, // the attract loop leaves the music out
		{ATTRACT, MAINMENU, MusicFader::DOWN, false},
		{MAINMENU, OPTIONS, MusicFader::DOWN, true},
		{OPTIONS, SOUNDOPTIONS, MusicFader::UP, false},
		{SOUNDOPTIONS, OPTIONS, MusicFader::UP, true},
		{OPTIONS, DISPLAYOPTIONS, MusicFader::DOWN, false},
		{SHOWRUNINFO, COUNTDOWN, MusicFader::UP, false},
		{COUNTDOWN, PLAYING, MusicFader::UP, false},
		{PLAYING, SHOWCRASH, MusicFader::DOWN, false},
		{CRASHQUERY, SHOWREWIND, MusicFader::DOWN, false},
		{SHOWREWIND, RESUME, MusicFader::DOWN, false},
		{RESUME, PLAYING, MusicFader::UP, false},
		{SHOWFINISH, FINISHTOTAL, MusicFader::DOWN, false},
		{PLAYING, FINISHQUERY, MusicFader::DOWN, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(ModeName(c.from)) + " to " + ModeName(c.to));
		PutInto({c.from});
		Music::Open(MusicSettings); // the fader out
		// Start where the switch must leave the fader, or on the other side of it.
		const MusicFader::State start =
			c.keeps ? c.expected : (c.expected == MusicFader::UP ? MusicFader::DOWN : MusicFader::UP);
		if (start == MusicFader::UP) Music::FadeUp();
		if (start == MusicFader::DOWN) Music::FadeDown();
		SetMode(c.to, 0);
		EXPECT_EQ(Music::GetFader().GetState(), c.expected);
	}
}

TEST_F(UIMusic, ATrackStartsOnceTheCountdownFadesTheMusicUpAndItsCaptionIsDrawn)
{
	RegisterAll();
	PutInto({ATTRACT});
	RunFor(3000);
	EXPECT_TRUE(Audio.MusicPlayed.empty()) << "the music is out until a screen asks for it";

	SetMode(COUNTDOWN, Now);
	RunFor(2000);
	ASSERT_EQ(Audio.MusicPlayed.size(), 1u);
	EXPECT_EQ(Music::GetFader().GetLevel(), 200);

	// The caption of the track that started: four lines (empty ones skipped), each over
	// its shadow, in the menu font from 470 - 3 h down, h = the font's height + 3.
	static std::vector<std::string> drawn;
	drawn.clear();
	Overlay::RegisterChunkRenderer(Overlay::CHUNK_TEXT, [](Overlay::Chunk* chunk) {
		const auto* t = reinterpret_cast<const Text::TextChunk*>(chunk);
		char line[160];
		std::snprintf(line, sizeof line, "%d,%d font %d %06X %s", t->X, t->Y, t->Font, t->Colour & 0xFFFFFF,
			Text::ChunkText(t));
		drawn.push_back(line);
	});
	RenderMusicCaption();
	Overlay::Render(0);
	const MusicCaption::Caption* caption = Music::GetCurrentCaption();
	ASSERT_NE(caption, nullptr);
	const int h = Text::GetFontHeight(Text::FONT_MENUS) + 3;
	std::vector<std::string> expected;
	for (int i = 0; i < MusicCaption::LINE_COUNT; i++) {
		const std::string& text = caption->Lines[i];
		if (text.empty()) continue;
		const int y = 470 - 3 * h + i * h;
		expected.push_back("11," + std::to_string(y + 2) + " font 0 202020 " + text);
		expected.push_back("13," + std::to_string(y) + " font 0 B9D2FF " + text);
	}
	ASSERT_FALSE(expected.empty());
	EXPECT_EQ(drawn, expected);
	EXPECT_TRUE(caption->Lines[0] == "Alpine Glow" || caption->Lines[0] == "Blizzard") << caption->Lines[0];

	// Eight seconds later the caption has faded away.
	RunFor(8100);
	drawn.clear();
	RenderMusicCaption();
	Overlay::Render(0);
	EXPECT_TRUE(drawn.empty());
}

} // namespace
