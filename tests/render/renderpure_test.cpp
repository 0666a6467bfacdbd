// The parts of the render layer that need no GL context.
#include "render/glerror.h"
#include "render/ogl.h"
#include "render/render.h"
#include "render/screenread.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>

#include <set>
#include <string>

TEST(OGLExtensions, MatchWholeWordsOnly)
{
	struct Case {
		const char* list;
		const char* name;
		bool listed;
	};
	// The sixth row needs the search to go on after a rejected hit: GL_EXT_texture first turns up
	// at the start of the longer name, where an underscore follows it, and stands alone only at
	// the end of the list. Stopping at the first hit would report it as not listed.
	const Case cases[] = {
		{"GL_EXT_texture_edge_clamp GL_SGIS_texture_lod", "GL_SGIS_texture_lod", true},
		{"GL_EXT_texture_edge_clamp GL_SGIS_texture_lod", "GL_EXT_texture_edge_clamp", true},
		{"A GL_EXT_texture_edge_clamp B", "GL_EXT_texture_edge_clamp", true},
		{"GL_EXT_texture_edge_clamp", "GL_EXT_texture", false},       // a prefix of a listed name
		{"XGL_EXT_texture", "GL_EXT_texture", false},                  // a suffix
		{"GL_EXT_texture_edge_clamp GL_EXT_texture", "GL_EXT_texture", true}, // found after a prefix
		{"GL_EXT_texture ", "GL_EXT_texture", true},
		{"GL_A GL_B", "GL_A GL_B", false}, // names never hold spaces
		{"GL_A", "", false},
		{"", "GL_A", false},
		{nullptr, "GL_A", false},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(OGL::ExtensionListed(c.list, c.name), c.listed) << (c.list ? c.list : "(null)") << " / " << c.name;
	}
}

TEST(OGLErrorMessage, NamesEachError)
{
	// The last row takes the fallback for codes without a name, which prints the code in decimal:
	// 0x9999 is 9 * 4096 + 9 * 256 + 9 * 16 + 9 = 39321.
	const std::pair<unsigned, const char*> cases[] = {
		{GL_INVALID_ENUM, "ClearFrame(): Invalid enum"},
		{GL_INVALID_VALUE, "ClearFrame(): Invalid value"},
		{GL_INVALID_OPERATION, "ClearFrame(): Invalid operation"},
		{GL_STACK_OVERFLOW, "ClearFrame(): Stack overflow"},
		{GL_STACK_UNDERFLOW, "ClearFrame(): Stack underflow"},
		{GL_OUT_OF_MEMORY, "ClearFrame(): Out of memory"},
		{0x9999, "ClearFrame(): unknown GL error 39321"},
	};
	for (const auto& [code, message] : cases) EXPECT_EQ(Render::OGLErrorMessage("ClearFrame()", code), message);
}

TEST(BlitQuad, SamplesTheSourceRectangleAtScale)
{
	// 64 x 32 texture; a 40 x 20 quad at scale 2 samples 20 x 10 texels at (8, 4).
	const Render::BlitQuad quad = Render::MakeBlitQuad(100, 50, 40, 20, 64, 32, 8, 4, 2.0f, 0.0f);
	// Corners run from (x, y + height) through (x + width, y + height) and (x + width, y) to (x,
	// y). The quad's size is divided by the scale before it becomes texels, so s ends at 8 + 40 /
	// 2 = 28 and t at 4 + 20 / 2 = 14, each then divided by the texture's size.
	const Render::BlitVertex expected[4] = {
		{100, 70, 8.0f / 64, 14.0f / 32},
		{140, 70, 28.0f / 64, 14.0f / 32},
		{140, 50, 28.0f / 64, 4.0f / 32},
		{100, 50, 8.0f / 64, 4.0f / 32},
	};
	for (int i = 0; i < 4; i++) {
		EXPECT_FLOAT_EQ(quad.corners[i].x, expected[i].x) << i;
		EXPECT_FLOAT_EQ(quad.corners[i].y, expected[i].y) << i;
		EXPECT_FLOAT_EQ(quad.corners[i].s, expected[i].s) << i;
		EXPECT_FLOAT_EQ(quad.corners[i].t, expected[i].t) << i;
	}
	// The offset moves every coordinate by that many texels.
	const Render::BlitQuad offset = Render::MakeBlitQuad(0, 0, 16, 16, 16, 16, 0, 0, 1.0f, 0.5f);
	// Corner 3 is the (x, y) end of the quad, so s is (0 + 0.5) / 16; corner 1 is at the far end
	// of t, giving (16 + 0.5) / 16.
	EXPECT_FLOAT_EQ(offset.corners[3].s, 0.5f / 16);
	EXPECT_FLOAT_EQ(offset.corners[1].t, 16.5f / 16);
}

TEST(ScreenshotName, TakesTheFirstFreeNumberAndNeverOverwrites)
{
	std::set<std::string> taken;
	// Captures the set by reference, so each later change to it is seen by the next search.
	auto exists = [&](const std::string& name) { return taken.count(name) > 0; };
	EXPECT_EQ(Render::NextScreenshotName(exists), "screen00.psd");
	taken = {"screen00.psd", "screen01.psd", "screen03.psd"};
	// The gap at 02 wins over the number after the highest one, 04.
	EXPECT_EQ(Render::NextScreenshotName(exists), "screen02.psd");
	taken.clear();
	// Every insertion changes what the next call finds, so the 99 rounds fill 00 to 98 and leave
	// one number free.
	for (int i = 0; i < 99; i++) taken.insert(*Render::NextScreenshotName(exists));
	EXPECT_EQ(Render::NextScreenshotName(exists), "screen99.psd");
	taken.insert("screen99.psd");
	// Names have two digits, so with 00 to 99 taken the search ends with an empty optional instead
	// of going on to 100.
	EXPECT_EQ(Render::NextScreenshotName(exists), std::nullopt);
}

TEST(EncodePPM, WritesRowsTopFirstWithoutAlpha)
{
	// Bottom row first, as the read-back gives them.
	const uint32_t pixels[] = {0x11223344, 0x55667788, 0xAABBCCDD, 0x01020304};
	const std::vector<uint8_t> ppm = Render::EncodePPM(pixels, 2, 2);
	const std::string header = "P6\n2 2\n255\n";
	// Two by two pixels at three bytes each make 12. The assertion must stop the test here on a
	// short result, because the slices below step past the header.
	ASSERT_EQ(ppm.size(), header.size() + 12);
	EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + header.size()), header);
	const std::vector<uint8_t> body(ppm.begin() + header.size(), ppm.end());
	// Each pixel goes out lowest byte first and its highest byte is dropped: 0xAABBCCDD becomes DD
	// CC BB. The second input row comes first.
	EXPECT_EQ(body, (std::vector<uint8_t>{0xDD, 0xCC, 0xBB, 0x04, 0x03, 0x02, 0x44, 0x33, 0x22, 0x88, 0x77, 0x66}));
}

TEST(DisplayModes, TableAndQueries)
{
	// No mode holds -1, so a field the query failed to fill would show.
	Render::ModeInfo mode{-1, -1, -1, -1};
	ASSERT_TRUE(Render::GetModeInfo(0, &mode, 0));
	EXPECT_EQ(mode.width, 320);
	EXPECT_EQ(mode.height, 240);
	EXPECT_EQ(mode.bitsPerPixel, 16);
	ASSERT_TRUE(Render::GetModeInfo(0, &mode, 9));
	EXPECT_EQ(mode.width, 1280);
	EXPECT_EQ(mode.height, 1024);
	EXPECT_EQ(mode.bitsPerPixel, 32);
	EXPECT_EQ(mode.reserved, 0);
	// Indexes 0 to 9 are valid; 10 and -1 lie just outside either end. A refused query leaves the
	// caller's record alone, so it still describes mode 9.
	EXPECT_FALSE(Render::GetModeInfo(0, &mode, 10));
	EXPECT_FALSE(Render::GetModeInfo(0, &mode, -1));
	EXPECT_EQ(mode.width, 1280); // untouched
	EXPECT_EQ(Render::GetModeCount(0), 10);
	EXPECT_STREQ(Render::GetDriverName(0), "OpenGL");
}
