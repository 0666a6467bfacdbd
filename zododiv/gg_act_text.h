#pragma once

#include "zododiv/gg_actor.h"

class GG_Font_impl;
class ZodoDIV_impl;

// One line of text in a font loaded through the owning ZodoDIV, aligned on its
// origin, in the colour of its script node.
class GG_Act_TextLine : public GG_Actor {
public:
	enum Alignment { LEFT = 0, CENTER = 1, RIGHT = 2 };

	explicit GG_Act_TextLine(ZodoDIV_impl* gui);
	~GG_Act_TextLine() override;

	int parseLine(char* line, GG_File* file) override;
	int read(GG_File* file) override;
	int write(std::string* out) const override;
	int doFrame(const GG_ActorState& state, int t, int dt) override;

	const GG_Font_impl* getFont() const { return Font; }
	int getAlignment() const { return Align; }
	const GG_Font_Style& getStyle() const { return Style; }

protected:
	// Whether a frame ending at t + dt draws at all.
	bool visible(int t, int dt) const;
	// FONT, SIZE, SPACING, ALIGN and TEXT lines, written in the reader's order.
	void writeBody(std::string* out) const;
	GG_FontFX effect(const GG_ActorState& state) const;

	ZodoDIV_impl* Gui;
	GG_Font_impl* Font = nullptr;  // one reference
	std::string FontName;          // as the file wrote it
	int Align = LEFT;
	GG_Font_Style Style = {0.1f, 0, 1};
};

// Text filled into a box line by line from its top, breaking at word ends.
class GG_Act_TextBox : public GG_Act_TextLine {
public:
	explicit GG_Act_TextBox(ZodoDIV_impl* gui);

	int parseLine(char* line, GG_File* file) override;
	int write(std::string* out) const override;
	int doFrame(const GG_ActorState& state, int t, int dt) override;

	const GG_Rect2D& getBox() const { return Box; }
	float getLeading() const { return Leading; }

private:
	GG_Rect2D Box = {-1, 1, 1, -1};
	float Leading;
};
