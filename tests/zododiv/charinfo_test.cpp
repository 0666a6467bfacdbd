#include "zododiv/gg_charinfo.h"
#include "zododiv/gg_font.h"

#include "zododiv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace zododiv_test;

namespace {

constexpr float SIZE = 0.5f;
constexpr float WIDTH = 0.5f;  // advance of every glyph, glyph units
constexpr unsigned int ATLAS = 7;

// Glyph c is a one-unit-high box starting at u = c / 256, so a drawn polygon tells by
// its texture coordinates which glyph it is; its origin is its left edge and its
// baseline its bottom.
GG_Font_CharDef IdentifiedGlyph(unsigned int code, float height = 1)
{
	const float u0 = static_cast<float>(code) / 256, u1 = (static_cast<float>(code) + 0.5f) / 256;
	return BoxChar(1, u0, WIDTH, u0, 1 - height, u1, 1, ATLAS);
}

unsigned int GlyphOf(const RecordedPolygon& polygon)
{
	float u = polygon.vertices[0].u;
	for (const RecordedVertex& v : polygon.vertices) u = std::min(u, v.u);
	return static_cast<unsigned int>(std::lround(u * 256));
}

// Letters, the four accent glyphs, DEFAULT and the Latin-1 capital A with tilde
// (whose byte leads the UTF-8 sequences of many letters).
class Composition : public testing::Test {
protected:
	Composition() : Font(nullptr)
	{
		const unsigned char letters[] = {0, 'A', 'a', 'c', 'E', 'e', 'L', 'l', 'O', 'o', 'Z', 'z', 0xC3, 0xE9};
		for (unsigned char code : letters) {
			Font.setCharDef(code, IdentifiedGlyph(code));
		}
		for (unsigned int accent : {96u, 46u, 44u, 95u}) Font.setCharDef(accent, IdentifiedGlyph(accent, 0.2f));
		Font.updateScale();
	}

	std::vector<RecordedPolygon> draw(const std::string& text, unsigned int count = 0)
	{
		Renderer.Polygons.clear();
		GG_Font_Style style = {SIZE, 0, 1};
		float pen = 0;
		EXPECT_EQ(Font.drawText(text.c_str(), 0, 0, count, style, nullptr, &pen), 0);
		return Renderer.Polygons;
	}

	RecordingRenderer Renderer;
	GG_Font_impl Font;
};

TEST_F(Composition, DecodesAsciiUtf8AndLatin1)
{
	struct Case {
		const char* name;
		std::string bytes;
		int code;
		long consumed;
		unsigned char base;
	};
	const Case cases[] = {
		{"ASCII", "A", 'A', 1, 'A'},
		{"UTF-8 a umlaut", "\xC3\xA4", 228, 2, 'a'},
		{"Latin-1 a umlaut", "\xE4", 228, 1, 'a'},
		{"UTF-8 Polish L", "\xC5\x81", 321, 2, 'L'},
		{"UTF-8 letter the font has", "\xC3\xA9", 0xE9, 2, 0xE9},
		// Not composed and not in the font: the default glyph, not the lead byte 0xC3.
		{"UTF-8 sharp s", "\xC3\x9F", 223, 2, 0},
		{"UTF-8 beyond Latin-1", "\xC4\x80", 256, 2, 0},
		{"lead byte before a letter", "\xC3" "A", 0xC3, 1, 0xC3},
		{"lead byte at the end", "\xC3", 0xC3, 1, 0xC3},
		{"three-byte lead is Latin-1", "\xE0\xA4", 224, 1, 'a'},
		{"lone continuation byte", "\x80", 128, 1, 128},
	};
	for (const Case& c : cases) {
		const unsigned char* start = reinterpret_cast<const unsigned char*>(c.bytes.c_str());
		const unsigned char* cursor = start;
		CharRenderingInfo info;
		GetCharacterInfo(&info, &cursor, Font.getCharDefs());
		EXPECT_EQ(info.code, c.code) << c.name;
		EXPECT_EQ(cursor - start, c.consumed) << c.name;
		EXPECT_EQ(info.base, c.base) << c.name;
	}
	// A sequence cut by the end of the drawn range is not read past it.
	const unsigned char bytes[] = {0xC3, 0xA4};
	const unsigned char* cursor = bytes;
	CharRenderingInfo info;
	GetCharacterInfo(&info, &cursor, Font.getCharDefs(), bytes + 1);
	EXPECT_EQ(info.code, 0xC3);
	EXPECT_EQ(cursor, bytes + 1);
}

TEST_F(Composition, UnknownUtf8LettersDrawTheDefaultGlyph)
{
	const std::vector<RecordedPolygon> polygons = draw("\xC3\x9F");
	ASSERT_EQ(polygons.size(), 1u);
	EXPECT_EQ(GlyphOf(polygons[0]), 0u);
	// A single Latin-1 byte the font lacks draws nothing but advances like DEFAULT.
	GG_Font_Style style = {SIZE, 0, 1};
	EXPECT_TRUE(draw("\xDF").empty());
	EXPECT_FLOAT_EQ(Font.getTextWidth("\xDF", style), WIDTH * SIZE);
}

TEST_F(Composition, AccentsArePlacedAboveTheirBaseLetter)
{
	struct Case {
		const char* name;
		std::string text;
		unsigned char base;
		unsigned int accent;
		float x, y;       // accent offset, glyph units
		float secondX;    // second accent's x offset, NAN for none
	};
	const Case cases[] = {
		{"A grave", "\xC3\x80", 'A', 96, 0, 0.25f, NAN},
		{"a grave", "\xC3\xA0", 'a', 96, 0, 0, NAN},
		{"O acute", "\xC3\x93", 'O', 96, 0.07f, 0.12f, NAN},
		{"o acute", "\xC3\xB3", 'o', 96, 0.07f, -0.05f, NAN},
		{"Z acute", "\xC5\xB9", 'Z', 96, 0.07f, 0.12f, NAN},
		{"A umlaut", "\xC3\x84", 'A', 46, -0.08f, 0.95f, 0.22f},
		{"a umlaut UTF-8", "\xC3\xA4", 'a', 46, -0.08f, 0.75f, 0.22f},
		{"a umlaut Latin-1", "\xE4", 'a', 46, -0.08f, 0.75f, 0.22f},
		{"e ogonek", "\xC4\x99", 'e', 44, 0.18f, 0, NAN},
		{"Z dot", "\xC5\xBB", 'Z', 46, 0.07f, 0.95f, NAN},
		{"z dot", "\xC5\xBC", 'z', 46, 0.07f, 0.75f, NAN},
	};
	for (const Case& c : cases) {
		const std::vector<RecordedPolygon> polygons = draw(c.text);
		ASSERT_EQ(polygons.size(), std::isnan(c.secondX) ? 2u : 3u) << c.name;
		EXPECT_EQ(GlyphOf(polygons[0]), c.base) << c.name;
		EXPECT_FLOAT_EQ(polygons[0].minX(), 0) << c.name;
		EXPECT_FLOAT_EQ(polygons[0].minY(), 0) << c.name;
		EXPECT_EQ(GlyphOf(polygons[1]), c.accent) << c.name;
		EXPECT_NEAR(polygons[1].minX(), c.x * SIZE, 1e-6) << c.name;
		EXPECT_NEAR(polygons[1].minY(), c.y * SIZE, 1e-6) << c.name;
		if (!std::isnan(c.secondX)) {
			EXPECT_EQ(GlyphOf(polygons[2]), c.accent) << c.name;
			EXPECT_NEAR(polygons[2].minX(), c.secondX * SIZE, 1e-6) << c.name;
			EXPECT_NEAR(polygons[2].minY(), c.y * SIZE, 1e-6) << c.name;
		}
	}
}

TEST_F(Composition, GraveAndAcuteAreMirrorImages)
{
	struct Case {
		const char* name;
		std::string text;
		bool mirrored;
	};
	const Case cases[] = {
		{"o grave", "\xC3\xB2", false},
		{"E grave", "\xC3\x88", false},
		{"o acute", "\xC3\xB3", true},
		{"c acute", "\xC4\x87", true},
		{"a ogonek", "\xC4\x85", true},
		{"A umlaut dots", "\xC3\x84", false},
	};
	for (const Case& c : cases) {
		const std::vector<RecordedPolygon> polygons = draw(c.text);
		const RecordedPolygon& accent = polygons.at(1);
		const GG_Font_CharDef& def = Font.getCharDefs()[GlyphOf(accent)];
		ASSERT_EQ(accent.vertices.size(), def.vertices.size()) << c.name;
		for (size_t i = 0; i < def.vertices.size(); ++i) {
			// Same outline, the image flipped left to right about its middle.
			const float middle = (def.vertices[0].x + def.vertices[2].x) / 2;
			const float u = c.mirrored ? 2 * middle - def.vertices[i].x : def.vertices[i].x;
			EXPECT_FLOAT_EQ(accent.vertices[i].u, u) << c.name << " vertex " << i;
			EXPECT_FLOAT_EQ(accent.vertices[i].v, def.vertices[i].y) << c.name << " vertex " << i;
		}
	}
}

TEST_F(Composition, PolishLGetsAnUntexturedStroke)
{
	struct Case {
		std::string text;
		float length;
	};
	for (const Case& c : {Case{"\xC5\x81", 0.6f}, Case{"\xC5\x82", 1.6f}}) {
		Renderer.Binds.clear();
		const std::vector<RecordedPolygon> polygons = draw(c.text + "A");
		ASSERT_EQ(polygons.size(), 3u);
		const RecordedPolygon& stroke = polygons[1];
		EXPECT_EQ(stroke.texture, 0u);
		ASSERT_EQ(stroke.vertices.size(), 4u);
		const float w = WIDTH * SIZE;
		const float expected[4][2] = {{-0.03f * w, 0.3f * SIZE}, {c.length * w, 0.6f * SIZE},
			{c.length * w, 0.68f * SIZE}, {-0.03f * w, 0.38f * SIZE}};
		for (int i = 0; i < 4; ++i) {
			EXPECT_FALSE(stroke.vertices[i].textured);
			EXPECT_NEAR(stroke.vertices[i].x, expected[i][0], 1e-6);
			EXPECT_NEAR(stroke.vertices[i].y, expected[i][1], 1e-6);
		}
		// The letter after the stroke has its texture bound again.
		EXPECT_EQ(polygons[2].texture, ATLAS);
	}
	// Without the underscore glyph there is no stroke.
	Font.setCharDef(95, GG_Font_CharDef());
	EXPECT_EQ(draw("\xC5\x81").size(), 1u);
}

TEST_F(Composition, CountLimitsBytesNotCharacters)
{
	// 'a', a two-byte umlaut, 'A': three bytes are 'a' and the umlaut.
	const std::vector<RecordedPolygon> polygons = draw("a\xC3\xA4" "A", 3);
	ASSERT_EQ(polygons.size(), 4u);  // a, a + two dots
	EXPECT_EQ(GlyphOf(polygons[0]), 'a');
	EXPECT_EQ(GlyphOf(polygons[1]), 'a');
	EXPECT_FLOAT_EQ(polygons[1].minX(), WIDTH * SIZE);
}

} // namespace
