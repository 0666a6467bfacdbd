/*
 * Checks the font text format in both directions, from single lines up to loading through the GUI
 * object. Text reaches GG_Font_impl::read() in a memory file, and the tests then look at the
 * character table, the acquired textures, the return code and the log. GG_Font_impl::write() is
 * held to the reader's rules: what it writes must read back as the same font, and what could not
 * be read back must be refused. Bitmap names are resolved against the current path, so the fixture
 * points that at its scratch directory before a font is read.
 */
#include "zododiv/gg_file.h"
#include "zododiv/gg_font.h"
#include "zododiv/zododiv.h"
#include "zododiv/zododiv_impl.h"

#include "zododiv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace zododiv_test;

namespace {

// The newline belongs to it, so text added to HEADER starts on a line of its own.
const std::string HEADER = "ZODODIVFONT 1.0\n";
const std::string PREFIX = "GG_Font_impl::read() -- ";

// Reads font text with the current path in a scratch directory holding "atlas.psd".
class FontFile : public testing::Test {
protected:
	FontFile()
	{
		// Both files hold the same picture, so two different textures for them prove that
		// resources are told apart by name and not by content.
		Dir.write("atlas.psd", AtlasBytes());
		Dir.write("other.psd", AtlasBytes());
		GG_File::setCurrentPath(Dir.root().c_str());
	}
	// This body runs before the members are destroyed, so the resources are released while
	// Renderer is still there.
	~FontFile() override { GG_DestroyResources(&Resources); }

	// Fonts read here share the Resources list, which is why a second font naming the same bitmap
	// gets the same texture.
	int read(const std::string& text, GG_Font_impl* font)
	{
		GG_File* file = RamFile(text);
		int result = font->read(file, &Resources);
		file->close();
		return result;
	}

	// The memory file has a fixed size of 65536 bytes. Its position after writing is the length of
	// the text, so a font refused before the first write gives an empty string.
	std::string write(const GG_Font_impl& font, int* result)
	{
		std::vector<char> buffer(1 << 16, '\0');
		GG_FileRAM file(buffer.data(), buffer.size());
		*result = font.write(&file);
		return std::string(reinterpret_cast<const char*>(file.data().data()), static_cast<size_t>(file.getPos()));
	}

	// Members are destroyed in reverse order of declaration, so Renderer must stay first to
	// outlast Resources, and PathGuard must precede Dir to be undone after it.
	RecordingRenderer Renderer;
	CurrentPathGuard PathGuard;
	ScratchDir Dir;
	GG_ResourceList Resources;
};

TEST_F(FontFile, GrammarErrorsAreCodedAndLogged)
{
	struct Case {
		const char* name;
		std::string text;
		// In this table -7 stands for text that breaks the grammar and -4 for a bitmap that is
		// refused or cannot be loaded.
		int result;
		std::string message;  // first log entry
		std::string line;     // second log entry, the offending line, if any
	};
	const std::string badFormat = PREFIX + "bad file format, 'ZODODIVFONT 1.0' must be first non-comment line";
	// A character line is the character, then baseline, left and width, then x y pairs. So "a 1 0
	// 1 0 0 1" has an odd number left over, while "a 1 0 1 0 0 1 1" has complete pairs but just
	// two vertices. In the last case "a 1 0 1" and 242 spaces put the '4' at offset 249.
	const Case cases[] = {
		{"empty file", "", -7, badFormat, ""},
		{"no header", "a 1 0 1\n", -7, badFormat, ""},
		{"header in lower case", "zododivfont 1.0\n", -7, badFormat, ""},
		{"header with more", "ZODODIVFONT 1.0 beta\n", -7, badFormat, ""},
		{"LEADING twice", HEADER + "LEADING 1\nleading 2\n", -7, PREFIX + "LEADING defined more than once", ""},
		{"LEADING without value", HEADER + "LEADING\n", -7, PREFIX + "no value given to LEADING", ""},
		{"LEADING not a number", HEADER + "LEADING wide\n", -7, PREFIX + "no value given to LEADING", ""},
		{"LEADING zero", HEADER + "LEADING 0\n", -7, PREFIX + "illegal value read for LEADING. Must be > 0", ""},
		{"LEADING negative", HEADER + "LEADING -1.5\n", -7, PREFIX + "illegal value read for LEADING. Must be > 0", ""},
		{"unknown keyword", HEADER + "KERNING 1 2\n", -7, PREFIX + "unknown keyword encountered in line:", "KERNING 1 2"},
		{"redefinition", HEADER + "a 1 0 1\na 1 0 2\n", -7, PREFIX + "redefinition of character in line:", "a 1 0 2"},
		{"DEFAULT twice in two cases", HEADER + "DEFAULT 1 0 1\ndefault 1 0 1\n", -7,
			PREFIX + "redefinition of character in line:", "default 1 0 1"},
		{"two numbers", HEADER + "a 1 0\n", -7, PREFIX + "incomplete character def in line:", "a 1 0"},
		{"odd vertex number", HEADER + "a 1 0 1 0 0 1\n", -7, PREFIX + "incomplete vertex pair in line:", "a 1 0 1 0 0 1"},
		{"two vertices", HEADER + "a 1 0 1 0 0 1 1\n", -7,
			PREFIX + "Character def must have at least 3 verticies.  In line:", "a 1 0 1 0 0 1 1"},
		{"one vertex", HEADER + "a 1 0 1 0 0\n", -7, PREFIX + "Character def must have at least 3 verticies.  In line:",
			"a 1 0 1 0 0"},
		{"word for a number", HEADER + "a 1 0 wide\n", -7, PREFIX + "bad number in line:", "a 1 0 wide"},
		{"number with a tail", HEADER + "a 1 0 1.5x\n", -7, PREFIX + "bad number in line:", "a 1 0 1.5x"},
		{"not a finite number", HEADER + "a 1 0 nan\n", -7, PREFIX + "bad number in line:", "a 1 0 nan"},
		{"missing bitmap", HEADER + "BITMAP \"missing.psd\"\na 1 0 1\n", -4, "error: Failed to read texture file:", ""},
		{"bitmap outside the directory", HEADER + "BITMAP \"../atlas.psd\"\n", -4,
			"error: Refused texture file name: ../atlas.psd", ""},
		{"absolute bitmap", HEADER + "BITMAP \"/etc/passwd\"\n", -4, "error: Refused texture file name: /etc/passwd", ""},
		// The rest of a line longer than the reader's buffer must not become a line
		// of its own ("4 ..." would define the character '4').
		{"line too long", HEADER + "a 1 0 1" + std::string(242, ' ') + "4 0 1\n", -7, PREFIX + "line too long in line:", ""},
	};
	for (const Case& c : cases) {
		// A new log mark and a new font per case keep earlier messages from matching and earlier
		// characters from counting as redefinitions.
		LogSince log;
		GG_Font_impl font(nullptr);
		EXPECT_EQ(read(c.text, &font), c.result) << c.name;
		const std::string logged = log.text();
		EXPECT_NE(logged.find(c.message), std::string::npos) << c.name << " logged:\n" << logged;
		if (!c.line.empty()) {
			// Searching for both texts joined by a newline proves that the offending line directly
			// follows its message.
			EXPECT_NE(logged.find(c.message + "\n" + c.line + "\n"), std::string::npos) << c.name << " logged:\n" << logged;
		}
	}
}

TEST_F(FontFile, KeywordsIgnoreCaseButCharactersDoNot)
{
	GG_Font_impl font(nullptr);
	// Comments and blank lines may precede the header, and both line endings are mixed on purpose.
	// The last line defines the character '/', since a single slash does not start a comment.
	const std::string text = "// a comment before the header\n\n" + HEADER +
		"LEADING 1.5   // line distance\r\n"
		"default 1 0 0.5\r\n"
		"SpAcE 1 0 0.25\n"
		"a 1 0 0.6 0 0.5 0 1 0.5 1\n"
		"\xE9 1 0 0.7 +0 0.5 0 1 0.5 1\n"
		"BITMAP NULL\n"
		"/ 1 0 0.3\n";
	ASSERT_EQ(read(text, &font), 0);
	const GG_Font_CharDef* chars = font.getCharDefs();
	// DEFAULT is stored under code 0 and SPACE under 32.
	EXPECT_TRUE(chars[0].defined);
	EXPECT_FLOAT_EQ(chars[0].width, 0.5f);
	EXPECT_TRUE(chars[32].defined);
	EXPECT_FLOAT_EQ(chars[32].width, 0.25f);
	EXPECT_TRUE(chars[32].vertices.empty());
	EXPECT_TRUE(chars['a'].defined);
	EXPECT_FALSE(chars['A'].defined);
	EXPECT_EQ(chars['a'].vertices.size(), 3u);
	// Codes above 127 must index the table as unsigned values; a signed char would turn 0xE9 into
	// -23.
	EXPECT_TRUE(chars[0xE9].defined);
	EXPECT_TRUE(chars['/'].defined);
	EXPECT_FLOAT_EQ(font.getLeading(), 1.5f);
}

TEST_F(FontFile, ScaleMakesTheTallestGlyphOneUnit)
{
	GG_Font_impl font(nullptr);
	// 'b' reaches 0.5 above its baseline, 'a' 0.25; the descender of 'a' does not count.
	ASSERT_EQ(read(HEADER + "a 0.75 0 1 0 0.5 1 0.5 1 1\nb 1 0 1 0 0.5 1 0.5 1 1\n", &font), 0);
	// y grows downwards, so the height above the baseline is baseline minus the smallest y: 1 -
	// 0.5 = 0.5 for 'b' and 0.75 - 0.5 = 0.25 for 'a'. The scale is 1 / 0.5 = 2.
	EXPECT_FLOAT_EQ(font.getScale(), 2.0f);

	GG_Font_impl blank(nullptr);
	ASSERT_EQ(read(HEADER + "SPACE 1 0 1\n", &blank), 0);
	// Without any vertices there is no height to divide by, and the scale is 1.
	EXPECT_FLOAT_EQ(blank.getScale(), 1.0f);
}

TEST_F(FontFile, BitmapsSelectTexturesForTheLinesThatFollow)
{
	GG_Font_impl font(nullptr);
	// The third BITMAP line returns to the first file, which must not load it again, and the last
	// one has no name, which switches back to no texture.
	const std::string text = HEADER + "a 1 0 1\n"
		"BITMAP \"atlas.psd\"\nb 1 0 1\n"
		"BITMAP \"other.psd\"\nc 1 0 1\n"
		"BITMAP \"atlas.psd\"\nd 1 0 1\n"
		"BITMAP\ne 1 0 1\n";
	ASSERT_EQ(read(text, &font), 0);
	const GG_Font_CharDef* chars = font.getCharDefs();
	// Texture 0 means that the character is drawn without a bitmap.
	EXPECT_EQ(chars['a'].texture, 0u);
	EXPECT_NE(chars['b'].texture, 0u);
	EXPECT_NE(chars['c'].texture, chars['b'].texture);
	EXPECT_EQ(chars['d'].texture, chars['b'].texture);
	EXPECT_EQ(chars['e'].texture, 0u);
	// One upload and one font reference per file, each named with the current path.
	ASSERT_EQ(Resources.size(), 2u);
	EXPECT_EQ(Renderer.LiveTextures.size(), 2u);
	EXPECT_STREQ(Resources[0]->getFileName(), (Dir.root() + "/atlas.psd").c_str());
	EXPECT_EQ(Resources[0]->getRefCount(), 1);
	EXPECT_EQ(font.getTexResources().size(), 2u);
}

// Builds a font that covers the writer's special cases: code 0, the space, a quote, both cases of
// a letter, a code above 127 and an untextured shape. The caller owns the font, which takes its
// own reference to the texture.
GG_Font_impl* SampleFont(GG_Res_GLTexture* texture)
{
	auto* font = new GG_Font_impl(nullptr);
	font->addTexture(texture);
	const unsigned int t = texture->getTexture();
	Define(font, {
		{0, BoxChar(0.5f, 0.0f, 0.25f, 0.0f, 0.25f, 0.2f, 0.5f, t)},
		{' ', BlankChar(0.125f)},
		{'"', BoxChar(0.5f, 0.25f, 0.1f, 0.25f, 0.25f, 0.3f, 0.3f, t)},
		{'A', BoxChar(0.5f, 0.5f, 0.3f, 0.5f, 0.25f, 0.75f, 0.5f, t)},
		{'a', BoxChar(0.5f, 0.75f, 0.2f, 0.75f, 0.3f, 0.95f, 0.5f, t)},
		{0xE9, BoxChar(0.5f, 0.0f, 0.2f, 0.0f, 0.6f, 0.2f, 0.8f, t)},
	});
	GG_Font_CharDef outline = BoxChar(1.0f, 0.0f, 0.5f, 0.0f, 0.6f, 0.4f, 1.0f, 0);
	outline.vertices.push_back({0.2f, 0.55f});  // a pentagon
	font->setCharDef('z', outline);
	font->setLeading(1.25f);
	// The scale is derived from the vertices, so it is updated after the last character is set.
	font->updateScale();
	return font;
}

TEST_F(FontFile, WriteThenReadGivesTheSameFont)
{
	GG_Res_GLTexture* atlas = nullptr;
	ASSERT_EQ(GG_AcquireTexture(&Resources, "atlas.psd", &atlas), 0);
	std::unique_ptr<GG_Font_impl> original(SampleFont(atlas));
	atlas->unRef();  // the font keeps its own reference

	int result = -1;
	const std::string text = write(*original, &result);
	ASSERT_EQ(result, 0);
	// rfind() with position 0 can match at the start alone, so this tests that the text begins
	// this way.
	EXPECT_EQ(text.rfind("ZODODIVFONT 1.0\n\nLEADING 1.2500\n\nBITMAP \"atlas.psd\"\n", 0), 0u) << text;
	// A space could not be told from the gaps between the numbers, so it is written as its
	// keyword.
	EXPECT_NE(text.find("\nSPACE 0.0000 0.0000 0.1250\n"), std::string::npos) << text;
	EXPECT_NE(text.find("\nBITMAP NULL\nz 1.0000 0.0000 0.5000 0.0000 0.6000 0.0000 1.0000 0.4000 1.0000 "
		"0.4000 0.6000 0.2000 0.5500\n"), std::string::npos) << text;

	GG_Font_impl copy(nullptr);
	ASSERT_EQ(read(text, &copy), 0) << text;
	EXPECT_EQ(Resources.size(), 1u);  // the same atlas, shared
	for (unsigned int code = 0; code < 256; ++code) {
		const GG_Font_CharDef& a = original->getCharDefs()[code];
		const GG_Font_CharDef& b = copy.getCharDefs()[code];
		ASSERT_EQ(a.defined, b.defined) << code;
		if (!a.defined) continue;
		EXPECT_EQ(a.texture, b.texture) << code;
		// Numbers are written with four decimals, so reading them back may differ by the rounding.
		EXPECT_NEAR(a.baseline, b.baseline, 1e-4) << code;
		EXPECT_NEAR(a.left, b.left, 1e-4) << code;
		EXPECT_NEAR(a.width, b.width, 1e-4) << code;
		ASSERT_EQ(a.vertices.size(), b.vertices.size()) << code;
		for (size_t i = 0; i < a.vertices.size(); ++i) {
			EXPECT_NEAR(a.vertices[i].x, b.vertices[i].x, 1e-4) << code;
			EXPECT_NEAR(a.vertices[i].y, b.vertices[i].y, 1e-4) << code;
		}
	}
	EXPECT_FLOAT_EQ(copy.getScale(), original->getScale());
	EXPECT_FLOAT_EQ(copy.getLeading(), 1.25f);
	// Writing the copy must give the same text again, so repeated saving does not make a font
	// drift.
	EXPECT_EQ(write(copy, &result), text);
}

TEST_F(FontFile, WriterRefusesFontsItsReaderCouldNotRead)
{
	struct Case {
		const char* name;
		unsigned int code;
		GG_Font_CharDef def;
		int result;
	};
	GG_Font_CharDef twoVertices = BoxChar(1, 0, 1, 0, 0, 1, 1);
	twoVertices.vertices.resize(2);
	GG_Font_CharDef manyVertices = BoxChar(1, 0, 1, 0, 0, 1, 1);
	// Each vertex takes 14 characters with its spaces, so 20 of them need 280 before the character
	// and its three numbers are counted.
	manyVertices.vertices.assign(20, {0.1234f, 0.5678f});
	GG_Font_CharDef infinite = BoxChar(1, 0, 1, 0, 0, 1, 1);
	// The reader takes finite numbers alone, so the writer must not put out an infinite one.
	infinite.width = INFINITY;
	// A tab or newline as the character would read back as a gap or a line end. The last font has
	// a valid shape but no texture resource with ID 77, which has its own code, -1.
	const Case cases[] = {
		{"tab character", '\t', BlankChar(1), -3},
		{"newline character", '\n', BlankChar(1), -3},
		{"two vertices", 'a', twoVertices, -3},
		{"line longer than the reader's buffer", 'a', manyVertices, -3},
		{"infinite width", 'a', infinite, -3},
		{"texture of no resource", 'a', BoxChar(1, 0, 1, 0, 0, 1, 1, 77), -1},
	};
	for (const Case& c : cases) {
		GG_Font_impl font(nullptr);
		font.setCharDef(c.code, c.def);
		int result = 0;
		const std::string text = write(font, &result);
		EXPECT_EQ(result, c.result) << c.name;
		// The whole font has to be checked before the first byte goes out; otherwise a refusal
		// would leave half a file.
		EXPECT_EQ(text, "") << c.name << ": nothing written";
	}
	LogSince log;
	GG_Font_impl font(nullptr);
	font.setCharDef('a', BoxChar(1, 0, 1, 0, 0, 1, 1, 77));
	int result = 0;
	write(font, &result);
	EXPECT_TRUE(log.contains("GG_Font_impl::write() -- texture ID does not correspond to any texture resource"));
	EXPECT_EQ(font.write(nullptr), -3);
	EXPECT_EQ(font.read(nullptr, &Resources), -3);
}

TEST_F(FontFile, EveryPrefixOfAFontFileLoadsOrFailsCleanly)
{
	GG_Res_GLTexture* atlas = nullptr;
	ASSERT_EQ(GG_AcquireTexture(&Resources, "atlas.psd", &atlas), 0);
	std::unique_ptr<GG_Font_impl> original(SampleFont(atlas));
	atlas->unRef();
	int result = -1;
	const std::string text = write(*original, &result);
	ASSERT_EQ(result, 0);
	// The font held the last reference to the atlas, so the list must now be empty. The loads
	// below use the GUI object's own resource list.
	original.reset();
	ASSERT_TRUE(Resources.empty());

	GG_Rect screen = {0, 0, 640, 480};
	ZodoDIV* gui = nullptr;
	ASSERT_EQ(ZodoDIVCreate(&screen, nullptr, 0, &gui), 0);
	auto* impl = static_cast<ZodoDIV_impl*>(gui);
	int failures = 0;
	// The bound is inclusive, so the run starts with an empty file and ends with the complete
	// text.
	for (size_t length = 0; length <= text.size(); ++length) {
		Dir.write("cut.ggf", text.substr(0, length));
		LogSince log;
		// An invalid non-null value shows that loadFont() itself sets the pointer to null when it
		// fails.
		GG_Font* font = reinterpret_cast<GG_Font*>(1);
		result = gui->loadFont("cut.ggf", &font);
		if (result == 0) {
			ASSERT_NE(font, nullptr);
			// A result of 0 means that this was the last reference, so the font is gone before the
			// lists are checked below.
			EXPECT_EQ(font->unRef(), 0);
		} else {
			++failures;
			EXPECT_LT(result, 0) << length;
			EXPECT_EQ(font, nullptr) << length;
			EXPECT_TRUE(log.contains("ERROR type " + std::to_string(result) + " encountered reading font file: cut.ggf in line: "))
				<< length << ":\n" << log.text();
		}
		EXPECT_TRUE(impl->getFonts().empty()) << length;
		EXPECT_TRUE(impl->getResources().empty()) << length << ": a failed font keeps no texture";
	}
	// A cut inside the header, a number or a vertex pair is an error; a cut at a line
	// end leaves a smaller, valid font (the format has no end marker).
	EXPECT_GT(failures, 0);
	gui->unRef();
	// Counts over the whole run: a texture leaked by any of the loads would still be listed here.
	EXPECT_TRUE(Renderer.LiveTextures.empty());
}

} // namespace
