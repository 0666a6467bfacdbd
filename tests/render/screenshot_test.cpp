// Screenshot files without a window: numbering, the PSD and PNG pair, refusals.
#include "render/screenread.h"

#include "image/bitmap.h"
#include "image/psdread.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The sides differ, so a swap of width and height shows in the size checks.
constexpr int W = 4, H = 3;

// Bottom row first, as the screen read-back gives it; y counts from the top.
std::vector<uint32_t> ReadBack()
{
	std::vector<uint32_t> pixels(W * H);
	for (int y = 0; y < H; y++) {
		// Picture row y lands in stored row H - 1 - y, so row 0 fills elements 8 to 11. The
		// largest values are 3 * 60 = 180 and 2 * 100 = 200, which fit a byte, and each position
		// gets its own colour.
		for (int x = 0; x < W; x++) pixels[size_t(H - 1 - y) * W + x] = MakePixel(x * 60, y * 100, 7, 255);
	}
	return pixels;
}

// Lists the current directory, so a test must have changed into its own before calling this. The
// set makes the result independent of the order in which entries are found.
std::set<std::string> Files()
{
	std::set<std::string> names;
	for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
	return names;
}

// Numbers are padded to two digits, so 3 gives "screen03.psd": 12 characters and a terminator,
// well within the buffer.
std::string Name(int number, const char* extension)
{
	char name[32];
	std::snprintf(name, sizeof name, "screen%02d.%s", number, extension);
	return name;
}

} // namespace

TEST(ScreenshotPair, NumberedPairsTheRightWayUp)
{
	TempDir dir;
	// Declared after the directory object and so destroyed before it: the change of directory ends
	// while that object still exists.
	ScopedChdir inside(dir.Path());
	const std::vector<uint32_t> pixels = ReadBack();
	for (int number = 0; number < 2; number++) {
		// The second round finds the first pair on disk and moves on to 01.
		const Render::ScreenshotResult result = Render::WriteScreenshotPair(pixels.data(), W, H);
		EXPECT_TRUE(result.Written);
		EXPECT_EQ(result.Message, "Screenshot " + Name(number, "psd") + " and " + Name(number, "png"));
	}
	EXPECT_EQ(Files(), (std::set<std::string>{"screen00.psd", "screen00.png", "screen01.psd", "screen01.png"}));

	const std::unique_ptr<bitmap32> psd = PSDRead::Load("screen01.psd");
	ASSERT_EQ(psd->width, W);
	ASSERT_EQ(psd->height, H);
	png_image png;
	// The simplified libpng interface wants the structure zeroed and its version set before
	// reading begins.
	std::memset(&png, 0, sizeof png);
	png.version = PNG_IMAGE_VERSION;
	ASSERT_TRUE(png_image_begin_read_from_file(&png, "screen01.png")) << png.message;
	// The format has to be chosen between the two read calls, since it decides the buffer size: 4
	// * 3 pixels of 3 bytes make 36.
	png.format = PNG_FORMAT_RGB;
	std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
	// A row stride of 0 means tightly packed rows, top first, which the index arithmetic below
	// counts on.
	ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) << png.message;
	ASSERT_EQ(int(png.width), W);
	ASSERT_EQ(int(png.height), H);
	for (int y = 0; y < H; y++) {
		for (int x = 0; x < W; x++) {
			const uint32_t expected = MakePixel(x * 60, y * 100, 7, 255);
			// Both files are compared top first against the formula ReadBack used. A picture left
			// upside down would have green 200 instead of 0 in its first row.
			EXPECT_EQ(psd->data[size_t(y) * W + x], expected) << "PSD " << x << ", " << y;
			const uint8_t* p = &rgb[(size_t(y) * W + x) * 3];
			// The pixels were read as RGB, so alpha is filled in to make them comparable.
			EXPECT_EQ(MakePixel(p[0], p[1], p[2], 255), expected) << "PNG " << x << ", " << y;
		}
	}
}

TEST(ScreenshotPair, ANumberIsTakenByEitherFileAndNothingIsOverwritten)
{
	TempDir dir;
	ScopedChdir inside(dir.Path());
	// Number 00 is blocked by a PNG alone and 01 by a PSD alone; the pair needs both names free
	// and so gets 02.
	dir.Write("screen00.png", "kept");
	dir.Write("screen01.psd", "kept");
	const std::vector<uint32_t> pixels = ReadBack();
	EXPECT_EQ(Render::WriteScreenshotPair(pixels.data(), W, H).Message, "Screenshot screen02.psd and screen02.png");

	// Odd numbers get a PSD and even ones a PNG. With 00 to 02 in use already, every number now
	// has at least one file.
	for (int number = 3; number < 100; number++) dir.Write(Name(number, number % 2 ? "psd" : "png"), "kept");
	const std::set<std::string> before = Files();
	const Render::ScreenshotResult full = Render::WriteScreenshotPair(pixels.data(), W, H);
	EXPECT_FALSE(full.Written);
	EXPECT_EQ(full.Message, "No screenshot: screen00 to screen99 are all taken");
	// Comparing the names shows that no file was added, even for a number that had one half of its
	// pair free; the contents below show that none was replaced.
	EXPECT_EQ(Files(), before);
	EXPECT_EQ(TempDir::Read("screen00.png"), "kept");
	EXPECT_EQ(TempDir::Read("screen99.psd"), "kept");
}

TEST(ScreenshotPair, AFailedWriteIsReportedAndLeavesNoFile)
{
	TempDir dir;
	const std::string gone = dir / "gone";
	fs::create_directory(gone);
	ScopedChdir inside(gone);
	// The process stays in a directory that no longer has a name, where creating a file fails
	// whatever the permissions.
	fs::remove(gone);
	const std::vector<uint32_t> pixels = ReadBack();
	const Render::ScreenshotResult result = Render::WriteScreenshotPair(pixels.data(), W, H);
	EXPECT_FALSE(result.Written);
	// Searching backwards from position 0 can match only at the start, so this checks the prefix
	// and leaves the rest of the message open.
	EXPECT_EQ(result.Message.rfind("No screenshot: Can't write 'screen00.psd", 0), 0u) << result.Message;
	EXPECT_FALSE(fs::exists(dir / "gone"));
}
