/*
 * Tests how music files are recognised, listed and turned into a caption index. The name, path and
 * index functions are checked on plain strings, while the fixture scans real files in a temporary
 * directory. The scan result is kept between calls, so Forget runs before and after each fixture
 * test.
 */
#include "audio/musicfiles.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(MusicFileName, MatchesMp3AndOggAfterTheFirstCharacter)
{
	const struct {
		const char* name;
		bool music;
	} cases[] = {
		{"song.mp3", true},
		{"song.ogg", true},
		{"a.mp3.ogg", true},
		{"mix.mp3.bak", true}, // the name need only contain the extension
		{".mp3", false},       // at position 0
		{".ogg", false},
		{"song.MP3", false},
		{"song.wav", false},
		{"mp3", false},
		{"", false},
	};
	for (const auto& c : cases)
		EXPECT_EQ(MusicFiles::IsMusicFileName(c.name), c.music) << c.name;
}

TEST(MusicFilePath, JoinsWithExactlyOneSlash)
{
	// Slashes at the seam shrink to one, whichever side they come from. An empty directory adds
	// none, so the name stays relative.
	const struct {
		const char* directory;
		const char* name;
		const char* path;
	} cases[] = {
		{"../music", "a.ogg", "../music/a.ogg"},
		{"../music/", "a.ogg", "../music/a.ogg"},
		{"../music//", "a.ogg", "../music/a.ogg"},
		{"../music", "/a.ogg", "../music/a.ogg"},
		{"/", "a.ogg", "/a.ogg"},
		{"", "a.ogg", "a.ogg"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(MusicFiles::JoinPath(c.directory, c.name), c.path) << c.directory << " + " << c.name;
}

class MusicFilesTest : public ::testing::Test {
protected:
	// Of these seven entries three count as music. The others fail by being empty, by extension,
	// by having the extension at position 0, or by being a folder.
	void SetUp() override
	{
		MusicFiles::Forget();
		dir.Write("music/c.ogg", "ogg");
		dir.Write("music/a.mp3", "mp3");
		dir.Write("music/b.mp3.ogg", "both");
		dir.Write("music/empty.mp3", "");
		dir.Write("music/notes.txt", "text");
		dir.Write("music/.ogg", "hidden");
		std::filesystem::create_directories(dir / "music/folder.ogg");
	}
	void TearDown() override { MusicFiles::Forget(); }

	TempDir dir;
};

TEST_F(MusicFilesTest, ListsNonEmptyMusicFilesSortedByName)
{
	const Names expected = {"a.mp3", "b.mp3.ogg", "c.ogg"};
	// The count is asked with the directory as the track player names it, without a
	// trailing slash: the files must still be found inside it.
	EXPECT_EQ(MusicFiles::GetMusicCount(dir / "music"), 3);
	EXPECT_EQ(MusicFiles::GetMusicFiles(dir / "music/"), expected);
	EXPECT_EQ(MusicFiles::GetMusicFiles(dir / "music"), expected);
}

TEST_F(MusicFilesTest, ScansOnceUntilForgotten)
{
	EXPECT_EQ(MusicFiles::GetMusicCount(dir / "music"), 3);
	dir.Write("music/d.ogg", "new");
	// The new file is not seen yet, and the trailing slash does not make this another directory,
	// or the count would be 4.
	EXPECT_EQ(MusicFiles::GetMusicCount(dir / "music/"), 3);
	MusicFiles::Forget();
	EXPECT_EQ(MusicFiles::GetMusicCount(dir / "music"), 4);
}

TEST_F(MusicFilesTest, AnotherDirectoryIsScannedAfresh)
{
	dir.Write("other/z.ogg", "ogg");
	EXPECT_EQ(MusicFiles::GetMusicCount(dir / "music"), 3);
	// The list kept for the first directory must not be returned for the second.
	EXPECT_EQ(MusicFiles::GetMusicFiles(dir / "other"), Names{"z.ogg"});
}

TEST_F(MusicFilesTest, MissingDirectoryGivesNoFiles)
{
	EXPECT_EQ(MusicFiles::GetMusicCount(dir / "nothing"), 0);
	EXPECT_TRUE(MusicFiles::GetMusicFiles(dir / "nothing").empty());
}

// The fifth line is empty and ends the entry, which is how the caption parser tells tracks apart.
TEST(MusicIndex, FiveLinesPerFile)
{
	EXPECT_EQ(MusicFiles::GenerateMusicIndex({"a.mp3", "b.ogg"}),
		"1. a.mp3\nArtist Name\nRecord Label\nWeb site\n\n"
		"2. b.ogg\nArtist Name\nRecord Label\nWeb site\n\n");
	EXPECT_EQ(MusicFiles::GenerateMusicIndex({}), "");
}

} // namespace
