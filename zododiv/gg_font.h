#pragma once

// Polygon fonts: every character is a polygon whose vertices are also texture
// coordinates (u, v) into the font's bitmap (v grows downward as in the bitmap). A
// character without a texture is drawn flat in the text colour.

#include "zododiv/gg_resource.h"
#include "zododiv/zododiv.h"

#include <vector>

class GG_File;

struct GG_Font_CharDef {
	bool defined = false;
	unsigned int texture = 0;   // GL texture name, 0 for none
	float baseline = 0;         // v of the character's baseline
	float left = 0;             // u of the character's origin
	float width = 0;            // advance in u units
	std::vector<GG_Vector2D> vertices;
};

class GG_Font_impl;
typedef std::vector<GG_Font_impl*> GG_FontList;

class GG_Font_impl : public GG_Font {
public:
	static constexpr int CHARACTER_COUNT = 256;
	static constexpr unsigned int DEFAULT_CHARACTER = 0;
	static constexpr unsigned int SPACE_CHARACTER = 32;

	// owner: the list the font removes itself from on its final release (may be null).
	explicit GG_Font_impl(GG_FontList* owner);
	~GG_Font_impl() override;
	GG_Font_impl(const GG_Font_impl&) = delete;
	GG_Font_impl& operator=(const GG_Font_impl&) = delete;

	int addRef() override { return ++RefCount; }
	int unRef() override;
	// Destruction by the owner list itself.
	void detachOwner() { Owner = nullptr; }

	// The ".ggf" text format: 0, -3 (no file), -4 (bitmap not readable), -7 (syntax);
	// problems are logged. Textures are shared through resources.
	int read(GG_File* file, GG_ResourceList* resources);
	// 0, -1 (a texture of no resource of the font), -3 (no file, or a character the
	// format cannot hold).
	int write(GG_File* file) const;

	// Draws the text (its first count bytes when count is not 0) with its baseline
	// origin at (x, y); the final pen x goes to penOut. -3 for a null text or a size
	// that is not positive.
	int drawText(const char* text, float x, float y, unsigned int count, const GG_Font_Style& style,
		const GG_FontFX* fx, float* penOut) const;
	float getTextWidth(const char* text, const GG_Font_Style& style) const;
	// (width * scale + spacing) * size * stretch of a definition, defined or not.
	float getCharWidth(unsigned int code, const GG_Font_Style& style) const;
	// Bytes of the next line piece that fits width, breaking after spaces, tabs and
	// hyphens, and its width; a piece ends after a line break.
	int fitWordCharCount(const char* text, float width, const GG_Font_Style& style, float* widthOut) const;
	// Bytes of the longest prefix no wider than width, and its width.
	int fitCharCount(const char* text, float width, const GG_Font_Style& style, float* widthOut) const;

	int setCharDef(unsigned int code, const GG_Font_CharDef& def);
	int getCharDef(unsigned int code, GG_Font_CharDef* def) const;
	const GG_Font_CharDef* getCharDefs() const { return Chars; }

	// The font takes one reference to the texture.
	void addTexture(GG_Res_GLTexture* texture);
	const std::vector<GG_Resource*>& getTexResources() const { return Textures; }

	float getScale() const { return Scale; }
	float getLeading() const { return Leading; }
	void setLeading(float leading) { Leading = leading; }
	// Scale = 1 / the tallest glyph (largest baseline - v), so glyphs are at most one unit.
	void updateScale();

private:
	int readLine(char* line, GG_ResourceList* resources, bool* leadingSeen, unsigned int* texture);
	int readCharacter(unsigned int code, char* numbers, const char* line, unsigned int texture);
	int selectBitmap(const char* line, GG_ResourceList* resources, unsigned int* texture);
	float advance(unsigned int base, const GG_Font_Style& style) const;

	int RefCount = 0;
	GG_FontList* Owner;
	std::vector<GG_Resource*> Textures;
	float Scale = 1;
	float Leading = 0;
	GG_Font_CharDef Chars[CHARACTER_COUNT];
};
