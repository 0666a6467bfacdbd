// The text module against a recording GUI: the three fonts, the virtual screen's
// mapping onto GUI units, alignments, colours, wrapped boxes and measuring.

#include "render/text.h"
#include "support/overlayfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Points the shared GUI pointer at a recording GUI for each test. A test may redirect or clear the
// pointer, since the destructor sets it to null in any case.
class TextTest : public OverlayTest {
protected:
	TextTest() { GUI = &Gui; }
	~TextTest() override
	{
		// The fonts belong to the GUI, which goes first.
		Text::Close();
		GUI = nullptr;
	}
	FakeGUI Gui;
};

TEST_F(TextTest, OpenLoadsTheThreeFontsWithInputsPausedAndDrawsQueuedTextInTheFontsSizes)
{
	Text::Open();
	// The order matters: a font's place in this list is its FontID, which the loop over the calls
	// below relies on.
	EXPECT_EQ(Gui.FontsAsked, (std::vector<std::string>{"menus.ggf", "fixedsys.ggf", "score.ggf"}));
	// Back at 0, so each pause during loading was matched by a resume.
	EXPECT_EQ(Pauses, 0);
	struct Case {
		Text::FontID font;
		int height;
	};
	for (const Case& c : {Case{Text::FONT_MENUS, 18}, Case{Text::FONT_FIXED, 14}, Case{Text::FONT_SCORE, 44}}) {
		EXPECT_EQ(Text::GetFontHeight(c.font), c.height);
		EXPECT_EQ(Text::GetFontBaseline(c.font), c.height);
		// Only queues the text; nothing reaches the GUI until the overlay is rendered.
		Text::DrawString(0, 0, c.font, Text::ALIGN_LEFT, "x", 0xFFFFFFFF);
	}
	// An id past the last font gives 0.
	EXPECT_EQ(Text::GetFontHeight(static_cast<Text::FontID>(3)), 0);
	Overlay::Render(0);
	ASSERT_EQ(Gui.Calls.size(), 3u);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(Gui.Calls[i].Font, Gui.Fonts[i]);
		// One GUI unit is 240 virtual units, half the virtual screen's height, so the 18-unit font
		// has size 0.075 and leading 0.09375.
		EXPECT_FLOAT_EQ(Gui.Calls[i].Size, Text::GetFontHeight(static_cast<Text::FontID>(i)) / 240.0f);
		EXPECT_FLOAT_EQ(Gui.Calls[i].Leading, 1.25f * Text::GetFontHeight(static_cast<Text::FontID>(i)) / 240.0f);
	}
	// Each text gets its own begin and end on the GUI, although all three share one pass of the
	// overlay.
	EXPECT_EQ(GUIBegins, 3);
	EXPECT_EQ(GUIEnds, 3);
	// Blending goes back on after each text for the chunks that follow.
	EXPECT_EQ(Screen.Calls, (std::vector<std::string>{"begin 0.750000 1.000000", "blend", "blend", "blend", "end"}));
}

TEST_F(TextTest, PointsOfTheVirtualScreenBecomeGUIPointsAndAlignmentsMapWithThreeAsRight)
{
	Text::Open();
	struct Case {
		int x, y;
		Text::Alignment align;
		float guiX, guiY;
		unsigned guiAlign;
	};
	// The origin moves to the middle of the screen and y turns upwards: x becomes (x - 320) / 240
	// and y becomes (240 - y) / 240. For (80, 420) that gives -1 and -0.75. An alignment outside
	// the known values falls back to left.
	const Case cases[] = {
		{320, 240, Text::ALIGN_LEFT, 0, 0, 0},
		{0, 0, Text::ALIGN_CENTRE, -4.0f / 3, 1, 1},
		{640, 480, Text::ALIGN_RIGHT, 4.0f / 3, -1, 2},
		{640, 480, Text::ALIGN_RIGHT_TOO, 4.0f / 3, -1, 2},
		{80, 420, static_cast<Text::Alignment>(9), -1, -0.75f, 0},
	};
	for (const Case& c : cases) Text::DrawString(c.x, c.y, Text::FONT_MENUS, c.align, "t", 0xFFFFFFFF);
	Overlay::Render(0);
	ASSERT_EQ(Gui.Calls.size(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_FLOAT_EQ(Gui.Calls[i].X, cases[i].guiX) << i;
		EXPECT_FLOAT_EQ(Gui.Calls[i].Y, cases[i].guiY) << i;
		EXPECT_EQ(Gui.Calls[i].Align, cases[i].guiAlign) << i;
		EXPECT_FALSE(Gui.Calls[i].Box);
	}
}

TEST_F(TextTest, ColoursReachTheGUIAsFractionsOfEachByte)
{
	// Draws at once, without Overlay::Render, and works without Open because the fonts are loaded
	// on first use. The colour's bytes are alpha, red, green and blue from the top: 0x80 is 128
	// and 0x40 is 64.
	Text::RenderString(0, 0, Text::FONT_FIXED, Text::ALIGN_LEFT, "c", 0x80FF4000);
	ASSERT_EQ(Gui.Calls.size(), 1u);
	const GG_FontFX& fx = Gui.Calls[0].Effect;
	EXPECT_TRUE(fx.colorOverride);
	EXPECT_FLOAT_EQ(fx.alpha, 128 / 255.0f);
	EXPECT_FLOAT_EQ(fx.red, 1);
	EXPECT_FLOAT_EQ(fx.green, 64 / 255.0f);
	EXPECT_FLOAT_EQ(fx.blue, 0);
}

TEST_F(TextTest, AWrappedTextFillsABoxFromItsTopLeftReachingFarBelow)
{
	Text::Open();
	// The box spans x from 80 to 80 + 480 = 560, which maps to -1 and 1. Its bottom is 1000
	// virtual units below its top: (240 - 1120) / 240 = -880 / 240.
	Text::DrawMultiLineString(80, 120, Text::FONT_MENUS, Text::ALIGN_CENTRE, 480, "a long line of words", 0xFFFFFFFF);
	Overlay::Render(0);
	ASSERT_EQ(Gui.Calls.size(), 1u);
	const FakeGUI::TextCall& call = Gui.Calls[0];
	EXPECT_TRUE(call.Box);
	EXPECT_FLOAT_EQ(call.X, -1);
	EXPECT_FLOAT_EQ(call.Y, 0.5f);
	EXPECT_FLOAT_EQ(call.Right, 1);
	EXPECT_FLOAT_EQ(call.Bottom, -880 / 240.0f);
	EXPECT_EQ(call.Align, 1u);
}

TEST_F(TextTest, WidthsAreInVirtualUnitsTruncatedAndZeroWithoutAGUI)
{
	// 0.55 font units per glyph at 18 / 240 GUI units: 9.9 virtual units a character.
	Gui.Advance = 0.55f;
	// Three characters make 29.7, cut and not rounded. The score font gives 3 * 0.55 * 44 = 72.6,
	// hence 72 below.
	EXPECT_EQ(Text::GetWidth(Text::FONT_MENUS, "abc"), 29);
	EXPECT_NEAR(Text::GetWidthExact(Text::FONT_MENUS, "abc"), 29.7f, 1e-4f);
	EXPECT_EQ(Text::GetWidth(Text::FONT_SCORE, "abc"), 72);
	EXPECT_EQ(Text::GetWidth(Text::FONT_MENUS, ""), 0);
	EXPECT_EQ(Text::GetWidth(Text::FONT_MENUS, nullptr), 0);
	EXPECT_EQ(Text::GetWidth(static_cast<Text::FontID>(-1), "abc"), 0);
	// The fonts were loaded by the calls above, but without a GUI they aren't used: widths are 0
	// and drawing does nothing.
	GUI = nullptr;
	EXPECT_EQ(Text::GetWidth(Text::FONT_MENUS, "abc"), 0);
	Text::RenderString(0, 0, Text::FONT_MENUS, Text::ALIGN_LEFT, "nothing to draw with", 0xFFFFFFFF);
	EXPECT_TRUE(Gui.Calls.empty());
}

TEST_F(TextTest, AMissingFontIsAnErrorAndAnotherGUIGetsItsOwnFonts)
{
	// The last font asked for is the one missing, so the failure comes after two others were
	// loaded.
	Gui.MissingFont = "score.ggf";
	try {
		Text::Open();
		ADD_FAILURE() << "a missing font was accepted";
	} catch (const Error& e) {
		EXPECT_STREQ(e.GetMessage(), "Can't load font 'score.ggf'");
	}
	// The pause is lifted on the way out through the exception too.
	EXPECT_EQ(Pauses, 0);

	Gui.MissingFont.clear();
	FakeGUI other;
	GUI = &other;
	// Nobody calls Open for the second GUI: the module notices that the pointer has changed and
	// loads all three fonts from it, though only one is needed.
	Text::RenderString(0, 0, Text::FONT_FIXED, Text::ALIGN_LEFT, "x", 0xFFFFFFFF);
	ASSERT_EQ(other.Calls.size(), 1u);
	ASSERT_EQ(other.Fonts.size(), 3u);
	EXPECT_EQ(other.Calls[0].Font, other.Fonts[1]) << "a font of another GUI instance was used";
	// Must come before the local GUI leaves scope, as the fixture's own Close runs only after
	// that.
	Text::Close();
	for (const FakeFont* font : other.Fonts) EXPECT_EQ(font->References, 0);
}

} // namespace
