// The render layer on a real GL context (Mesa under Xvfb).
#include "render/render.h"

#include "core/binaryreader.h"
#include "core/config.h"
#include "core/console.h"
#include "image/bitmap.h"
#include "image/mipplan.h"
#include "image/psdread.h"
#include "image/raster.h"
#include "render/ogl.h"
#include "render/renderstate.h"
#include "render/texture.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <SDL_opengl.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The screenshot test spells this size out in its expected PPM header, so the two must change
// together.
constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;

// Gives each test its own context with default settings. The settings are up before the renderer
// opens and stay until it has closed.
class RenderGL : public testing::Test {
protected:
	void SetUp() override
	{
		// llvmpipe's shader JIT registers unwind tables from inside the unwinder's lock;
		// with the sanitizer's slow unwinder (fast_unwind_on_malloc=0) that deadlocks.
		// softpipe renders the same pixels without a JIT. A runner's own choice wins.
		::setenv("GALLIUM_DRIVER", "softpipe", 0);
		::setenv("DRAW_USE_LLVM", "0", 0);
		Config::Open();
		Config::SetDefaults();
		Render::SetWindowFullscreen(false);
		Render::SetWindowWidth(WIDTH);
		Render::SetWindowHeight(HEIGHT);
		// Opening comes last, since the driver choice and the window's size and mode have to be in
		// place when the context is made.
		Render::Open3D();
	}
	void TearDown() override
	{
		Render::Close3D();
		Config::Close();
	}
};

// The channels vary differently with x and y, so a shifted, flipped or channel-swapped copy does
// not compare equal. The texel at (2, 1) has red 27, green 7 and blue 15.
std::unique_ptr<bitmap32> Pattern(int width, int height)
{
	auto b = std::make_unique<bitmap32>(width, height);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			b->data[y * width + x] = MakePixel(uint32_t(x * 13 + y), uint32_t(y * 7), uint32_t((x ^ y) * 5), 255);
	return b;
}

// Leaves t bound without telling the state cache, so tests call RestoreBinding before they hand
// the texture back to the renderer. A level that was never defined has size 0 and gives an empty
// vector, which is how the tests see where a mip chain ends.
std::vector<uint32_t> ReadLevel(const Render::Texture* t, int level)
{
	const auto* ogl = static_cast<const Render::OGLTexture*>(t);
	glBindTexture(GL_TEXTURE_2D, ogl->GetName());
	GLint width = 0, height = 0;
	glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
	glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
	std::vector<uint32_t> texels(size_t(width) * height);
	if (!texels.empty()) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
	return texels;
}

// Binding for reading changes GL behind the cache; put it back as the shadow says.
void RestoreBinding()
{
	const auto* bound = static_cast<const Render::OGLTexture*>(Render::GetShadowState().texture);
	glBindTexture(GL_TEXTURE_2D, bound ? bound->GetName() : 0);
}

// Compares a record with what the driver itself reports. The blend factors are checked only while
// blending is on, since they have no effect otherwise.
void ExpectGLMatches(const Render::RenderState& state, const char* when)
{
	SCOPED_TRACE(when);
	EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), state.alphaTest);
	EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), state.depthTest);
	EXPECT_EQ(glIsEnabled(GL_BLEND), state.lightmapBlend);
	EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), state.texture != nullptr);
	// Starts at -1 so that a failed query is not taken for 0, which means that nothing is bound.
	GLint bound = -1;
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
	const auto* ogl = static_cast<const Render::OGLTexture*>(state.texture);
	EXPECT_EQ(GLuint(bound), ogl ? ogl->GetName() : 0u);
	if (state.lightmapBlend) {
		GLint source = 0, destination = 0;
		glGetIntegerv(GL_BLEND_SRC, &source);
		glGetIntegerv(GL_BLEND_DST, &destination);
		EXPECT_EQ(source, GL_ONE);
		EXPECT_EQ(destination, GL_ONE);
	}
}

bool Exists(const std::string& path)
{
	struct stat status;
	return ::stat(path.c_str(), &status) == 0;
}

// Top half red, bottom half blue, by clearing scissored halves.
void DrawRedOverBlue(int width, int height)
{
	glEnable(GL_SCISSOR_TEST);
	// GL counts rows from the bottom, so the upper half starts at height / 2. The subtraction
	// gives it the spare row when the height is odd.
	glScissor(0, height / 2, width, height - height / 2);
	glClearColor(1, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	glScissor(0, 0, width, height / 2);
	glClearColor(0, 0, 1, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	// Left on, the scissor would confine later clears to the bottom half.
	glDisable(GL_SCISSOR_TEST);
	glFinish();
}

} // namespace

TEST_F(RenderGL, OpeningLeavesGLAsTheRecordsSay)
{
	// Open3D has to leave the cache equal to a default-constructed RenderState, and the next check
	// holds GL to the same values.
	EXPECT_EQ(Render::GetShadowState(), Render::RenderState());
	ExpectGLMatches(Render::GetShadowState(), "after Open3D");
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	EXPECT_EQ(Render::GetTextureModes().clampMode,
		unsigned(OGL::GetEdgeClampEnabled() ? GL_CLAMP_TO_EDGE : GL_CLAMP));
	EXPECT_EQ(OGL::GetEdgeClampEnabled(),
		OGL::CheckExtension("GL_SGIS_texture_edge_clamp") || OGL::CheckExtension("GL_EXT_texture_edge_clamp"));
}

TEST_F(RenderGL, StateCacheAgreesWithGLThroughChangesAndTextureLifetimes)
{
	std::unique_ptr<bitmap32> b = Pattern(8, 8);
	Render::Texture* first = Render::NewTextureFromBitmap(b.get(), false, false, false, false);
	Render::Texture* second = Render::NewTextureFromBitmap(b.get(), true, false, true, false);
	Render::Texture* textures[] = {nullptr, first, second};
	uint32_t random = 7;
	for (int step = 0; step < 200; step++) {
		// A fixed linear congruential sequence, so a failure repeats at the same step. The choices
		// use bits 20 and up because the low bits of such a generator repeat after short periods.
		random = random * 1664525 + 1013904223;
		(random & (1 << 20)) ? Render::EnableAlphaTest() : Render::DisableAlphaTest();
		(random & (1 << 21)) ? Render::EnableZBuffer() : Render::DisableZBuffer();
		(random & (1 << 22)) ? Render::EnableLightmapBlend() : Render::DisableLightmapBlend();
		Render::SetTexture(textures[(random >> 23) % 3]);
		Render::CommitRenderState();
		ASSERT_EQ(Render::GetShadowState(), Render::GetDesiredState());
		ExpectGLMatches(Render::GetShadowState(), "after a commit");
		// ExpectGLMatches only records failures, so this stops at the first bad step and keeps one
		// mismatch from being reported for the steps after it.
		if (HasFailure()) return;
	}

	// Making a texture binds it for the upload; the bound one must be bound again after.
	Render::SetTexture(first);
	Render::CommitRenderState();
	Render::Texture* third = Render::NewTextureFromBitmap(b.get(), false, true, false, false);
	ExpectGLMatches(Render::GetShadowState(), "after making a texture");
	// Replacing an image also has to bind the texture it uploads to, while first is the one that
	// must stay bound.
	third->ReplaceImage(b.get());
	ExpectGLMatches(Render::GetShadowState(), "after replacing an image");

	// Deleting the bound texture leaves nothing bound, and the next one binds.
	Render::DeleteTexture(first);
	ExpectGLMatches(Render::GetShadowState(), "after deleting the bound texture");
	// GL drops the binding of a deleted texture by itself. Both records must follow, or the cache
	// would hold a dangling pointer and could skip a later bind.
	EXPECT_EQ(Render::GetDesiredState().texture, nullptr);
	Render::SetTexture(third);
	Render::CommitRenderState();
	ExpectGLMatches(Render::GetShadowState(), "after binding another");

	// The tint blends for itself and must put the lightmap blend back.
	Render::EnableLightmapBlend();
	Render::CommitRenderState();
	Render::FullscreenOverlay(0x80FFFFFF);
	ExpectGLMatches(Render::GetShadowState(), "after a tint with the lightmap blend on");
	Render::DisableLightmapBlend();
	Render::CommitRenderState();
	// With the blend off beforehand it must be off afterwards too, so the tint has to restore the
	// earlier state and not simply switch blending on.
	Render::FullscreenOverlay(0x80FFFFFF);
	ExpectGLMatches(Render::GetShadowState(), "after a tint with the lightmap blend off");
	Render::DeleteTexture(second);
	Render::DeleteTexture(third);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderGL, EveryMipLevelReadsBackAsPlanned)
{
	// 16 x 24: a 16 x 16 texture whose level 1 (8 x 8) is in rows 16..23.
	std::unique_ptr<bitmap32> b = Pattern(16, 24);
	const Render::MipPlan plan = Render::PlanTexture(16, 24, true, false);
	// BuildMipLevels reports only the levels below the base, so level 0 is put in by hand: the
	// first 16 * 16 texels of the bitmap.
	std::vector<std::vector<uint32_t>> expected = {std::vector<uint32_t>(b->data, b->data + 16 * 16)};
	Render::MipScratch scratch;
	Render::BuildMipLevels(*b, plan.levels, scratch, [&](const Render::MipLevel& level, const uint32_t* texels) {
		// Copied at once, so the comparison does not depend on how long the scratch memory keeps a
		// level.
		expected.emplace_back(texels, texels + level.width * level.height);
	});
	// Level 1 is the bitmap's own rows, not a filtered level.
	for (int y = 0; y < 8; y++)
		for (int x = 0; x < 8; x++) ASSERT_EQ(expected[1][y * 8 + x], b->data[(16 + y) * 16 + x]);

	Render::Texture* t = Render::NewTextureFromBitmap(b.get(), false, true, false, false);
	EXPECT_EQ(t->GetWidth(), 16);
	EXPECT_EQ(t->GetHeight(), 16);
	EXPECT_EQ(t->GetTexelCount(), plan.texelCount);
	// The sides are 16, 8, 4, 2 and 1, so level 5 must not exist.
	ASSERT_EQ(expected.size(), 5u);
	for (int level = 0; level < 5; level++) EXPECT_EQ(ReadLevel(t, level), expected[level]) << "level " << level;
	EXPECT_TRUE(ReadLevel(t, 5).empty());
	GLint minFilter = 0;
	// The query goes to the bound texture, which is t because ReadLevel has just bound it.
	glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
	EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);

	// A new image rebuilds the levels with the box filter only.
	std::unique_ptr<bitmap32> replacement = Pattern(16, 16);
	// Pattern depends only on x and y, so these 16 rows equal the first image's. Flipping one
	// channel makes sure that an upload which did nothing is noticed.
	for (int i = 0; i < 256; i++) replacement->data[i] ^= 0x00FF00u;
	t->ReplaceImage(replacement.get());
	EXPECT_EQ(ReadLevel(t, 0), std::vector<uint32_t>(replacement->data, replacement->data + 256));
	std::vector<uint32_t> boxed(64);
	Geometry::HalfScaleFilterBox(16, 16, replacement->data, boxed.data());
	EXPECT_EQ(ReadLevel(t, 1), boxed);
	// A replacement must have the texture's own size; 8 x 8 for a 16 x 16 texture throws.
	EXPECT_THROW(t->ReplaceImage(Pattern(8, 8).get()), Render::RenderError);
	RestoreBinding();
	Render::DeleteTexture(t);
}

TEST_F(RenderGL, FadedLevelsAreTransparentFromLevelFour)
{
	std::unique_ptr<bitmap32> b(new bitmap32(32, 32));
	// The image is opaque white, so a zero texel can only come from the fade. In a 32 x 32 texture
	// levels 4 and 5 are 2 x 2 and 1 x 1.
	b->Fill(MakePixel(255, 255, 255, 255));
	Render::Texture* t = Render::NewTextureFromBitmap(b.get(), true, true, false, true);
	EXPECT_NE(ReadLevel(t, 1)[0], 0u);
	for (int level : {4, 5})
		for (uint32_t texel : ReadLevel(t, level)) EXPECT_EQ(texel, 0u) << "level " << level;
	RestoreBinding();
	Render::DeleteTexture(t);
}

TEST_F(RenderGL, TexturesFollowTheShrinkRuleAndMIPMappingSetting)
{
	std::unique_ptr<bitmap32> big = Pattern(512, 512);
	Render::Texture* t = Render::NewTextureFromBitmap(big.get(), false, true, false, false);
	// The rule (height 512 or more, or width over 256) halves 512 x 512 once.
	EXPECT_EQ(big->width, 256);
	// The shrink is done in the caller's bitmap, not in a copy, so its size has changed after the
	// call.
	EXPECT_EQ(big->height, 256);
	EXPECT_EQ(t->GetWidth(), 256);
	EXPECT_EQ(t->GetHeight(), 256);
	EXPECT_NE(std::string(Console::GetLine(1)).find("shrinking bitmap '' from (512 x 512)"), std::string::npos)
		<< Console::GetLine(1);
	Render::DeleteTexture(t);

	// The setting overrules the request for mip levels in the call below, which leaves the 8 * 8 =
	// 64 texels of level 0.
	Config::SetBool("MIPMapping", false);
	std::unique_ptr<bitmap32> small = Pattern(8, 8);
	t = Render::NewTextureFromBitmap(small.get(), false, true, false, false);
	EXPECT_EQ(t->GetTexelCount(), 64);
	EXPECT_TRUE(ReadLevel(t, 1).empty());
	GLint minFilter = 0;
	glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
	// A filter that reads mip levels would make a texture with a single level incomplete, and GL
	// would then not apply it.
	EXPECT_EQ(minFilter, GL_NEAREST);
	RestoreBinding();
	Render::DeleteTexture(t);
}

TEST_F(RenderGL, NewTextureReadsAFileOrNamesIt)
{
	TempDir dir;
	std::unique_ptr<bitmap32> b = Pattern(4, 4);
	const std::string path = dir / "t.psd";
	WriteFileAtomically(path, PSDRead::Encode(*b, false));
	Render::Texture* t = Render::NewTexture(path.c_str(), false, false, false, false);
	// The texels must survive encoding, loading and uploading without any change.
	EXPECT_EQ(ReadLevel(t, 0), std::vector<uint32_t>(b->data, b->data + 16));
	RestoreBinding();
	Render::DeleteTexture(t);
	const std::string missing = dir / "missing.psd";
	try {
		Render::NewTexture(missing.c_str(), false, false, false, false);
		FAIL() << "no error";
	} catch (const Render::NewTextureError& e) {
		EXPECT_EQ(std::string(e.GetMessage()), "Can't load bitmap named '" + missing + "'.");
	}
}

TEST_F(RenderGL, ScreenshotOfAKnownFrameIsTheRightWayUp)
{
	TempDir dir;
	// Screenshots go to the working directory under fixed names. Being declared after dir, this is
	// destroyed before it.
	ScopedChdir inside(dir.Path());
	DrawRedOverBlue(WIDTH, HEIGHT);
	ASSERT_TRUE(Render::WriteScreenshotFile());
	// The second shot must take the next number and not overwrite screen00.
	ASSERT_TRUE(Render::WriteScreenshotFile());
	EXPECT_TRUE(Exists("screen01.psd"));
	std::unique_ptr<bitmap32> shot = PSDRead::Load("screen00.psd");
	ASSERT_EQ(shot->width, WIDTH);
	ASSERT_EQ(shot->height, HEIGHT);
	// GL delivers the bottom row first and the image stores the top row first, so red here shows
	// that the rows were turned over.
	EXPECT_EQ(shot->data[0], MakePixel(255, 0, 0, 255)) << "top row";
	EXPECT_EQ(shot->data[(HEIGHT - 1) * WIDTH + WIDTH - 1], MakePixel(0, 0, 255, 255)) << "bottom row";

	// The PNG beside it holds the same picture.
	png_image png = {};
	// libpng's simplified interface wants the structure zeroed and its version set before the
	// first call.
	png.version = PNG_IMAGE_VERSION;
	ASSERT_TRUE(png_image_begin_read_from_file(&png, "screen00.png")) << png.message;
	// Set between the two calls, this makes libpng deliver four bytes per pixel whatever the file
	// holds, so the pixels line up with the bitmap's.
	png.format = PNG_FORMAT_RGBA;
	std::vector<uint32_t> pngPixels(size_t(png.width) * png.height);
	ASSERT_TRUE(png_image_finish_read(&png, nullptr, pngPixels.data(), 0, nullptr)) << png.message;
	ASSERT_EQ(int(png.width), WIDTH);
	ASSERT_EQ(int(png.height), HEIGHT);
	EXPECT_TRUE(std::equal(pngPixels.begin(), pngPixels.end(), shot->data)) << "PNG and PSD differ";

	ASSERT_TRUE(Render::WriteScreenshotFilePPM("frame.ppm"));
	const std::string ppm = TempDir::Read("frame.ppm");
	const std::string header = "P6\n64 48\n255\n";
	// The header is 13 bytes and the pixels 64 * 48 * 3 = 9216, so the file has 9229.
	ASSERT_EQ(ppm.size(), header.size() + WIDTH * HEIGHT * 3);
	EXPECT_EQ(ppm.substr(0, header.size()), header);
	// The length is given because the zero bytes would otherwise end the string after the first
	// character.
	EXPECT_EQ(ppm.substr(header.size(), 3), std::string("\xFF\x00\x00", 3)) << "top left is red";

	// With every name taken nothing is written and nothing overwritten.
	for (int i = 2; i < 100; i++) {
		char name[32];
		std::snprintf(name, sizeof name, "screen%02d.psd", i);
		// One byte is enough to occupy a name and makes an overwrite easy to see. Only the PSD
		// names are taken, so those alone decide whether a number is free.
		WriteFileAtomically(name, std::vector<uint8_t>{1});
	}
	EXPECT_FALSE(Render::WriteScreenshotFile());
	EXPECT_EQ(TempDir::Read("screen99.psd"), "\x01");
}

TEST_F(RenderGL, ReadBackFollowsTheWindowSize)
{
	// A read-back buffer kept at the first (smaller) size would be overrun here.
	EXPECT_NE(Render::GetScreenPixels(), nullptr);
	Render::Close3D();
	Render::SetWindowWidth(96);
	Render::SetWindowHeight(80);
	Render::Open3D();
	ASSERT_EQ(Render::GetWindowWidth(), 96);
	ASSERT_EQ(Render::GetWindowHeight(), 80);
	DrawRedOverBlue(96, 80);
	const uint32_t* pixels = Render::GetScreenPixels();
	// The read-back keeps GL's order, bottom row first, so the first pixel is blue here although
	// the same frame saved to a file starts with red.
	EXPECT_EQ(pixels[0], MakePixel(0, 0, 255, 255)) << "bottom left";
	EXPECT_EQ(pixels[96 * 80 - 1], MakePixel(255, 0, 0, 255)) << "top right";
}

TEST_F(RenderGL, ReopensAfterClosing)
{
	// The fixture has already opened once, so each round closes a live context, opens another and
	// runs a whole frame on it.
	for (int round = 0; round < 3; round++) {
		Render::Close3D();
		EXPECT_FALSE(Render::Is3DOpen());
		Render::Open3D();
		ASSERT_TRUE(Render::Is3DOpen());
		Render::BeginFrame();
		Render::ClearFrame();
		Render::EndFrame();
		Render::ShowFrame();
		ExpectGLMatches(Render::GetShadowState(), "after reopening");
	}
}

TEST_F(RenderGL, TexturesOfAClosedContextLeaveTheNextOneAlone)
{
	std::unique_ptr<bitmap32> b = Pattern(4, 4);
	Render::Texture* old = Render::NewTextureFromBitmap(b.get(), false, false, false, false);
	Render::Close3D();
	// Without a context there is nothing to upload to, so making a texture throws.
	EXPECT_THROW(Render::NewTextureFromBitmap(b.get(), false, false, false, false), Render::NewTextureError);
	Render::Open3D();
	// The new context hands out the same names again.
	Render::Texture* fresh = Render::NewTextureFromBitmap(b.get(), false, false, false, false);
	const GLuint freshName = static_cast<Render::OGLTexture*>(fresh)->GetName();
	// The old object's name may now belong to fresh, so it must refuse an upload that could land
	// in the wrong texture.
	EXPECT_THROW(old->ReplaceImage(b.get()), Render::RenderError);
	// The object still has to be deleted, but its name must not reach GL, or fresh would lose its
	// image.
	Render::DeleteTexture(old);
	EXPECT_TRUE(glIsTexture(freshName));
	EXPECT_EQ(ReadLevel(fresh, 0), std::vector<uint32_t>(b->data, b->data + 16));
	RestoreBinding();
	Render::DeleteTexture(fresh);
	// A texture of the current context, by contrast, must really be released in GL.
	EXPECT_FALSE(glIsTexture(freshName));
}

TEST_F(RenderGL, ErrorLevelDecidesWhatAGLErrorDoes)
{
	// The value is not a capability that glEnable knows, so each call leaves one invalid enum
	// error pending.
	auto makeError = [] { glEnable(0x1234); };

	// GL keeps an error until it is read. Left pending at the silent level, this one would be
	// blamed on whatever call is checked next.
	Config::SetInt("OGLCheckErrorLevel", 0);
	makeError();
	EXPECT_NO_THROW(Render::CheckOGLError("here"));
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "level 0 must still consume the error";

	// Level 1 reports to the console and carries on. Level 2 puts the same text in an exception.
	Config::SetInt("OGLCheckErrorLevel", 1);
	makeError();
	EXPECT_NO_THROW(Render::CheckOGLError("here"));
	EXPECT_STREQ(Console::GetLine(1), "here: Invalid enum");

	Config::SetInt("OGLCheckErrorLevel", 2);
	makeError();
	try {
		Render::CheckOGLError("ClearFrame()");
		FAIL() << "no error";
	} catch (const Render::RenderError& e) {
		EXPECT_STREQ(e.GetMessage(), "ClearFrame(): Invalid enum");
	}
	// Still at level 2, so this also shows that the check that threw had consumed its error.
	EXPECT_NO_THROW(Render::CheckOGLError("nothing pending"));
}
