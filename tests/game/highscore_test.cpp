/*
 * Checks the table of local high scores in memory together with its file. ReadFrom replaces the
 * table with a file's entries, and RegisterScore then changes the table and rewrites the file when
 * a score is accepted. The tests compare the table as one line of text, often reading the file
 * again to see that both agree. The player-data directory decides the path, so the fixture points
 * it at a temporary tree before opening the module.
 */
#include "game/highscore.h"

#include "core/scriptfixture.h"
#include "game/playerdata.h"
#include "game/playerfile_fixtures.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

class HighScoreTest : public ScriptTest {
protected:
	void SetUp() override
	{
		ScriptTest::SetUp();
		PlayerData::SetDirectory(Dir.Path());
		HighScore::Open();
	}
	void TearDown() override
	{
		HighScore::Close();
		PlayerData::SetDirectory("");
		ScriptTest::TearDown();
	}

	// Worked out anew on each call, so it follows a change of directory made within a test.
	std::string Path() const { return HighScore::PathFor("tujunga"); }
	std::string Table() const
	{
		std::string shown;
		for (int run = 0; run < HighScore::RUNS; run++) {
			const char* player = HighScore::GetLocalHighPlayer(run, HighScore::TABLE);
			// A null name marks an empty entry. The score cannot serve for that, since 0 is a
			// valid score.
			if (!player) continue;
			shown += std::to_string(run) + ":" + player + "=" + std::to_string(HighScore::GetLocalHighScore(run, 1)) + " ";
		}
		return shown;
	}
	std::set<std::string> Files() const { return Dir.Names(); }

	TempDir Dir;
};

} // namespace

TEST_F(HighScoreTest, ANewBestReplacesTheHolderAndAnEqualOneDoesNot)
{
	// There is no file yet, which must simply give an empty table.
	HighScore::ReadFrom(Path());
	EXPECT_EQ(Path(), Dir / "tujunga.local-hs.txt");
	const struct {
		const char* player;
		int run, score;
		const char* table; // afterwards
	} steps[] = {
		{"Ann", 0, 1200, "0:Ann=1200 "},
		{"Bob", 0, 1200, "0:Ann=1200 "}, // equal: the earlier holder keeps it
		{"Bob", 0, 1199, "0:Ann=1200 "},
		{"Bob", 0, 1201, "0:Bob=1201 "},
		{"Cy", 19, 0, "0:Bob=1201 19:Cy=0 "}, // a score of 0 over an empty entry
		{"Cy", 20, 5000, "0:Bob=1201 19:Cy=0 "}, // beyond the table
		{"Cy", -1, 5000, "0:Bob=1201 19:Cy=0 "}, // the heli-drop
		{"Cy", 3, -5, "0:Bob=1201 19:Cy=0 "},
		{"A name much longer than the forty-nine characters of an entry", 3, 10,
			"0:Bob=1201 3:A name much longer than the forty-nine characters=10 19:Cy=0 "},
	};
	// The rows build on one another, so each expected table includes what earlier rows stored.
	// Reading back after refused scores too shows that the file was left consistent.
	for (const auto& s : steps) {
		HighScore::RegisterScore(s.player, s.run, s.score);
		EXPECT_EQ(Table(), s.table) << s.player << " " << s.run << " " << s.score;
		// The file holds what the table holds.
		HighScore::ReadFrom(Path());
		EXPECT_EQ(Table(), s.table) << "read back";
	}
	EXPECT_EQ(HighScore::GetLocalHighScore(0, 2), 0);
	EXPECT_EQ(HighScore::GetLocalHighPlayer(0, 2), nullptr);
	EXPECT_EQ(HighScore::GetLocalHighPlayer(20, 1), nullptr);
	// Run 1 lies within the table but never got a score, so it has no holder.
	EXPECT_EQ(HighScore::GetLocalHighPlayer(1, 1), nullptr);
	HighScore::Clear();
	EXPECT_EQ(Table(), "");
}

TEST_F(HighScoreTest, AHandWrittenFileIsReadWithOtherTablesAndRunsSkipped)
{
	Dir.Write("tujunga.local-hs.txt", "1 1 500\nAnn\n---\n\n1 2 900\nTwo\n---\n\n25 1 900\nFar\n---\n\n"
									   "21 1 900\nBeyond\n---\n\n2 1 40\nBob\nnote\n\n");
	HighScore::ReadFrom(Path());
	EXPECT_EQ(Table(), "0:Ann=500 1:Bob=40 ");
}

TEST_F(HighScoreTest, AnUnwritableFileKeepsTheScoreInMemory)
{
	Dir.Write("file", "");
	// A path that leads through a regular file can be neither read nor created, so the write fails
	// whatever rights the user has.
	PlayerData::SetDirectory(Dir / "file"); // a file where the directory should be
	HighScore::ReadFrom(Path());
	EXPECT_EQ(Table(), "");
	HighScore::RegisterScore("Ann", 2, 300);
	EXPECT_EQ(Table(), "2:Ann=300 ");
	EXPECT_EQ(Files(), std::set<std::string>{"file"});
}

TEST_F(HighScoreTest, ADamagedFileIsNeverOverwrittenButKeptAside)
{
	for (const PlayerFixtures::Damaged& c : PlayerFixtures::DamagedHighScoreFiles()) {
		SCOPED_TRACE(c.Name);
		// Starting from an empty directory matters, as the ".damaged" file of the previous case
		// would otherwise still be there.
		std::filesystem::remove_all(Dir.Path());
		std::filesystem::create_directories(Dir.Path());
		const std::string damaged(c.Bytes.begin(), c.Bytes.end());
		Dir.Write("tujunga.local-hs.txt", damaged);
		HighScore::ReadFrom(Path());
		EXPECT_EQ(Table(), "");
		EXPECT_EQ(TempDir::Read(Path()), damaged); // reading wrote nothing
		// The console's line names the file without the directory, so the fault fits.
		EXPECT_EQ(std::string(Console::GetLine(1)).find("tujunga.local-hs.txt"), 0u) << Console::GetLine(1);
		EXPECT_NE(std::string(Console::GetLine(1)).find(c.Message), std::string::npos) << Console::GetLine(1);

		// The first score to be written moves the damaged file aside. The new file holds only this
		// entry, run index 4 as run 5, with nothing taken over from the old one.
		HighScore::RegisterScore("Ann", 4, 70);
		EXPECT_EQ(Files(), (std::set<std::string>{"tujunga.local-hs.txt", "tujunga.local-hs.txt.damaged"}));
		EXPECT_EQ(TempDir::Read(Path() + ".damaged"), damaged);
		EXPECT_EQ(TempDir::Read(Path()), "5 1 70\nAnn\n---\n\n");
		HighScore::RegisterScore("Bob", 4, 80); // once set aside, written as usual
		// The second score adds no file, so the good file was not set aside in its turn.
		EXPECT_EQ(Files().size(), 2u);
	}
}

TEST_F(HighScoreTest, ControlCharactersInANameCannotBreakTheFile)
{
	HighScore::ReadFrom(Path());
	// The line feed becomes a space; written as it is, it would spread the name over two lines and
	// shift the rest of the block.
	HighScore::RegisterScore("Ann\nmalicious", 0, 10);
	// A null name is stored as an empty one, and the entry still counts as filled, shown as
	// "1:=10".
	HighScore::RegisterScore(nullptr, 1, 10);
	HighScore::ReadFrom(Path());
	EXPECT_EQ(Table(), "0:Ann malicious=10 1:=10 ");
}
