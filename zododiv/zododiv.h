#pragma once

// ZodoDIV: the GUI library's public facade. It draws text and movies with OpenGL
// inside whatever projection the host has set and knows nothing of its host.
// No operation throws: each returns 0 or one of the negative codes below.

#include <cstdio>

class GG_File;

enum GG_Result {
	GG_OK = 0,
	GG_ERR_FAILURE = -1,
	GG_ERR_NULL_ARGUMENT = -2,
	GG_ERR_INVALID_ARGUMENT = -3,
	GG_ERR_OPEN_FAILED = -4,
	GG_ERR_UNEXPECTED_EOF = -6,
	GG_ERR_SYNTAX = -7,
	GG_ERR_ACTOR_NOT_FOUND = -8,
	GG_ERR_NO_FONT = -10,
	// Used inside the file readers only: a block ended with its END line.
	GG_BLOCK_ENDED = 2,
	// GG_File::setCurrentPath: the path is too long and was not changed.
	GG_PATH_TOO_LONG = 256,
};

// Window pixels.
struct GG_Rect {
	int x0, y0, x1, y1;
};

// GUI units, y up, so top > bottom.
struct GG_Rect2D {
	float left, top, right, bottom;
};

struct GG_Vector2D {
	float x, y;
};

// Plays a sound file for a sound actor; the library only hands it on.
typedef int (*GG_SoundFunction)(void* userData, const char* fileName, int* handle);

struct GG_Callbacks {
	GG_SoundFunction soundFunction;
	void* userData;
};

// size: height of a unit glyph in GUI units; spacing: extra advance per character in
// font units (before size); stretch: horizontal factor.
struct GG_Font_Style {
	float size, spacing, stretch;
};

// Without a record, or with colorOverride off, text is opaque white modulated by the
// font's texture.
struct GG_FontFX {
	bool colorOverride;
	float alpha, red, green, blue;
};

class GG_Font {
public:
	virtual ~GG_Font() = default;
	virtual int addRef() = 0;
	virtual int unRef() = 0;
};

class GG_Movie {
public:
	virtual ~GG_Movie() = default;
	virtual int addRef() = 0;
	virtual int unRef() = 0;
	virtual int getDuration() = 0;
	virtual int getPlayMode() = 0;
	virtual int setPlayMode(int mode) = 0;
	virtual int setActorText(int applicationID, const char* text) = 0;
};

// The running instance of a movie: a time cursor, a play mode (0 TOEND, 1 HANG,
// 2 LOOP) and a scale. play() draws inside the host's projection; hit tests take GUI
// points (the units of the movie's actors) or window pixels.
class GG_Player {
public:
	virtual ~GG_Player() = default;
	virtual int addRef() = 0;
	virtual int unRef() = 0;
	virtual GG_Movie* getMovie() = 0;
	virtual int getDuration() = 0;
	// Advances by dt ms and draws: 0, 1 when a TOEND player is already at its end
	// (nothing drawn), or a drawing error.
	virtual int play(int dt) = 0;
	virtual int stop() = 0;
	virtual int getTime() = 0;
	virtual int setTime(int time) = 0;
	virtual int setScale(float x, float y) = 0;
	virtual int getScale(GG_Vector2D* scale) = 0;
	virtual int getPlayMode() = 0;
	virtual int setPlayMode(int mode) = 0;
	virtual bool detectHiti(int px, int py, int id) = 0;
	virtual bool detectHitf(float x, float y, int id) = 0;
	virtual bool findHiti(int px, int py, int* id) = 0;
	virtual bool findHitf(float x, float y, int* id) = 0;
};

class ZodoDIV {
public:
	virtual ~ZodoDIV() = default;
	virtual int addRef() = 0;
	virtual int unRef() = 0;

	virtual int createPlayer(GG_Movie* movie, GG_Player** player) = 0;

	virtual int loadMovie(const char* name, GG_Movie** movie) = 0;
	virtual int loadMovie(GG_File* file, GG_Movie** movie) = 0;
	virtual int loadMovie(FILE* file, GG_Movie** movie) = 0;

	virtual int loadFont(const char* name, GG_Font** font) = 0;
	virtual int loadFont(GG_File* file, GG_Font** font) = 0;
	virtual int loadFont(FILE* file, GG_Font** font) = 0;

	// The current font of getTextWidth, drawText and drawTextBox; null is allowed.
	virtual int setFont(GG_Font* font) = 0;

	virtual int setFontSize(float size) = 0;
	virtual float getFontSize() = 0;
	virtual int setFontSpacing(float spacing) = 0;
	virtual float getFontSpacing() = 0;
	virtual int setFontStretch(float stretch) = 0;
	virtual float getFontStretch() = 0;
	virtual int setFontLeading(float leading) = 0;
	virtual float getFontLeading() = 0;

	virtual float getTextWidth(const char* text) = 0;
	// align: 0 left, 1 centre, 2 right of x. (x, y) is the baseline origin.
	virtual int drawText(const char* text, float x, float y, unsigned int align, const GG_FontFX* fx) = 0;
	// Fills the box line by line from its top, breaking at word ends.
	virtual int drawTextBox(const char* text, const GG_Rect2D* box, unsigned int align, const GG_FontFX* fx) = 0;

	virtual int writeMovie(const char* name, GG_Movie* movie) = 0;
	virtual int getScreenRect(GG_Rect* rect) = 0;
};

// rect is the window in pixels, normally (0, 0, width, height); callbacks may be null.
// The flags argument is not used.
int ZodoDIVCreate(const GG_Rect* rect, const GG_Callbacks* callbacks, unsigned int flags, ZodoDIV** out);
