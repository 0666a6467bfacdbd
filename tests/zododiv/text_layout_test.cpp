/*
 * Checks text measuring, fitting and drawing, first on a font object alone and then through the
 * ZodoDIV interface. A small outline font is parsed from memory, so the expected widths can be
 * added up by hand. Drawing goes to a recording renderer, whose polygons, binds, scales and colour
 * are compared with those sums. That renderer has to be installed before anything draws, so it is
 * created ahead of the font.
 */
#include "zododiv/gg_font.h"
#include "zododiv/zododiv.h"

#include "zododiv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace zododiv_test;

namespace {

// An outline font with simple advances: DEFAULT 0.5, SPACE 0.25, a 0.5, b 1, - 0.25;
// every glyph is a box from its origin up one unit (scale 1).
const char LAYOUT_FONT[] =
	"ZODODIVFONT 1.0\n"
	"DEFAULT 1 0 0.5 0 0 0.5 0 0.5 1 0 1\n"
	"SPACE 1 0 0.25\n"
	"a 1 0 0.5 0 0 0.5 0 0.5 1 0 1\n"
	"b 1 0 1 0 0 1 0 1 1 0 1\n"
	"- 1 0 0.25 0 0.5 0.25 0.5 0.25 0.6 0 0.6\n";

class TextLayout : public testing::Test {
protected:
	TextLayout() : Font(nullptr)
	{
		GG_File* file = RamFile(LAYOUT_FONT);
		GG_ResourceList none;
		EXPECT_EQ(Font.read(file, &none), 0);
		file->close();
	}

	// Declared before Font, so it is constructed first and still installed when Font is destroyed.
	RecordingRenderer Renderer;
	GG_Font_impl Font;
	GG_Font_Style Unit = {1, 0, 1};
};

TEST_F(TextLayout, WidthsFollowSizeSpacingAndStretch)
{
	// Size 0.1, spacing 0.5, stretch 2. Spacing joins the advance before scaling, so 'b' measures
	// (1 + 0.5) * 0.1 * 2 = 0.3.
	const GG_Font_Style styled = {0.1f, 0.5f, 2};
	EXPECT_FLOAT_EQ(Font.getCharWidth('b', styled), (1 + 0.5f) * 0.1f * 2);
	EXPECT_FLOAT_EQ(Font.getCharWidth('\t', styled), 0.5f * 0.1f * 2);  // undefined: its own zero width
	EXPECT_FLOAT_EQ(Font.getCharWidth(256, styled), 0);

	EXPECT_FLOAT_EQ(Font.getTextWidth("ab", Unit), 1.5f);
	EXPECT_FLOAT_EQ(Font.getTextWidth("a b", styled), (0.5f + 0.25f + 1 + 3 * 0.5f) * 0.2f);
	EXPECT_FLOAT_EQ(Font.getTextWidth("a\tb", Unit), 2.0f);  // undefined characters advance like DEFAULT
	EXPECT_FLOAT_EQ(Font.getTextWidth("\xC3\xA4", Unit), 0.5f);  // composed from 'a'
	EXPECT_FLOAT_EQ(Font.getTextWidth("", Unit), 0);
	EXPECT_FLOAT_EQ(Font.getTextWidth(nullptr, Unit), 0);

	// The pen drawing ends at is the measured width.
	float pen = 0;
	// The pen is an absolute x, so the start of 0.25 is subtracted below. Advances of 3.25 plus 5
	// * 0.5 of spacing, times 0.2, make 1.15.
	ASSERT_EQ(Font.drawText("ab-\tb", 0.25f, 0, 0, styled, nullptr, &pen), 0);
	EXPECT_FLOAT_EQ(pen - 0.25f, Font.getTextWidth("ab-\tb", styled));
}

TEST_F(TextLayout, WordFittingBreaksAfterSpacesTabsAndHyphens)
{
	struct Case {
		const char* name;
		const char* text;
		float width;
		// Bytes the line uses up, including the space, tab or line break it ends at.
		int bytes;
		// Leaves out that trailing space, tab or line break, but counts a trailing hyphen.
		float fitted;
	};
	// In "a a a" with 1.5 the running width is 0.5, 0.75, 1.25, 1.5 and then 2, which is too wide.
	// The cut goes back to the second space: 4 bytes used, 1.25 fitted without that space.
	const Case cases[] = {
		{"empty", "", 5, 0, 0},
		{"newline first", "\nab", 5, 1, 0},
		{"carriage return first", "\rab", 5, 1, 0},
		{"CR LF first is one break", "\r\nab", 5, 2, 0},
		{"all fits", "ab", 5, 2, 1.5f},
		{"space before the limit", "ab ab", 2, 3, 1.5f},
		{"space at the limit", "ab ab", 1.6f, 3, 1.5f},
		{"no break: cut before the character", "abab", 1.6f, 2, 1.5f},
		{"exact fit", "abab", 2, 3, 2},
		{"nothing fits", "b", 0.5f, 0, 0},
		{"hyphen stays with its word", "ab-ab", 2, 3, 1.75f},
		{"last break wins", "a a a", 1.5f, 4, 1.25f},
		{"tab is a break", "a\tb", 1, 2, 0.5f},
		{"line break", "ab\nab", 5, 3, 1.5f},
		{"CR LF line break", "ab\r\nab", 5, 4, 1.5f},
		{"UTF-8 letter is not split", "\xC3\xA4" "b", 1, 2, 0.5f},
	};
	for (const Case& c : cases) {
		float fitted = -1;
		EXPECT_EQ(Font.fitWordCharCount(c.text, c.width, Unit, &fitted), c.bytes) << c.name;
		EXPECT_FLOAT_EQ(fitted, c.fitted) << c.name;
	}
}

TEST_F(TextLayout, CharacterFittingIgnoresWords)
{
	float fitted = -1;
	EXPECT_EQ(Font.fitCharCount("abab", 1.6f, Unit, &fitted), 2);
	EXPECT_FLOAT_EQ(fitted, 1.5f);
	// The space would bring the width to 0.75, so it is left over; word fitting would have used it
	// up.
	EXPECT_EQ(Font.fitCharCount("a b", 0.6f, Unit, &fitted), 1);
	EXPECT_FLOAT_EQ(fitted, 0.5f);
	EXPECT_EQ(Font.fitCharCount("ab", 100, Unit, &fitted), 2);
	EXPECT_EQ(Font.fitCharCount("b", 0.5f, Unit, &fitted), 0);
	EXPECT_FLOAT_EQ(fitted, 0);
}

TEST_F(TextLayout, ColourComesFromTheEffectRecord)
{
	// The fields run flag, alpha, red, green, blue, while the renderer records red, green, blue,
	// alpha, so 0.5 moves to the end.
	const GG_FontFX tinted = {true, 0.5f, 0.25f, 0.5f, 0.75f};
	const GG_FontFX off = {false, 0.5f, 0.25f, 0.5f, 0.75f};
	ASSERT_EQ(Font.drawText("a", 0, 0, 0, Unit, &tinted, nullptr), 0);
	EXPECT_EQ(Renderer.Colour, (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f}));
	ASSERT_EQ(Font.drawText("a", 0, 0, 0, Unit, &off, nullptr), 0);
	EXPECT_EQ(Renderer.Colour, (std::vector<float>{1, 1, 1, 1}));
	ASSERT_EQ(Font.drawText("a", 0, 0, 0, Unit, nullptr, nullptr), 0);
	EXPECT_EQ(Renderer.Colour, (std::vector<float>{1, 1, 1, 1}));
	EXPECT_FALSE(Renderer.InText);

	EXPECT_EQ(Font.drawText(nullptr, 0, 0, 0, Unit, nullptr, nullptr), -3);
	// NaN fails every ordered comparison, so a test for size <= 0 would let it through.
	for (float size : {0.0f, -1.0f, NAN}) {
		const GG_Font_Style bad = {size, 0, 1};
		EXPECT_EQ(Font.drawText("a", 0, 0, 0, bad, nullptr, nullptr), -3) << size;
	}
}

TEST_F(TextLayout, OutlineGlyphsUnbindTheHostsTexture)
{
	// The recorder starts with HOST_TEXTURE bound. Texture 0 has to be bound before the first
	// outline glyph, and once is enough for both.
	ASSERT_EQ(Font.drawText("ab", 0, 0, 0, Unit, nullptr, nullptr), 0);
	ASSERT_EQ(Renderer.Polygons.size(), 2u);
	for (const RecordedPolygon& polygon : Renderer.Polygons) EXPECT_EQ(polygon.texture, 0u);
	EXPECT_EQ(Renderer.Binds, (std::vector<unsigned int>{0}));
}

TEST(FontTextures, BoundOnlyWhenTheTextureChanges)
{
	RecordingRenderer renderer;
	GG_Font_impl font(nullptr);
	Define(&font, {{'a', BoxChar(1, 0, 1, 0, 0, 1, 1, 5)}, {'b', BoxChar(1, 0, 1, 0, 0, 1, 1, 6)}});
	const GG_Font_Style style = {1, 0, 1};
	ASSERT_EQ(font.drawText("aabba", 0, 0, 0, style, nullptr, nullptr), 0);
	EXPECT_EQ(renderer.Binds, (std::vector<unsigned int>{5, 6, 5}));
}

// The facade scales by the aspect factors and aligns, lines and clips boxes.
class TextBox : public testing::Test {
protected:
	TextBox()
	{
		const GG_Rect screen = {0, 0, 640, 480};
		EXPECT_EQ(ZodoDIVCreate(&screen, nullptr, 0, &Gui), 0);
		GG_File* file = RamFile(LAYOUT_FONT);
		EXPECT_EQ(Gui->loadFont(file, &Font), 0);
		file->close();
		Gui->setFont(Font);
		Gui->setFontSize(0.1f);
		Gui->setFontLeading(0.15f);
	}
	// The font is released while the object still exists, because the object takes its remaining
	// fonts along when destroyed.
	~TextBox() override
	{
		Font->unRef();
		Gui->unRef();
	}

	// Baseline y and left x of each drawn line (its first glyph).
	std::vector<std::pair<float, float>> lines() const
	{
		// A change of lowest y starts a new entry. This works for 'a' and 'b', whose boxes stand
		// on the baseline; a hyphen's box starts higher and would count as a line of its own.
		std::vector<std::pair<float, float>> result;
		for (const RecordedPolygon& p : Renderer.Polygons) {
			if (result.empty() || p.minY() != result.back().first) result.push_back({p.minY(), p.minX()});
		}
		return result;
	}

	RecordingRenderer Renderer;
	ZodoDIV* Gui = nullptr;
	GG_Font* Font = nullptr;
};

TEST_F(TextBox, AlignmentShiftsByTheMeasuredWidthInsideTheAspectScale)
{
	Gui->setFontSize(0.4f);
	struct Case {
		unsigned int align;
		float x;
	};
	// "aa" at size 0.4 is 0.4 wide, so centring starts it at -0.2 and right alignment at -0.4,
	// both before the horizontal scale of 0.75.
	for (const Case& c : {Case{0, 0}, Case{1, -0.2f}, Case{2, -0.4f}}) {
		Renderer.Polygons.clear();
		ASSERT_EQ(Gui->drawText("aa", 0, 0, c.align, nullptr), 0);
		ASSERT_EQ(Renderer.Polygons.size(), 2u);
		EXPECT_FLOAT_EQ(Renderer.Polygons[0].minX(), c.x) << c.align;
		EXPECT_EQ(Renderer.Polygons[0].scale, (std::pair{0.75f, 1.0f}));
	}
	EXPECT_TRUE(Renderer.Scales.empty());
	EXPECT_EQ(Gui->drawText("aa", 0, 0, 3, nullptr), -3);
	EXPECT_EQ(Gui->drawText(nullptr, 0, 0, 0, nullptr), -3);
	EXPECT_FLOAT_EQ(Gui->getTextWidth("aa"), 0.4f);
}

TEST_F(TextBox, LinesFillTheBoxFromItsTop)
{
	struct Case {
		const char* name;
		const char* text;
		GG_Rect2D box;
		unsigned int align;
		std::vector<std::pair<float, float>> lines;  // baseline, left
	};
	// The first baseline is one font size below the top, 1 - 0.1 = 0.9, and the next ones follow
	// at a leading of 0.15. "ab" is 0.15 wide, so in a box of 0.2 right alignment starts at 0.05.
	// A baseline under the bottom is not drawn, such as 0.6 with a bottom of 0.7. Where not one
	// character fits, drawing has to stop, since the text would never get shorter.
	const Case cases[] = {
		{"words wrap", "ab ab ab", {0, 1, 0.2f, -1}, 0, {{0.9f, 0}, {0.75f, 0}, {0.6f, 0}}},
		{"right aligned", "ab ab", {0, 1, 0.2f, -1}, 2, {{0.9f, 0.05f}, {0.75f, 0.05f}}},
		{"centred", "ab ab", {0, 1, 0.2f, -1}, 1, {{0.9f, 0.025f}, {0.75f, 0.025f}}},
		{"line breaks", "a\nab", {0, 1, 2, -1}, 0, {{0.9f, 0}, {0.75f, 0}}},
		{"stops at the bottom", "ab ab ab", {0, 1, 0.2f, 0.7f}, 0, {{0.9f, 0}, {0.75f, 0}}},
		{"box lower than a line", "ab", {0, 1, 2, 0.95f}, 0, {}},
		{"word wider than the box is cut", "bbb", {0, 1, 0.15f, -1}, 0, {{0.9f, 0}, {0.75f, 0}, {0.6f, 0}}},
		{"nothing fits", "b", {0, 1, 0.05f, -1}, 0, {}},
	};
	for (const Case& c : cases) {
		Renderer.Polygons.clear();
		EXPECT_EQ(Gui->drawTextBox(c.text, &c.box, c.align, nullptr), 0) << c.name;
		const auto drawn = lines();
		ASSERT_EQ(drawn.size(), c.lines.size()) << c.name;
		for (size_t i = 0; i < drawn.size(); ++i) {
			EXPECT_NEAR(drawn[i].first, c.lines[i].first, 1e-6) << c.name << " line " << i;
			EXPECT_NEAR(drawn[i].second, c.lines[i].second, 1e-6) << c.name << " line " << i;
		}
		EXPECT_TRUE(Renderer.Scales.empty()) << c.name;
	}
	const GG_Rect2D box = {0, 1, 1, -1};
	const GG_Rect2D empty = {1, 1, 1, -1};
	EXPECT_EQ(Gui->drawTextBox("ab", &box, 3, nullptr), -3);
	EXPECT_EQ(Gui->drawTextBox("ab", &empty, 0, nullptr), -3);
	EXPECT_EQ(Gui->drawTextBox(nullptr, &box, 0, nullptr), -3);
	Gui->setFont(nullptr);
	EXPECT_EQ(Gui->drawTextBox("ab", &box, 0, nullptr), -10);
	EXPECT_EQ(Gui->drawText("ab", 0, 0, 0, nullptr), -10);
	EXPECT_FLOAT_EQ(Gui->getTextWidth("ab"), 0);
}

} // namespace
