// The real GL path: the built GUI fonts drawn into an SDL window under Xvfb and read
// back. Set ZODODIV_SAMPLE_PPM to a file name to keep the rendered sample.

#include "zododiv/gg_file.h"
#include "zododiv/gg_font.h"
#include "zododiv/gg_renderer.h"
#include "zododiv/zododiv.h"

#include <SDL.h>
#include <GL/gl.h>
#include "glwindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
// GUI x is scaled by 480 / 640; one unit is 240 pixels on both axes.
constexpr float PIXELS_PER_UNIT = HEIGHT / 2.0f;
const char* const FONTS[] = {"menus.ggf", "fixedsys.ggf", "score.ggf"};

struct Ink {
	int left = WIDTH, right = -1, top = HEIGHT, bottom = -1;  // rows from the top
	bool any() const { return right >= 0; }
	int width() const { return right - left + 1; }
};

class GLText : public testing::Test {
protected:
	static void SetUpTestSuite() { Screen.Open("zododiv", WIDTH, HEIGHT); }
	static void TearDownTestSuite() { Screen.Close(); }

	GLText()
	{
		const char* binary = std::getenv("VELMORA_BINARY_DIR");
		GuiDir = std::string(binary ? binary : ".") + "/run/data/gui/";
		GG_File::getCurrentPath(SavedPath, sizeof SavedPath);
		GG_File::setCurrentPath(GuiDir.c_str());
		const GG_Rect screen = {0, 0, WIDTH, HEIGHT};
		EXPECT_EQ(ZodoDIVCreate(&screen, nullptr, 0, &Gui), 0);
		GLTestWindow::ResetState(WIDTH, HEIGHT);
	}
	~GLText() override
	{
		Gui->unRef();
		GG_File::setCurrentPath(SavedPath);
	}

	GG_Font* load(const char* name)
	{
		GG_Font* font = nullptr;
		EXPECT_EQ(Gui->loadFont(name, &font), 0) << GuiDir << name << " (built by the data target)";
		return font;
	}

	static void clear()
	{
		glClearColor(0, 0, 0, 1);
		glClear(GL_COLOR_BUFFER_BIT);
	}

	static std::vector<uint8_t> pixels()
	{
		std::vector<uint8_t> rgb(static_cast<size_t>(WIDTH) * HEIGHT * 3);
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
		return rgb;  // bottom row first
	}

	static int green(const std::vector<uint8_t>& rgb, int x, int rowFromTop)
	{
		return rgb[(static_cast<size_t>(HEIGHT - 1 - rowFromTop) * WIDTH + x) * 3 + 1];
	}

	static Ink inkOf(const std::vector<uint8_t>& rgb, int rowsFrom = 0, int rowsTo = HEIGHT)
	{
		Ink ink;
		for (int y = rowsFrom; y < rowsTo; ++y) {
			for (int x = 0; x < WIDTH; ++x) {
				if (green(rgb, x, y) < 64) continue;
				ink.left = std::min(ink.left, x);
				ink.right = std::max(ink.right, x);
				ink.top = std::min(ink.top, y);
				ink.bottom = std::max(ink.bottom, y);
			}
		}
		return ink;
	}

	static int toPixelX(float guiX) { return static_cast<int>((guiX * 0.75f + 1) / 2 * WIDTH); }
	static int toRow(float guiY) { return static_cast<int>((1 - guiY) / 2 * HEIGHT); }

	static GLTestWindow Screen;
	std::string GuiDir;
	char SavedPath[GG_File::MAX_PATH_LENGTH + 1];
	ZodoDIV* Gui = nullptr;
};

GLTestWindow GLText::Screen;

// Space between the pen and a glyph's polygon: before the first glyph of a text
// (left) and after the last one up to the final pen (right).
float Bearing(GG_Font* font, unsigned char code, bool left, const GG_Font_Style& style)
{
	auto* impl = static_cast<GG_Font_impl*>(font);
	const GG_Font_CharDef& def = impl->getCharDefs()[code];
	float u = left ? 1e9f : -1e9f;
	for (const GG_Vector2D& v : def.vertices) u = left ? std::min(u, v.x) : std::max(u, v.x);
	const float edge = (u - def.left) * impl->getScale() * style.size * style.stretch;
	return left ? edge : impl->getCharWidth(code, style) - edge;
}

TEST_F(GLText, InkWidthMatchesTheMeasuredWidth)
{
	const char* samples[] = {"Velmora 2,450 pts", "HIMMEL ohne Wolken", "Wij-zij 007"};
	for (const char* name : FONTS) {
		GG_Font* font = load(name);
		ASSERT_NE(font, nullptr);
		ASSERT_EQ(Gui->setFont(font), 0);
		Gui->setFontSize(0.12f);
		for (const char* text : samples) {
			clear();
			const float x = -1.2f;
			ASSERT_EQ(Gui->drawText(text, x, 0, 0, nullptr), 0);
			const Ink ink = inkOf(pixels());
			ASSERT_TRUE(ink.any()) << name << ": " << text;
			const GG_Font_Style style = {Gui->getFontSize(), Gui->getFontSpacing(), Gui->getFontStretch()};
			const std::string s = text;
			const float left = Bearing(font, s.front(), true, style), right = Bearing(font, s.back(), false, style);
			const float expected = (Gui->getTextWidth(text) - left - right) * PIXELS_PER_UNIT;
			EXPECT_NEAR(ink.width(), expected, 2.5) << name << ": " << text;
			EXPECT_NEAR(ink.left, toPixelX(x + left), 2) << name << ": " << text;
			// The tallest glyph is one size high: capitals reach most of it.
			EXPECT_GT(toRow(0) - ink.top, 0.5f * 0.12f * PIXELS_PER_UNIT) << name << ": " << text;
		}
		Gui->setFont(nullptr);
		font->unRef();
	}
}

TEST_F(GLText, AccentsSitAboveTheirLettersAndSlantTheirOwnWay)
{
	GG_Font* font = load("menus.ggf");
	ASSERT_NE(font, nullptr);
	Gui->setFont(font);
	Gui->setFontSize(0.5f);
	auto render = [&](const char* text) {
		clear();
		Gui->drawText(text, -0.5f, -0.2f, 0, nullptr);
		return pixels();
	};
	const Ink plainA = inkOf(render("A"));
	const Ink umlautA = inkOf(render("\xC3\x84"));
	EXPECT_LT(umlautA.top, plainA.top - 5) << "dots above the A";
	EXPECT_EQ(umlautA.bottom, plainA.bottom);

	// Split the accent at its middle row: a grave leans from top left to bottom right,
	// an acute the other way.
	const Ink plainO = inkOf(render("o"));
	for (auto [text, grave] : {std::pair{"\xC3\xB2", true}, std::pair{"\xC3\xB3", false}, std::pair{"\xF2", true}}) {
		const std::vector<uint8_t> rgb = render(text);
		const Ink accent = inkOf(rgb, 0, plainO.top - 2);
		ASSERT_TRUE(accent.any()) << text;
		const int middle = (accent.top + accent.bottom) / 2;
		const Ink upper = inkOf(rgb, accent.top, middle);
		const Ink lower = inkOf(rgb, middle + 1, accent.bottom + 1);
		const int upperCentre = upper.left + upper.right, lowerCentre = lower.left + lower.right;
		if (grave) {
			EXPECT_LT(upperCentre, lowerCentre) << "grave " << text;
		} else {
			EXPECT_GT(upperCentre, lowerCentre) << "acute " << text;
		}
	}
	Gui->setFont(nullptr);
	font->unRef();
}

TEST_F(GLText, OutlineGlyphsIgnoreTheHostsTexture)
{
	// A fully transparent texture left bound by the host would hide untextured glyphs.
	GLuint hostTexture = 0;
	glGenTextures(1, &hostTexture);
	glBindTexture(GL_TEXTURE_2D, hostTexture);
	const uint32_t transparent[4] = {};
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, transparent);

	const std::string text = "ZODODIVFONT 1.0\nBITMAP NULL\nI 1 0 1 0.25 0 0.25 1 0.75 1 0.75 0\n";
	GG_FileRAM* file = new GG_FileRAM(text.data(), text.size());
	GG_Font* font = nullptr;
	ASSERT_EQ(Gui->loadFont(file, &font), 0);
	file->close();
	Gui->setFont(font);
	Gui->setFontSize(0.5f);
	clear();
	Gui->drawText("I", 0, 0, 0, nullptr);
	const Ink ink = inkOf(pixels());
	ASSERT_TRUE(ink.any());
	EXPECT_NEAR(ink.width(), 0.25f * PIXELS_PER_UNIT, 2);
	EXPECT_NEAR(ink.bottom - ink.top + 1, 0.5f * PIXELS_PER_UNIT, 2);
	Gui->setFont(nullptr);
	font->unRef();
	glDeleteTextures(1, &hostTexture);
}

// A stroke one texel thin, drawn four times smaller than its texture at every eighth
// of a pixel: it shows each time, as glyph strokes (an underscore) must on small text.
TEST_F(GLText, AStrokeOneTexelThinShowsWhereverItFallsWhenDrawnSmaller)
{
	constexpr int SIZE = 64, LINE = 30;
	std::vector<uint32_t> image(SIZE * SIZE, 0x00FFFFFF);
	for (int x = 0; x < SIZE; ++x) image[LINE * SIZE + x] = 0xFFFFFFFF;
	GG_Renderer* renderer = GG_GetRenderer();
	const unsigned int texture = renderer->createTexture(SIZE, SIZE, image.data());
	ASSERT_NE(texture, 0u);
	clear();
	// Quads 16 pixels square, side by side, each a further eighth of a pixel lower.
	const float pixel = 2.0f / HEIGHT;
	for (int phase = 0; phase < 8; ++phase) {
		const float left = -1 + (40 + phase * 24) * 2.0f / WIDTH, right = left + 16 * 2.0f / WIDTH;
		const float top = 0.5f - phase * pixel / 8, bottom = top - 16 * pixel;
		renderer->bindTexture(texture);
		renderer->beginText(1, 1, 1, 1);
		renderer->beginPolygon();
		renderer->vertex(0, 0, left, top);
		renderer->vertex(0, 1, left, bottom);
		renderer->vertex(1, 1, right, bottom);
		renderer->vertex(1, 0, right, top);
		renderer->endPolygon();
		renderer->endText();
	}
	const std::vector<uint8_t> rgb = pixels();
	for (int phase = 0; phase < 8; ++phase) {
		const int x0 = 40 + phase * 24;
		int brightest = 0;
		for (int row = toRow(0.5f); row < toRow(0.5f) + 17; ++row) {
			for (int x = x0 + 2; x < x0 + 14; ++x) brightest = std::max(brightest, green(rgb, x, row));
		}
		EXPECT_GT(brightest, 20) << "brightest " << brightest << ": the stroke vanished at phase " << phase << "/8";
	}
	renderer->deleteTexture(texture);
}

// Not a check: a picture of all three fonts for a person to look at.
TEST_F(GLText, SampleCanBeKept)
{
	const char* keep = std::getenv("ZODODIV_SAMPLE_PPM");
	if (!keep) GTEST_SKIP() << "set ZODODIV_SAMPLE_PPM to keep the sample";
	clear();
	const char* lines[] = {"Velmora: Snowboarding 1234567890", "\xC3\x84pfel \xC3\x96l \xC3\x9C" "ber \xC3\xA4 \xC3\xB6 \xC3\xBC",
		"\xC3\xA0\xC3\xA8\xC3\xAC\xC3\xB2\xC3\xB9 \xC3\x80\xC3\x88 \xC3\xB3\xC4\x87\xC5\x84\xC5\x9B\xC5\xBA \xC3\x93",
		"\xC4\x85\xC4\x99 \xC5\xBC\xC5\xBB \xC5\x81\xC3\xB3" "d\xC5\xBA \xC5\x82 \xC3\xA9\xC3\xA7\xC3\xB1\xC3\x9F"};
	float y = 0.85f;
	for (const char* name : FONTS) {
		GG_Font* font = load(name);
		ASSERT_NE(font, nullptr);
		Gui->setFont(font);
		Gui->setFontSize(0.1f);
		for (const char* line : lines) {
			Gui->drawText(line, -1.3f, y, 0, nullptr);
			y -= 0.13f;
		}
		y -= 0.07f;
		Gui->setFont(nullptr);
		font->unRef();
	}
	const std::vector<uint8_t> rgb = pixels();
	std::ofstream out(keep, std::ios::binary);
	out << "P6\n" << WIDTH << " " << HEIGHT << "\n255\n";
	for (int row = HEIGHT - 1; row >= 0; --row) {
		out.write(reinterpret_cast<const char*>(rgb.data()) + static_cast<size_t>(row) * WIDTH * 3, WIDTH * 3);
	}
}

} // namespace
