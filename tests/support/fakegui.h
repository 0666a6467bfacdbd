/*
 * Implements the GUI interfaces in memory: setters store their value, getters return it, and font
 * requests and drawing calls are appended to vectors that a test reads afterwards.
 * FakeGUI::loadFont makes a FakeFont and keeps it, setFont selects one, and each text call copies
 * the settings current at that moment, so later setter calls leave the record as it was.
 * createPlayer and loadMovie fail here, so a test builds its FakePlayers itself, each holding its
 * own FakeMovie.
 */
#pragma once

// Stand-ins for the GUI library's movies, players and instance, for tests of the
// overlay, text and UI modules without a window: they record what is asked of them.

#include "zododiv/zododiv.h"

#include <map>
#include <string>
#include <vector>

// Supplies the duration that FakePlayer plays against. Its PlayMode is separate from the player's:
// play() looks at the player's own mode, so setting the movie's doesn't change playback.
class FakeMovie : public GG_Movie {
public:
	int addRef() override { return ++References; }
	int unRef() override { return --References; }
	int getDuration() override { return Duration; }
	int getPlayMode() override { return PlayMode; }
	int setPlayMode(int mode) override
	{
		if (mode < 0 || mode > 2) return GG_ERR_INVALID_ARGUMENT;
		PlayMode = mode;
		return 0;
	}
	int setActorText(int id, const char* text) override
	{
		if (id == 0) return GG_ERR_INVALID_ARGUMENT;
		// A null text is stored as an empty one, since a std::string can't be built from a null
		// pointer.
		ActorTexts[id] = text ? text : "";
		return 0;
	}

	int References = 1;
	int Duration = 1000;
	int PlayMode = 0;
	std::map<int, std::string> ActorTexts;
};

// Advances like a real player: a TOEND player at its end answers 1 and draws nothing.
// Its references are counted, never freed, so a test can look at a released player.
class FakePlayer : public GG_Player {
public:
	// The duration goes into the embedded movie because play() and getDuration() read it from
	// there.
	explicit FakePlayer(int duration = 1000, std::string name = "") : Name(std::move(name)) { Movie.Duration = duration; }

	int addRef() override { return ++References; }
	int unRef() override { return --References; }
	GG_Movie* getMovie() override { return &Movie; }
	int getDuration() override { return Movie.Duration; }
	int play(int dt) override
	{
		// Recorded before the end test, so Plays includes the calls that drew nothing while Log
		// doesn't.
		Plays.push_back(dt);
		// The end is tested before the step: with a duration of 1000 and Time at 990, play(20)
		// still draws and leaves Time at 1010; the next call answers 1.
		if (PlayMode == 0 && Time >= Movie.Duration) return 1;
		Time += dt;
		// Mode 1 holds Time at the duration and goes on drawing. In mode 2 Time neither stops nor
		// wraps, so it runs past the duration.
		if (PlayMode == 1 && Time > Movie.Duration) Time = Movie.Duration;
		if (Log) Log->push_back(Name);
		return 0;
	}
	int stop() override { return 0; }
	int getTime() override { return Time; }
	int setTime(int time) override
	{
		Time = time;
		// Counts every setTime, whatever the time given, not just returns to 0.
		++Rewinds;
		return 0;
	}
	int setScale(float, float) override { return 0; }
	int getScale(GG_Vector2D* scale) override
	{
		*scale = {1, 1};
		return 0;
	}
	int getPlayMode() override { return PlayMode; }
	int setPlayMode(int mode) override
	{
		if (mode < 0 || mode > 2) return GG_ERR_INVALID_ARGUMENT;
		PlayMode = mode;
		return 0;
	}
	bool detectHiti(int, int, int) override { return false; }
	bool detectHitf(float, float, int) override { return false; }
	bool findHiti(int, int, int*) override { return false; }
	bool findHitf(float, float, int*) override { return false; }

	std::string Name;
	FakeMovie Movie;
	int References = 1;
	int PlayMode = 2;
	int Time = 0;
	int Rewinds = 0;
	std::vector<int> Plays;
	// Not owned: the vector must outlive the player's last play(). Null turns logging off.
	std::vector<std::string>* Log = nullptr; // names of the players drawn, in order
};

class FakeFont : public GG_Font {
public:
	int addRef() override { return ++References; }
	int unRef() override { return --References; }
	int References = 1;
	std::string File;
};

// Records the text calls; every glyph is `Advance` font units wide at size 1.
class FakeGUI : public ZodoDIV {
public:
	// Spacing and stretch aren't part of the record. Font stays valid only as long as the font it
	// points to, which for loaded fonts is the life of the FakeGUI.
	struct TextCall {
		std::string Text;
		float X, Y;            // drawText's point, or the box's left and top
		float Right, Bottom;   // the box's (drawTextBox only)
		unsigned Align;
		GG_FontFX Effect;
		const GG_Font* Font;
		float Size, Leading;
		bool Box;
	};

	int addRef() override { return ++References; }
	int unRef() override { return --References; }
	int createPlayer(GG_Movie*, GG_Player**) override { return GG_ERR_FAILURE; }
	int loadMovie(const char*, GG_Movie**) override { return GG_ERR_OPEN_FAILED; }
	int loadMovie(GG_File*, GG_Movie**) override { return GG_ERR_OPEN_FAILED; }
	int loadMovie(FILE*, GG_Movie**) override { return GG_ERR_OPEN_FAILED; }
	int loadFont(const char* name, GG_Font** font) override
	{
		// Logged before the refusal, so names that fail are listed too. A name loaded twice gives
		// two fonts.
		FontsAsked.push_back(name);
		if (MissingFont == name) return GG_ERR_OPEN_FAILED;
		Fonts.push_back(new FakeFont);
		Fonts.back()->File = name;
		*font = Fonts.back();
		return 0;
	}
	int loadFont(GG_File*, GG_Font**) override { return GG_ERR_OPEN_FAILED; }
	int loadFont(FILE*, GG_Font**) override { return GG_ERR_OPEN_FAILED; }
	int setFont(GG_Font* font) override
	{
		Current = font;
		return 0;
	}
	int setFontSize(float size) override
	{
		Size = size;
		return 0;
	}
	float getFontSize() override { return Size; }
	int setFontSpacing(float spacing) override
	{
		Spacing = spacing;
		return 0;
	}
	float getFontSpacing() override { return Spacing; }
	int setFontStretch(float stretch) override
	{
		Stretch = stretch;
		return 0;
	}
	float getFontStretch() override { return Stretch; }
	int setFontLeading(float leading) override
	{
		Leading = leading;
		return 0;
	}
	float getFontLeading() override { return Leading; }
	float getTextWidth(const char* text) override
	{
		++Measures;
		// Counts bytes, not characters, and leaves Spacing out: "abcd" with the default settings
		// is 4 * 0.5 * 0.1 * 1 = 0.2 wide.
		return static_cast<float>(std::string(text).size()) * Advance * Size * Stretch;
	}
	int drawText(const char* text, float x, float y, unsigned int align, const GG_FontFX* fx) override
	{
		// A null effect is recorded as a value-initialized GG_FontFX, so a test can't tell the two
		// apart.
		Calls.push_back({text, x, y, 0, 0, align, fx ? *fx : GG_FontFX{}, Current, Size, Leading, false});
		return 0;
	}
	int drawTextBox(const char* text, const GG_Rect2D* box, unsigned int align, const GG_FontFX* fx) override
	{
		Calls.push_back(
			{text, box->left, box->top, box->right, box->bottom, align, fx ? *fx : GG_FontFX{}, Current, Size, Leading, true});
		return 0;
	}
	int writeMovie(const char*, GG_Movie*) override { return GG_ERR_FAILURE; }
	int getScreenRect(GG_Rect* rect) override
	{
		*rect = Screen;
		return 0;
	}

	~FakeGUI() override
	{
		// The fonts are freed here whatever their reference counts say.
		for (FakeFont* font : Fonts) delete font;
	}

	int References = 1;
	float Size = 0.1f, Spacing = 0, Stretch = 1, Leading = 0.125f;
	float Advance = 0.5f;
	GG_Font* Current = nullptr;
	std::string MissingFont;
	std::vector<std::string> FontsAsked;
	std::vector<FakeFont*> Fonts;
	std::vector<TextCall> Calls;
	int Measures = 0;
	GG_Rect Screen = {0, 0, 1024, 768};
};
