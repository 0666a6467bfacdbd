/*
 * Exercises the ZodoDIV interface object: its creation, its style values, and the loading of fonts
 * and movies from files. The font tests write an image and fonts naming it into a scratch
 * directory, make that the current path and load by bare name. Lifetimes hang on reference counts
 * held by the host, the current-font slot and fonts sharing a texture, and the recording renderer
 * shows which textures are still live. Failed loads are judged by result code, and often by the
 * output pointer and the log as well.
 */
#include "zododiv/gg_file.h"
#include "zododiv/zododiv.h"
#include "zododiv/zododiv_impl.h"

#include "support/hostilefiles.h"
#include "zododiv_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using namespace zododiv_test;

namespace {

std::string FontNaming(const std::string& bitmap)
{
	return "ZODODIVFONT 1.0\nBITMAP \"" + bitmap + "\"\na 1 0 0.5 0 0 0.5 0 0.5 1\n";
}

// The caller owns the one reference and has to release it. EXPECT is used because ASSERT needs a
// function that returns void.
ZodoDIV* Create(int width = 640, int height = 480)
{
	const GG_Rect screen = {0, 0, width, height};
	ZodoDIV* gui = nullptr;
	EXPECT_EQ(ZodoDIVCreate(&screen, nullptr, 0, &gui), 0);
	return gui;
}

TEST(ZodoDIVFacade, CreationCopiesTheRectangleAndDerivesAspectFactors)
{
	struct Case {
		GG_Rect screen;
		float ax, ay;
	};
	// The longer side is scaled by the ratio of the sides: 480 / 640 = 0.75. The last rectangle
	// does not start at zero, so it gives 0.75 only when differences are used: 530 - 50 = 480 over
	// 740 - 100 = 640.
	const Case cases[] = {
		{{0, 0, 640, 480}, 0.75f, 1},
		{{0, 0, 480, 640}, 1, 0.75f},
		{{0, 0, 500, 500}, 1, 1},
		{{100, 50, 740, 530}, 0.75f, 1},
	};
	for (const Case& c : cases) {
		const GG_Callbacks callbacks = {nullptr, nullptr};
		ZodoDIV* gui = nullptr;
		ASSERT_EQ(ZodoDIVCreate(&c.screen, &callbacks, 0, &gui), 0);
		auto* impl = static_cast<ZodoDIV_impl*>(gui);
		EXPECT_FLOAT_EQ(impl->getAspectX(), c.ax);
		EXPECT_FLOAT_EQ(impl->getAspectY(), c.ay);
		GG_Rect copy = {};
		EXPECT_EQ(gui->getScreenRect(&copy), 0);
		EXPECT_EQ(copy.x1, c.screen.x1);
		EXPECT_EQ(copy.y0, c.screen.y0);
		EXPECT_EQ(gui->unRef(), 0);
	}
	const GG_Rect screen = {0, 0, 640, 480};
	const GG_Rect empty = {10, 10, 10, 400};
	ZodoDIV* gui = nullptr;
	EXPECT_EQ(ZodoDIVCreate(nullptr, nullptr, 0, &gui), -2);
	EXPECT_EQ(ZodoDIVCreate(&screen, nullptr, 0, nullptr), -2);
	EXPECT_EQ(ZodoDIVCreate(&empty, nullptr, 0, &gui), -3);
	EXPECT_EQ(gui, nullptr);
}

TEST(ZodoDIVFacade, StyleStartsAtItsDefaultsAndRefusesNonPositiveSizes)
{
	ZodoDIV* gui = Create();
	EXPECT_FLOAT_EQ(gui->getFontSize(), 0.025f);
	EXPECT_FLOAT_EQ(gui->getFontSpacing(), 0);
	EXPECT_FLOAT_EQ(gui->getFontStretch(), 1);
	EXPECT_FLOAT_EQ(gui->getFontLeading(), 0.0375f);

	EXPECT_EQ(gui->setFontSize(0), -3);
	EXPECT_EQ(gui->setFontSize(-0.5f), -3);
	EXPECT_FLOAT_EQ(gui->getFontSize(), 0.025f);
	EXPECT_EQ(gui->setFontSize(0.5f), 0);
	EXPECT_FLOAT_EQ(gui->getFontSize(), 0.5f);
	EXPECT_EQ(gui->setFontSize(NAN), 0);
	EXPECT_TRUE(std::isnan(gui->getFontSize()));

	// Unlike the size, spacing, stretch and leading are stored as given here, negative or zero.
	EXPECT_EQ(gui->setFontSpacing(-2), 0);
	EXPECT_EQ(gui->setFontStretch(-1), 0);
	EXPECT_EQ(gui->setFontLeading(0), 0);
	EXPECT_FLOAT_EQ(gui->getFontSpacing(), -2);
	EXPECT_FLOAT_EQ(gui->getFontStretch(), -1);
	EXPECT_FLOAT_EQ(gui->getFontLeading(), 0);
	EXPECT_EQ(gui->addRef(), 2);
	EXPECT_EQ(gui->unRef(), 1);
	gui->unRef();
}

// Fonts loaded from files in a scratch directory that is the current path.
class ZodoDIVFonts : public testing::Test {
protected:
	ZodoDIVFonts()
	{
		Dir.write("atlas.psd", AtlasBytes());
		Dir.write("one.ggf", FontNaming("atlas.psd"));
		Dir.write("two.ggf", FontNaming("atlas.psd"));
		GG_File::setCurrentPath(Dir.root().c_str());
		Gui = Create();
	}
	// Runs before the members are destroyed, so the renderer is still installed when the textures
	// are deleted. Gui is null if the test has already released it.
	~ZodoDIVFonts() override
	{
		if (Gui) Gui->unRef();
	}

	GG_Font* load(const char* name)
	{
		GG_Font* font = nullptr;
		EXPECT_EQ(Gui->loadFont(name, &font), 0) << name;
		return font;
	}
	ZodoDIV_impl* impl() { return static_cast<ZodoDIV_impl*>(Gui); }

	// The order matters: members are destroyed in reverse, so the scratch directory is removed
	// first, then the old current path returns, and the renderer is uninstalled last. PathGuard
	// saves the path before the constructor body changes it.
	RecordingRenderer Renderer;
	CurrentPathGuard PathGuard;
	ScratchDir Dir;
	ZodoDIV* Gui = nullptr;
};

TEST_F(ZodoDIVFonts, FontsNamingOneBitmapShareItsTexture)
{
	GG_Font* one = load("one.ggf");
	GG_Font* two = load("two.ggf");
	ASSERT_TRUE(one && two);
	ASSERT_EQ(impl()->getResources().size(), 1u);
	// One reference for each font; the first unRef below gives one back, and the second deletes
	// the texture.
	EXPECT_EQ(impl()->getResources()[0]->getRefCount(), 2);
	EXPECT_EQ(Renderer.LiveTextures.size(), 1u);

	EXPECT_EQ(one->unRef(), 0);
	EXPECT_EQ(Renderer.LiveTextures.size(), 1u);  // still used by the second font
	EXPECT_EQ(impl()->getFonts().size(), 1u);
	EXPECT_EQ(two->unRef(), 0);
	EXPECT_TRUE(Renderer.LiveTextures.empty());
	EXPECT_TRUE(impl()->getResources().empty());
	EXPECT_TRUE(impl()->getFonts().empty());
}

TEST_F(ZodoDIVFonts, CurrentFontHoldsAReference)
{
	GG_Font* font = load("one.ggf");
	EXPECT_EQ(Gui->setFont(font), 0);
	EXPECT_EQ(Gui->setFont(font), 0);  // the same font again adds nothing
	// Loading, the current-font slot and this call hold one reference each, which makes 3.
	EXPECT_EQ(font->addRef(), 3);
	EXPECT_EQ(font->unRef(), 2);
	EXPECT_EQ(font->unRef(), 1);  // the host lets go; the current-font slot keeps it
	EXPECT_GT(Gui->getTextWidth("a"), 0);
	EXPECT_EQ(Gui->setFont(nullptr), 0);
	EXPECT_TRUE(impl()->getFonts().empty());
	EXPECT_TRUE(Renderer.LiveTextures.empty());
}

TEST_F(ZodoDIVFonts, FontsOfAnotherObjectAreRefused)
{
	ZodoDIV* other = Create();
	GG_Font* foreign = nullptr;
	ASSERT_EQ(other->loadFont("one.ggf", &foreign), 0);
	EXPECT_EQ(Gui->setFont(foreign), -3);
	EXPECT_EQ(Gui->getTextWidth("a"), 0);
	foreign->unRef();
	other->unRef();
}

TEST_F(ZodoDIVFonts, DestructionTakesItsFontsAndTexturesAlong)
{
	// The test releases neither font: the first keeps its loading reference, the second has that
	// and the slot's. Their textures go all the same when the object is destroyed.
	load("one.ggf");
	GG_Font* current = load("two.ggf");
	Gui->setFont(current);
	EXPECT_EQ(Gui->unRef(), 0);
	// Keeps the fixture's destructor from releasing the object a second time.
	Gui = nullptr;
	EXPECT_TRUE(Renderer.LiveTextures.empty());
}

TEST_F(ZodoDIVFonts, UnreadableFilesAreLoggedWithTheirLine)
{
	Dir.write("bad.ggf", "ZODODIVFONT 1.0\n\nBOLD\n");
	struct Case {
		const char* name;
		int result;
		const char* log;
	};
	const Case cases[] = {
		{"missing.ggf", -4, "error: Failed to open font file: missing.ggf\n"},
		{"bad.ggf", -7, "ERROR type -7 encountered reading font file: bad.ggf in line: 3\n"},
		{"../one.ggf", -4, "error: Failed to open font file: ../one.ggf\n"},
	};
	for (const Case& c : cases) {
		LogSince log;
		// The non-null start value shows that a failed load sets the pointer to null itself.
		GG_Font* font = reinterpret_cast<GG_Font*>(1);
		EXPECT_EQ(Gui->loadFont(c.name, &font), c.result) << c.name;
		EXPECT_EQ(font, nullptr);
		EXPECT_TRUE(log.contains(c.log)) << c.name << " logged:\n" << log.text();
	}
	GG_Font* font = nullptr;
	EXPECT_EQ(Gui->loadFont(static_cast<const char*>(nullptr), &font), -2);
	EXPECT_EQ(Gui->loadFont("one.ggf", nullptr), -2);
	EXPECT_EQ(Gui->loadFont(static_cast<FILE*>(nullptr), &font), -2);
	EXPECT_EQ(Gui->loadFont(static_cast<GG_File*>(nullptr), &font), -3);
}

TEST_F(ZodoDIVFonts, FilesThatAreNoRegularFilesAreRefusedSayingWhatTheyAre)
{
	for (const char* extension : {"ggf", "ggm"}) {
		const HostileFiles files(extension);
		// The current path moves to the directory of these files so that they load by bare name;
		// the fixture's guard restores it afterwards.
		GG_File::setCurrentPath(files.Dir().Path().c_str());
		std::filesystem::copy_file(Dir.path("atlas.psd"), files.Dir() / "atlas.psd");
		for (const HostileFiles::Entry& e : files.Entries()) {
			SCOPED_TRACE(e.name);
			// In place before the load, since opening a FIFO for reading can block until something
			// opens it for writing.
			FifoRescue rescue(e.path);
			// Made anew for each entry, so that messages about the previous one cannot satisfy the
			// checks.
			LogSince log;
			const char* name = e.fileName.c_str();
			if (extension == std::string("ggf")) {
				GG_Font* font = reinterpret_cast<GG_Font*>(1);
				EXPECT_EQ(Gui->loadFont(name, &font), -4);
				EXPECT_EQ(font, nullptr);
				EXPECT_TRUE(log.contains("error: Failed to open font file: " + e.fileName + " (")) << log.text();
				EXPECT_TRUE(log.contains(e.path + "' ") && log.contains(e.message)) << log.text();
				// The texture a font names goes through the same gate.
				files.Dir().Write("names.ggf", FontNaming(e.fileName));
				EXPECT_NE(Gui->loadFont("names.ggf", &font), 0);
				EXPECT_TRUE(log.contains(e.message)) << log.text();
			} else {
				GG_Movie* movie = reinterpret_cast<GG_Movie*>(1);
				EXPECT_EQ(Gui->loadMovie(name, &movie), -4);
				EXPECT_EQ(movie, nullptr);
				EXPECT_TRUE(log.contains("error: Failed to open movie file: " + e.fileName + " (")) << log.text();
				EXPECT_TRUE(log.contains(e.path + "' ") && log.contains(e.message)) << log.text();
				// And so does the application-ID file a movie includes.
				files.Dir().Write("includes.ggm", "ZODODIVMOVIE 1.0\n#include \"" + e.fileName + "\"\n");
				EXPECT_EQ(Gui->loadMovie("includes.ggm", &movie), -4);
				EXPECT_TRUE(log.contains("error: Failed to open include file: " + e.fileName + " (")) << log.text();
			}
		}
	}
}

TEST_F(ZodoDIVFonts, ADamagedTextureSaysWhatIsWrongWithIt)
{
	std::string oneChannel = AtlasBytes();
	// PSD stores the count big-endian in bytes 12 and 13, so with a zero high byte this makes it
	// 1.
	oneChannel[13] = 1; // the channel count's low byte
	Dir.write("one-channel.psd", oneChannel);
	Dir.write("names.ggf", FontNaming("one-channel.psd"));
	LogSince log;
	GG_Font* font = nullptr;
	EXPECT_NE(Gui->loadFont("names.ggf", &font), 0);
	EXPECT_TRUE(log.contains("error: Failed to read texture file: " + Dir.path("one-channel.psd") +
		" (1 channels; an RGB image needs 3 to 16)")) << log.text();
}

TEST_F(ZodoDIVFonts, LogEntriesGoToASinkWhenOneIsSet)
{
	// Created before the sink is set, because its constructor logs a marker line that has to reach
	// the file and not the entries.
	LogSince log;
	std::vector<std::string> entries;
	GG_LogSink previous = GG_SetLogSink(
		[](const char* text, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); }, &entries);
	GG_Font* font = nullptr;
	EXPECT_EQ(Gui->loadFont("missing.ggf", &font), -4);
	// The earlier sink returns before entries goes out of scope. The call hands back the sink it
	// replaces, so the result is not null.
	EXPECT_NE(GG_SetLogSink(previous, nullptr), nullptr);
	EXPECT_EQ(entries, (std::vector<std::string>{"error: Failed to open font file: missing.ggf"}));
	EXPECT_EQ(log.text(), "");
	EXPECT_EQ(Gui->loadFont("missing.ggf", &font), -4);
	EXPECT_TRUE(log.contains("missing.ggf"));
}

TEST_F(ZodoDIVFonts, StreamsStayOpen)
{
	FILE* stream = std::fopen(Dir.path("one.ggf").c_str(), "r");
	ASSERT_NE(stream, nullptr);
	GG_Font* font = nullptr;
	EXPECT_EQ(Gui->loadFont(stream, &font), 0);
	EXPECT_EQ(std::fgetc(stream), EOF);  // read to its end, and still usable
	EXPECT_EQ(std::fclose(stream), 0);
	font->unRef();
}

// A DOS directory part of a name is the current path while the file is read.
TEST_F(ZodoDIVFonts, DosDirectoryIsTheCurrentPathWhileReading)
{
	// Puts the working directory back at the end of the test, before the fixture removes the
	// scratch directory.
	struct WorkingDirectory {
		std::filesystem::path saved = std::filesystem::current_path();
		~WorkingDirectory() { std::filesystem::current_path(saved); }
	} restore;
	std::filesystem::current_path(Dir.root());
	Dir.write("sub/atlas.psd", AtlasBytes());
	// On POSIX a backslash is an ordinary character, so this and the next are files directly
	// inside gui. The next one does exist, so its refusal below is not that of a missing file.
	Dir.write("gui/sub\\f.ggf", FontNaming("atlas.psd"));
	Dir.write("gui/..\\f.ggf", FontNaming("atlas.psd"));
	GG_File::setCurrentPath("gui");
	{
		LogSince log;
		GG_Font* font = nullptr;
		EXPECT_EQ(Gui->loadFont("sub\\f.ggf", &font), 0) << log.text();
		ASSERT_EQ(impl()->getResources().size(), 1u);
		// The DOS part replaces the current path instead of extending it: the bitmap is found in
		// sub/ and not in gui/sub/.
		EXPECT_STREQ(impl()->getResources()[0]->getFileName(), "sub/atlas.psd");
		char path[GG_File::MAX_PATH_LENGTH + 1];
		GG_File::getCurrentPath(path, sizeof path);
		EXPECT_STREQ(path, "gui/");
		if (font) font->unRef();

		EXPECT_EQ(Gui->loadFont("..\\f.ggf", &font), -4);  // would read outside the GUI directory
		GG_File::getCurrentPath(path, sizeof path);
		EXPECT_STREQ(path, "gui/");
	}
}

TEST_F(ZodoDIVFonts, MovieEntryPointsLogAndCheckTheirArguments)
{
	Dir.write("menu.ggm", "ZODODIVMOVIE 1.0\n");
	LogSince log;
	GG_Movie* movie = reinterpret_cast<GG_Movie*>(1);
	ASSERT_EQ(Gui->loadMovie("menu.ggm", &movie), 0) << log.text();
	EXPECT_EQ(movie->getDuration(), 0);
	EXPECT_TRUE(log.contains("ZodoDIV::loadMovie() -- Current path set to:\n"));
	movie->unRef();
	// The variable still holds the released pointer, so the null checked next has to come from the
	// failed load.
	EXPECT_EQ(Gui->loadMovie("missing.ggm", &movie), -4);
	EXPECT_EQ(movie, nullptr);
	EXPECT_TRUE(log.contains("error: Failed to open movie file: missing.ggm\n"));
	EXPECT_EQ(Gui->loadMovie(static_cast<FILE*>(nullptr), &movie), -2);
	GG_Player* player = nullptr;
	EXPECT_EQ(Gui->createPlayer(nullptr, &player), -2);
	EXPECT_EQ(Gui->writeMovie("out.ggm", nullptr), -2);
	// The null movie is refused before an output file is created.
	EXPECT_FALSE(std::filesystem::exists(Dir.path("out.ggm")));
}

} // namespace
