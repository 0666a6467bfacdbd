/*
 * Checks the text form of a local high score table in both directions: Format turns entries into
 * blocks of four lines, and Read parses them back through a BinaryReader. Entries are held by
 * zero-based run, while the file counts runs from 1 and adds a table number, of which only table 1
 * is kept. Reading skips entries for other tables or runs but throws an Error on damaged text, and
 * writing throws on fields the format cannot hold.
 */
#include "game/highscore_file.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "game/playerfile_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

HighScoreFile Read(const std::string& text, const char* name = "tujunga.local-hs.txt")
{
	BinaryReader reader(std::vector<uint8_t>(text.begin(), text.end()), name);
	return HighScoreFile::Read(reader);
}

HighScoreFile::Entry Entry(int score, const std::string& name, const std::string& note = "---")
{
	return HighScoreFile::Entry{score, name, note};
}

} // namespace

TEST(HighScoreFileTest, RoundTripOfAFullTableAndOfAnEmptyOne)
{
	HighScoreFile table;
	// Steps of three leave gaps between the entries, so the round trip also shows that unfilled
	// runs stay empty.
	for (int run = 0; run < HighScoreFile::RUNS; run += 3) table.Entries[run] = Entry(run * 1000, "P" + std::to_string(run));
	table.Entries[1] = Entry(0, std::string(49, 'n'), std::string(79, 'o')); // the widest fields, a score of 0
	// A blank name and note must not make the entry count as empty, as it has a score. The score
	// is the largest a signed 32-bit int can hold.
	table.Entries[19] = Entry(2147483647, "", "");                            // an empty name and note
	const std::string text = table.Format();
	EXPECT_EQ(Read(text), table);
	EXPECT_EQ(Read(text).Format(), text);
	EXPECT_EQ(HighScoreFile().Format(), "");
	EXPECT_EQ(Read(""), HighScoreFile());
}

TEST(HighScoreFileTest, EntriesAreWrittenAsFourLinesInRunOrder)
{
	HighScoreFile table;
	// Filled in reverse, so the order of the output comes from the run index; index 4 is written
	// as run 5.
	table.Entries[4] = Entry(900, "Bob");
	table.Entries[0] = Entry(1200, "Ann");
	EXPECT_EQ(table.Format(), "1 1 1200\nAnn\n---\n\n5 1 900\nBob\n---\n\n");
}

TEST(HighScoreFileTest, HandEditedFilesReadAndOtherTablesAndRunsAreSkipped)
{
	const std::string text =
		"\n\n  3   1   700  \r\nCarol\r\n---\r\n\r\n" // spaces, Windows line ends
		"1 2 5000\nTable Two\n---\n\n"              // another table
		"25 1 5000\nRun 25\n---\n\n"                // beyond the table's runs
		"0 1 5000\nRun 0\n---\n\n"                  // run numbers count from 1
		"21 1 5000\nRun 21\n---\n\n"
		"20 1 40\nLast\nmy note\n\n"
		"3 1 800\nDave\n---";                       // the same run again, no final line feed
	const HighScoreFile table = Read(text);
	HighScoreFile expected;
	// Run 3 occurs twice, with 700 for Carol and then 800 for Dave, and a single entry is left,
	// Dave's.
	expected.Entries[2] = Entry(800, "Dave");
	expected.Entries[19] = Entry(40, "Last", "my note");
	EXPECT_EQ(table, expected);
}

TEST(HighScoreFileTest, DamagedFilesAreRefusedWithTheLineAtFault)
{
	for (const PlayerFixtures::Damaged& c : PlayerFixtures::DamagedHighScoreFiles()) {
		SCOPED_TRACE(c.Name);
		BinaryReader reader(c.Bytes, "/players/tujunga.local-hs.txt");
		try {
			HighScoreFile::Read(reader);
			ADD_FAILURE() << "read without an error";
		} catch (const Error& e) {
			const std::string message = e.GetMessage();
			EXPECT_NE(message.find(c.Message), std::string::npos) << message;
			// Position 0 means that the message opens with the name given to the reader.
			EXPECT_EQ(message.find("/players/tujunga.local-hs.txt"), 0u) << message;
		}
	}
}

TEST(HighScoreFileTest, EveryCutOfAGoodFileReadsOrIsRefusedWithAnError)
{
	HighScoreFile table;
	table.Entries[0] = Entry(1200, "Ann");
	table.Entries[7] = Entry(35, "Bob", "a note");
	const std::string text = table.Format();
	// The range takes in both ends: the empty text and the whole file.
	for (size_t cut = 0; cut <= text.size(); cut++) {
		try {
			const HighScoreFile read = Read(text.substr(0, cut));
			// What reads is the file's entries, the last perhaps with a shorter text.
			for (int run = 0; run < HighScoreFile::RUNS; run++) {
				// A cut may lose an entry, but it must never make one appear under a run the table
				// did not have.
				if (read.Entries[run].Empty()) continue;
				EXPECT_TRUE(run == 0 || run == 7) << "cut at " << cut;
			}
		} catch (const Error& e) {
			EXPECT_NE(std::string(e.GetMessage()).find("line"), std::string::npos) << e.GetMessage();
		}
	}
}

TEST(HighScoreFileTest, EntriesTheFormatCannotHoldAreNotWritten)
{
	// The first two are one character over the widest fields, 49 for the name and 79 for the note.
	// The others hold line breaks, which would upset the four-line block.
	const HighScoreFile::Entry cases[] = {
		Entry(1, std::string(50, 'n')),
		Entry(1, "Ann", std::string(80, 'o')),
		Entry(1, "two\nlines"),
		Entry(1, "Ann", "cr\r"),
	};
	for (const HighScoreFile::Entry& entry : cases) {
		HighScoreFile table;
		table.Entries[3] = entry;
		EXPECT_THROW(table.Format(), Error) << entry.PlayerName;
	}
}
