/*
 * Checks the file layer from the bottom up: the process-wide current path, the test that keeps
 * names from data below it, the joining of the two, and the files opened through them. Tests that
 * change the current path hold a CurrentPathGuard, because the path is static and would otherwise
 * carry over into the next test. The GGFileKinds tests run twice, on a memory file and on a stdio
 * file, with the same expected values, so a change to one reader must be matched in the other.
 */
#include "zododiv/gg_file.h"
#include "zododiv/gg_path.h"
#include "zododiv/zododiv.h"

#include "zododiv_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace zododiv_test;

namespace {

std::string CurrentPath()
{
	// One byte more than MAX_PATH_LENGTH leaves room for the terminating zero of a path of full
	// length.
	char path[GG_File::MAX_PATH_LENGTH + 1];
	GG_File::getCurrentPath(path, sizeof path);
	return path;
}

TEST(GGFile, CurrentPathGetsOneTrailingSlashAndRefusesLongTexts)
{
	CurrentPathGuard guard;
	EXPECT_EQ(GG_File::setCurrentPath("gui"), 0);
	EXPECT_EQ(CurrentPath(), "gui/");
	EXPECT_EQ(GG_File::setCurrentPath("gui/"), 0);
	EXPECT_EQ(CurrentPath(), "gui/");

	// A refused path leaves the previous one in force, as the next check shows.
	EXPECT_EQ(GG_File::setCurrentPath(std::string(255, 'p').c_str()), GG_PATH_TOO_LONG);
	EXPECT_EQ(CurrentPath(), "gui/");
	// 254 characters fit only when they already end in the slash.
	EXPECT_EQ(GG_File::setCurrentPath(std::string(254, 'p').c_str()), GG_PATH_TOO_LONG);
	// 253 characters and the slash make 254, and no second slash is added.
	EXPECT_EQ(GG_File::setCurrentPath((std::string(253, 'p') + "/").c_str()), 0);
	EXPECT_EQ(CurrentPath().size(), 254u);

	EXPECT_EQ(GG_File::setCurrentPath(nullptr), 0);
	EXPECT_EQ(CurrentPath(), "");
	EXPECT_EQ(GG_File::setCurrentPath(""), 0);
	EXPECT_EQ(CurrentPath(), "");  // not "/", the root

	GG_File::setCurrentPath("gui/");
	char tiny[4];
	// "gui/" needs five bytes with its zero, so four are too few: the call reports -3 and leaves
	// an empty string, not a cut path.
	EXPECT_EQ(GG_File::getCurrentPath(tiny, sizeof tiny), -3);
	EXPECT_STREQ(tiny, "");
}

TEST(GGFile, NamesFromDataStayBelowTheCurrentPath)
{
	struct Case {
		const char* name;
		bool safe;
	};
	// Two dots are refused when they form a whole path component, with either slash as separator;
	// "..foo.psd" and "a/..b/c" merely begin a component with dots and pass. A leading slash of
	// either kind or a drive prefix would lead away from the current path.
	const Case cases[] = {
		{"menus.ggf", true},
		{"fonts/menus.psd", true},
		{"fonts\\menus.psd", true},
		{"..foo.psd", true},
		{"a/..b/c", true},
		{"/etc/passwd", false},
		{"\\server\\x", false},
		{"C:\\x.psd", false},
		{"..", false},
		{"../x.psd", false},
		{"a/../../x.psd", false},
		{"a\\..\\x.psd", false},
		{"a/..", false},
	};
	for (const Case& c : cases) EXPECT_EQ(GG_IsSafeRelativeName(c.name), c.safe) << c.name;
}

TEST(GGFile, PathJoinNeverOverflowsItsBuffer)
{
	CurrentPathGuard guard;
	GG_File::setCurrentPath("gui/");
	char buffer[12];
	// Four characters of path, seven of name and the zero fill the 12 bytes exactly.
	EXPECT_TRUE(GG_BuildPath(buffer, sizeof buffer, "abc.ggf"));
	EXPECT_STREQ(buffer, "gui/abc.ggf");
	EXPECT_FALSE(GG_BuildPath(buffer, sizeof buffer, "abcd.ggf"));  // 12 characters and the zero
	EXPECT_STREQ(buffer, "");
	// "gui/../x" would need just nine bytes, so here the name is refused and not the length.
	EXPECT_FALSE(GG_BuildPath(buffer, sizeof buffer, "../x"));

	// The same through the file layer: a very long name opens nothing.
	std::string longName(2000, 'n');
	EXPECT_EQ(GG_FileOpen(longName.c_str(), GG_FILE_READ_TEXT), nullptr);
	EXPECT_EQ(GG_FileCreateRAM(longName.c_str()), nullptr);
}

TEST(GGFile, OpenModesAndCurrentPath)
{
	CurrentPathGuard guard;
	ScratchDir dir;
	GG_File::setCurrentPath(dir.root().c_str());
	EXPECT_EQ(GG_FileOpen("new.txt", 7), nullptr);
	EXPECT_EQ(GG_FileOpen("new.txt", 0), nullptr);
	// The two rejected modes must not leave an empty file behind.
	EXPECT_FALSE(std::filesystem::exists(dir.path("new.txt")));

	GG_File* out = GG_FileOpen("new.txt", GG_FILE_WRITE_TEXT);
	ASSERT_NE(out, nullptr);
	EXPECT_EQ(out->writeText("line one\n"), 0);
	out->close();
	GG_File* append = GG_FileOpen("new.txt", GG_FILE_APPEND_BINARY);
	ASSERT_NE(append, nullptr);
	EXPECT_EQ(append->write("two\n", 4), 0);
	append->close();
	EXPECT_EQ(dir.read("new.txt"), "line one\ntwo\n");

	EXPECT_EQ(GG_FileOpen("missing.txt", GG_FILE_READ_BINARY), nullptr);
	EXPECT_EQ(GG_FileCreateRAM("missing.txt"), nullptr);
	GG_File* ram = GG_FileCreateRAM("new.txt");
	ASSERT_NE(ram, nullptr);
	char line[32];
	EXPECT_TRUE(ram->readLine(line, sizeof line));
	EXPECT_STREQ(line, "line one\n");
	ram->close();
}

// Both implementations must agree on the reading operations.
class GGFileKinds : public testing::TestWithParam<bool> {
protected:
	// Yields the bytes as a memory file when the parameter is true, otherwise as a real file in
	// Dir. Binary mode matters because the line tests depend on carriage returns arriving
	// unchanged.
	GG_File* open(const std::string& bytes)
	{
		if (GetParam()) return RamFile(bytes);
		Dir.write("file.bin", bytes);
		return new GG_FileC(std::fopen(Dir.path("file.bin").c_str(), "rb"), true);
	}
	ScratchDir Dir;
};

TEST_P(GGFileKinds, BigEndianNumbersAndEndOfFile)
{
	GG_File* file = open(std::string("\x01\x02\x03\x04\xAB\xCD\x07", 7));
	unsigned int value = 0;
	EXPECT_EQ(file->read32(&value), 0);
	// The first byte is the most significant: 16777216 + 131072 + 768 + 4 = 16909060.
	EXPECT_EQ(value, 1u * 16777216 + 2u * 65536 + 3u * 256 + 4u);
	EXPECT_EQ(file->read16(&value), 0);
	EXPECT_EQ(value, 0xABCDu);
	EXPECT_EQ(file->read16(&value), -1);  // one byte left
	file->close();
}

TEST_P(GGFileKinds, LinesKeepTheirNewlineAndSkipOneCarriageReturnAfterIt)
{
	// A carriage return is dropped right after a newline but kept before one, as in "second\r\n".
	// The last line has no newline and still counts, which makes five; the failed read at the end
	// adds nothing.
	GG_File* file = open("first\n\rsecond\r\nthird\n\n\rlast");
	const char* expected[] = {"first\n", "second\r\n", "third\n", "\n", "last"};
	char line[64];
	for (const char* e : expected) {
		ASSERT_TRUE(file->readLine(line, sizeof line));
		EXPECT_STREQ(line, e);
	}
	EXPECT_FALSE(file->readLine(line, sizeof line));
	EXPECT_EQ(file->numLinesRead(), 5);
	file->close();
}

TEST_P(GGFileKinds, LongLinesComeInPiecesOfTheBufferSize)
{
	GG_File* file = open("abcdefgh\nx");
	char line[4];
	// A piece holds at most three characters, as the fourth byte is for the zero. "gh\n" fills its
	// piece and ends the line, so "x" starts a new one.
	const char* expected[] = {"abc", "def", "gh\n", "x"};
	for (const char* e : expected) {
		ASSERT_TRUE(file->readLine(line, sizeof line));
		EXPECT_STREQ(line, e);
	}
	EXPECT_FALSE(file->readLine(line, sizeof line));
	EXPECT_FALSE(file->readLine(line, 0));
	file->close();
}

TEST_P(GGFileKinds, SeekOriginsAndBlocks)
{
	GG_File* file = open("0123456789");
	char block[4] = {};
	EXPECT_EQ(file->seek(-3, GG_File::SEEK_FROM_END), 0);
	EXPECT_EQ(file->getPos(), 7);
	// This overload returns 0 once the whole block is read; the one with three arguments returns
	// the number of items.
	EXPECT_EQ(file->read(block, 3), 0);
	EXPECT_EQ(std::string(block, 3), "789");
	EXPECT_EQ(file->getChar(), -1);
	EXPECT_EQ(file->seek(2, GG_File::SEEK_FROM_START), 0);
	EXPECT_EQ(file->seek(1, GG_File::SEEK_FROM_CURRENT), 0);
	EXPECT_EQ(file->getChar(), '3');
	EXPECT_EQ(file->seek(0, 4), -3);  // an unknown origin does nothing
	EXPECT_EQ(file->getPos(), 4);
	EXPECT_EQ(file->read(block, 2, 2), 2u);
	EXPECT_EQ(std::string(block, 4), "4567");
	// From position 8 two bytes are left, enough for one of the five items asked for.
	EXPECT_EQ(file->read(block, 2, 5), 1u);  // whole items only
	file->close();
}

INSTANTIATE_TEST_SUITE_P(, GGFileKinds, testing::Values(true, false),
	[](const testing::TestParamInfo<bool>& info) { return info.param ? "Memory" : "Stdio"; });

TEST(GGFileRAM, StaysWithinItsBuffer)
{
	GG_FileRAM file("abc\0def", 7);
	char line[8];
	ASSERT_TRUE(file.readLine(line, sizeof line));
	EXPECT_STREQ(line, "abc");  // a zero byte ends a line and is skipped
	ASSERT_TRUE(file.readLine(line, sizeof line));
	EXPECT_STREQ(line, "def");
	EXPECT_FALSE(file.readLine(line, sizeof line));

	// Position 7, just past the last byte, is valid, but 8 is not, and a refused seek does not
	// move the position.
	EXPECT_EQ(file.seek(8, GG_File::SEEK_FROM_START), -1);
	EXPECT_EQ(file.seek(-1, GG_File::SEEK_FROM_START), -1);
	EXPECT_EQ(file.getPos(), 7);
	EXPECT_EQ(file.seek(5, GG_File::SEEK_FROM_START), 0);
	char block[4];
	EXPECT_EQ(file.read(block, 3), -1);
	EXPECT_EQ(file.getPos(), 5);  // a failed block read consumes nothing
	// Writing cannot grow the buffer: three bytes from position 5 would end at 8, beyond its 7,
	// and are refused whole, while two land at offsets 5 and 6.
	EXPECT_EQ(file.write("XYZ", 3), -1);
	EXPECT_EQ(file.write("XY", 2), 0);
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data().data()), 7), std::string("abc\0dXY", 7));
}

} // namespace
