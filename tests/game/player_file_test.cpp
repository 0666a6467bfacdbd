/*
 * Exercises PlayerFile as a pure conversion between bytes and mountain records, without touching
 * the disk. Files come either from PlayerFile::Encode or from the fixtures' own writer, which
 * keeps a mistake shared by Encode and Read from going unnoticed. Read and ErrorOf carry the bytes
 * into the parser, and the records are then compared whole. The limits run through all the tests:
 * runs 0 to 29, -1 for nothing completed, and names of up to 254 characters.
 */
#include "game/player_file.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "game/playerfile_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using PlayerFixtures::File;
using PlayerFixtures::Record;

namespace {

PlayerFile Read(const std::vector<uint8_t>& bytes, const char* name = "bob.vmp")
{
	BinaryReader reader(bytes, name);
	return PlayerFile::Read(reader);
}

// Sets scores just for the runs listed; the others keep the default of a new record, so comparing
// two records also checks that no stray score appeared.
PlayerFile::Mountain Mountain(const std::string& name, int highest, std::vector<std::pair<int, int>> scores = {})
{
	PlayerFile::Mountain m;
	m.Name = name;
	m.HighestRunCompleted = highest;
	for (auto [run, score] : scores) m.BestScore[run] = score;
	return m;
}

// A successful read yields a fixed text instead of a failure here, so the caller's search for the
// expected message fails and shows that text. An exception other than Error passes through.
std::string ErrorOf(const std::vector<uint8_t>& bytes, const char* name = "bob.vmp")
{
	try {
		Read(bytes, name);
	} catch (const Error& e) {
		return e.GetMessage();
	}
	return "(read without an error)";
}

} // namespace

TEST(PlayerFileTest, RoundTripKeepsEveryRecordInOrderAndWritesTheSameBytesAgain)
{
	PlayerFile file;
	file.Mountains = {
		Mountain("tujunga", 2, {{0, 500}, {1, 700}, {2, 900}}),
		Mountain("testing", -1),                              // played, nothing completed
		Mountain("scored only", -1, {{4, 12}}),              // a score without a completion
		Mountain("last run", 29, {{0, 1}, {29, 2147483647}}), // every run a player file holds
		Mountain(std::string(254, 'm'), 0, {{0, 3}}),        // the longest name a line holds
		Mountain("", 1),
	};
	const std::vector<uint8_t> bytes = file.Encode();
	const PlayerFile back = Read(bytes);
	EXPECT_EQ(back.Version, PlayerFile::VERSION);
	EXPECT_EQ(back.Mountains, file.Mountains);
	// Encoding what was read must give identical bytes, so loading and saving an unchanged profile
	// does not alter its file.
	EXPECT_EQ(back.Encode(), bytes);
	EXPECT_EQ(Read(PlayerFile().Encode()).Mountains.size(), 0u);
}

TEST(PlayerFileTest, OlderVersionsReadAsTheyWereWritten)
{
	// File drops the scores for versions 0 and 1. For version 2 it writes them without a count, so
	// their number must equal the highest run: 2 here, hence two scores.
	const std::vector<Record> records = {{"Tujunga", 2, {500, 700}}, {"testing", -1, {}}};
	const struct {
		int version;
		std::vector<PlayerFile::Mountain> expected;
	} cases[] = {
		{0, {Mountain("tujunga", 2), Mountain("testing", -1)}},
		{1, {Mountain("tujunga", 2), Mountain("testing", -1)}},
		// Version 2 held the scores below the highest completed run only: run 2's
		// score was never written and reads as none.
		{2, {Mountain("tujunga", 2, {{0, 500}, {1, 700}}), Mountain("testing", -1)}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.version);
		const PlayerFile file = Read(File(c.version, records));
		EXPECT_EQ(file.Version, c.version);
		EXPECT_EQ(file.Mountains, c.expected);
		// Saved again, the file is of the current version and keeps what was read.
		EXPECT_EQ(Read(file.Encode()).Mountains, c.expected);
	}
}

TEST(PlayerFileTest, VersionThreeKeepsTheScoreOfTheHighestCompletedRun)
{
	PlayerFile file;
	file.Mountains = {Mountain("tujunga", 2, {{0, 500}, {1, 700}, {2, 900}})};
	const std::vector<uint8_t> bytes = file.Encode();
	// Written for runs 0 ... 2: the count, then the three scores.
	EXPECT_EQ(bytes, File(3, {{"tujunga", 2, {500, 700, 900}}}));
	EXPECT_EQ(Read(bytes).Mountains[0].BestScore[2], 900);
}

TEST(PlayerFileTest, RepeatedMountainNamesMeetIgnoringCaseAndTheLaterNumbersWin)
{
	// The third record replaces the first one's numbers altogether: the highest run falls from 1
	// to 0 and the 20 of run 1 is gone. The merged record keeps the first one's place, ahead of
	// "testing".
	const PlayerFile file =
		Read(File(3, {{"Tujunga", 1, {10, 20}}, {"testing", 0, {}}, {"TUJUNGA", 0, {5}}}));
	EXPECT_EQ(file.Mountains, (std::vector<PlayerFile::Mountain>{Mountain("tujunga", 0, {{0, 5}}),
		Mountain("testing", 0)}));
}

TEST(PlayerFileTest, DamagedFilesAreRefusedWithTheirMessage)
{
	for (const PlayerFixtures::Damaged& c : PlayerFixtures::DamagedPlayerFiles()) {
		SCOPED_TRACE(c.Name);
		const std::string message = ErrorOf(c.Bytes, "/players/bob.vmp");
		EXPECT_NE(message.find(c.Message), std::string::npos) << message;
		EXPECT_NE(message.find("/players/bob.vmp"), std::string::npos) << message;
	}
}

TEST(PlayerFileTest, EveryTruncationOfAGoodFileIsRefused)
{
	PlayerFile v3;
	v3.Mountains = {Mountain("tujunga", 2, {{0, 500}, {1, 700}, {2, 900}}), Mountain("testing", -1, {{3, 4}})};
	const struct {
		const char* name;
		std::vector<uint8_t> bytes;
	} cases[] = {
		{"version 3", v3.Encode()},
		{"version 2", File(2, {{"tujunga", 2, {500, 700}}, {"b", 1, {1}}})},
		{"version 0", File(0, {{"tujunga", 2, {}}, {"b", 1, {}}})},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// The whole file must read first, or the refusal of its prefixes would prove nothing about
		// the cut.
		ASSERT_NO_THROW(Read(c.bytes));
		for (size_t cut = 0; cut < c.bytes.size(); cut++) {
			const std::vector<uint8_t> prefix(c.bytes.begin(), c.bytes.begin() + cut);
			const std::string message = ErrorOf(prefix, "cut.vmp");
			// The message has to begin with the file name. A prefix that was wrongly accepted
			// fails here too, since the text ErrorOf returns then has no such name.
			EXPECT_EQ(message.find("cut.vmp"), 0u) << "cut at " << cut << ": " << message;
		}
	}
}

TEST(PlayerFileTest, RecordsTheFormatCannotHoldAreNotWritten)
{
	// Each numeric case lies one step past a value that the round trip accepts: 255 characters
	// against 254, run 30 against 29, and -2 against -1.
	const struct {
		const char* name;
		PlayerFile::Mountain record;
	} cases[] = {
		{"name with a line feed", Mountain("two\nlines", 0)},
		{"name too long for its line", Mountain(std::string(255, 'm'), 0)},
		{"run beyond the scores", Mountain("a", 30)},
		{"run below none", Mountain("a", -2)},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		PlayerFile file;
		file.Mountains = {c.record};
		EXPECT_THROW(file.Encode(), Error);
	}
}
