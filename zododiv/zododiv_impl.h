/*
 * Declares the concrete object behind the ZodoDIV interface, holding the fonts, text style, screen
 * rectangle and resource list in one reference-counted instance. The text calls take no font, size
 * or leading argument, so those settings live here as state that persists from one call to the
 * next. Sharing an instance therefore means sharing its text settings too.
 */
#pragma once

#include "zododiv/gg_font.h"
#include "zododiv/gg_resource.h"
#include "zododiv/zododiv.h"

#include <string>
#include <vector>

class ZodoDIV_impl : public ZodoDIV {
public:
	ZodoDIV_impl(const GG_Rect& screen, const GG_Callbacks& callbacks);
	~ZodoDIV_impl() override;
	// A copy would duplicate the reference count and the raw font pointer, so holders share one
	// instance through addRef and unRef.
	ZodoDIV_impl(const ZodoDIV_impl&) = delete;
	ZodoDIV_impl& operator=(const ZodoDIV_impl&) = delete;

	// Returns the new count: the first call on a fresh object gives 2. The increment is not
	// atomic, so calls from several threads need outside locking.
	int addRef() override { return ++RefCount; }
	int unRef() override;

	int createPlayer(GG_Movie* movie, GG_Player** player) override;
	int loadMovie(const char* name, GG_Movie** movie) override;
	int loadMovie(GG_File* file, GG_Movie** movie) override;
	int loadMovie(FILE* file, GG_Movie** movie) override;
	int loadFont(const char* name, GG_Font** font) override;
	int loadFont(GG_File* file, GG_Font** font) override;
	int loadFont(FILE* file, GG_Font** font) override;
	int setFont(GG_Font* font) override;

	int setFontSize(float size) override;
	float getFontSize() override { return Style.size; }
	int setFontSpacing(float spacing) override;
	float getFontSpacing() override { return Style.spacing; }
	int setFontStretch(float stretch) override;
	float getFontStretch() override { return Style.stretch; }
	int setFontLeading(float leading) override;
	float getFontLeading() override { return Leading; }

	float getTextWidth(const char* text) override;
	int drawText(const char* text, float x, float y, unsigned int align, const GG_FontFX* fx) override;
	int drawTextBox(const char* text, const GG_Rect2D* box, unsigned int align, const GG_FontFX* fx) override;
	int writeMovie(const char* name, GG_Movie* movie) override;
	int getScreenRect(GG_Rect* rect) override;

	float getAspectX() const { return AspectX; }
	float getAspectY() const { return AspectY; }
	// Hands out the live list, so callers can change it; getFonts gives read-only access.
	GG_ResourceList& getResources() { return Resources; }
	const GG_FontList& getFonts() const { return Fonts; }

private:
	// Starts at 1 so that the creator already holds a reference without calling addRef.
	int RefCount = 1;
	GG_SoundFunction SoundFunction;
	void* UserData;
	GG_FontList Fonts;
	// Null until a font is selected, so check it before use.
	GG_Font_impl* CurrentFont = nullptr;
	GG_Font_Style Style = {0.025f, 0, 1};
	// Kept apart from Style, so copying Style does not carry it. The default is 1.5 times the
	// 0.025 above.
	float Leading = 0.0375f;
	GG_Rect Screen;
	float AspectX = 1, AspectY = 1;
	GG_ResourceList Resources;
	// Grows with nested loads: if A loads B, it holds A, then B.
	std::vector<std::string> MoviesLoading;  // full names, outermost first
};
