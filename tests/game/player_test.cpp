/*
 * Tests player profiles through real files: loading by name, recording progress, saving, listing,
 * and recovering from damage or failed writes. Each test gets a temporary directory, which
 * PlayerData is pointed at before the test body runs. Progress goes in through PlayerImp's calls
 * that take a mountain name, Save puts it on disk, and a second LoadPlayer shows what survived.
 * Many tests also compare the complete set of file names, so a leftover temporary file or an
 * unwanted new file counts as a failure.
 */
#include "game/player.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "game/playerdata.h"
#include "game/playerfile_fixtures.h"
#include "support/syscallkill.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::vector<uint8_t> Bytes(const std::string& path)
{
	const std::string text = TempDir::Read(path);
	return std::vector<uint8_t>(text.begin(), text.end());
}

std::string Text(const std::vector<uint8_t>& bytes)
{
	return std::string(bytes.begin(), bytes.end());
}

// The cast is to a reference, so a Player of another class throws std::bad_cast rather than giving
// a null pointer.
PlayerImp& Imp(Player& player)
{
	return dynamic_cast<PlayerImp&>(player);
}

// Profiles in a player-data directory of their own.
class PlayerTest : public ::testing::Test {
protected:
	// The directory is a setting of PlayerData that outlives the fixture object, so it has to be
	// set for each test. TearDown resets it while Dir still exists, because members are destroyed
	// after TearDown has run.
	void SetUp() override { PlayerData::SetDirectory(Dir.Path()); }
	void TearDown() override { PlayerData::SetDirectory(""); }

	std::string PathOf(const std::string& file) const { return Dir / file; }
	std::set<std::string> Files() const { return Dir.Names(); }
	std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const
	{
		return Dir.Write(name, Text(bytes));
	}
	// A profile with progress on one mountain, saved.
	std::unique_ptr<Player> SavedBob(int highest = 1)
	{
		std::unique_ptr<Player> bob = Player::LoadPlayer("Bob");
		// With the default highest of 1, runs 0 and 1 are completed with scores of 100 and 200.
		for (int run = 0; run <= highest; run++) {
			Imp(*bob).CompletedRunOn("tujunga", run);
			Imp(*bob).RegisterScoreOn("tujunga", run, 100 * (run + 1));
		}
		bob->Save();
		return bob;
	}

	TempDir Dir;
};

} // namespace

TEST_F(PlayerTest, TheBestScoreOfTheHighestCompletedRunSurvivesAReload)
{
	std::unique_ptr<Player> bob = Player::LoadPlayer("Bob");
	const int scores[] = {500, 700, 900};
	for (int run = 0; run < 3; run++) {
		Imp(*bob).CompletedRunOn("tujunga", run);
		Imp(*bob).RegisterScoreOn("tujunga", run, scores[run]);
	}
	bob->Save();
	// A second object is loaded while the first still exists, so the values checked below come
	// from the file and not from bob's memory.
	const std::unique_ptr<Player> again = Player::LoadPlayer("Bob");
	EXPECT_EQ(again->GetHighestRunCompleted("tujunga"), 2);
	for (int run = 0; run < 3; run++) EXPECT_EQ(Imp(*again).GetHighScoreOn("tujunga", run), scores[run]) << run;
	EXPECT_STREQ(again->GetName(), "Bob");
	EXPECT_EQ(Files(), (std::set<std::string>{"Bob.vmp"}));
}

TEST_F(PlayerTest, ProgressIsKeptPerMountainWithNamesMeetingIgnoringCase)
{
	std::unique_ptr<Player> bob = Player::LoadPlayer("Bob");
	PlayerImp& imp = Imp(*bob);
	imp.CompletedRunOn("Tujunga", 3);
	imp.CompletedRunOn("tujunga", 1); // lower than the highest: kept at 3
	imp.RegisterScoreOn("TUJUNGA", 0, 1200);
	imp.RegisterScoreOn("tujunga", 0, 1100); // not a new best
	imp.RegisterScoreOn("testing", 0, 50);
	const struct {
		const char* mountain;
		int highest, bestOfRun0;
	} cases[] = {
		{"tujunga", 3, 1200},
		{"TuJunga", 3, 1200},
		{"testing", -1, 50}, // scored, never completed
		{"elsewhere", -1, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.mountain);
		EXPECT_EQ(bob->GetHighestRunCompleted(c.mountain), c.highest);
		EXPECT_EQ(imp.GetHighScoreOn(c.mountain, 0), c.bestOfRun0);
	}
	EXPECT_EQ(bob->GetHighestRunCompleted(nullptr), -1);
	EXPECT_EQ(bob->GetLastMountainUsed(), nullptr);
	// One record per mountain, the newest first, under the name in lower case.
	ASSERT_EQ(imp.GetRecords().Mountains.size(), 2u);
	// "testing" was first scored after "tujunga" was created, and later updates to a mountain do
	// not move its record.
	EXPECT_EQ(imp.GetRecords().Mountains[0].Name, "testing");
	EXPECT_EQ(imp.GetRecords().Mountains[1].Name, "tujunga");
}

TEST_F(PlayerTest, RunsOutsideTheScoredRangeAreNeverRecorded)
{
	std::unique_ptr<Player> bob = Player::LoadPlayer("Bob");
	PlayerImp& imp = Imp(*bob);
	// Runs 0 to 29 are valid. -1 stands for nothing completed in a record, so it must not be taken
	// as a run, and 30 is the first value past the end.
	for (int run : {-1, 30, 31, 1000, -1000}) {
		imp.CompletedRunOn("tujunga", run);
		imp.RegisterScoreOn("tujunga", run, 5000);
		EXPECT_EQ(imp.GetHighScoreOn("tujunga", run), 0) << run;
	}
	// Refused runs must not even leave an empty record for the mountain behind.
	EXPECT_TRUE(imp.GetRecords().Mountains.empty());
	imp.CompletedRunOn("tujunga", 29);
	imp.RegisterScoreOn("tujunga", 29, 7);
	bob->Save();
	// The loaded player is a temporary that lives until the end of this full expression, so the
	// reference from Imp is valid for this one call but must not be kept.
	EXPECT_EQ(Imp(*Player::LoadPlayer("Bob")).GetHighScoreOn("tujunga", 29), 7);
}

TEST_F(PlayerTest, WithoutALoadedMountainTheGameCallsDoNothing)
{
	std::unique_ptr<Player> bob = Player::LoadPlayer("Bob");
	bob->CompletedRun(0);
	bob->RegisterScore(0, 100);
	EXPECT_EQ(bob->GetHighScore(0), 0);
	EXPECT_TRUE(Imp(*bob).GetRecords().Mountains.empty());
}

TEST_F(PlayerTest, ANewProfileWritesNothingUntilSaved)
{
	std::unique_ptr<Player> ann = Player::LoadPlayer("Ann");
	EXPECT_EQ(ann->GetHighestRunCompleted("tujunga"), -1);
	EXPECT_TRUE(Files().empty());
	EXPECT_FALSE(Player::GetSavedPlayersAvailable());
	ann->Save();
	EXPECT_EQ(Files(), (std::set<std::string>{"Ann.vmp"}));
	EXPECT_TRUE(Player::GetSavedPlayersAvailable());
}

TEST_F(PlayerTest, OldVersionFilesLoadAndAreSavedAsTheCurrentVersion)
{
	using PlayerFixtures::File;
	// Versions 0 and 1 hold no scores, so run 1 reads as 0. Version 2 holds those of runs 0 and 1,
	// hence 700.
	const struct {
		int version;
		int bestOfRun1;
	} cases[] = {{0, 0}, {1, 0}, {2, 700}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.version);
		WriteFile("Old.vmp", File(c.version, {{"Tujunga", 2, {500, 700}}}));
		std::unique_ptr<Player> old = Player::LoadPlayer("Old");
		EXPECT_EQ(old->GetHighestRunCompleted("tujunga"), 2);
		EXPECT_EQ(Imp(*old).GetHighScoreOn("tujunga", 1), c.bestOfRun1);
		Imp(*old).RegisterScoreOn("tujunga", 2, 900);
		old->Save();
		const std::vector<uint8_t> saved = Bytes(PathOf("Old.vmp"));
		// The first four bytes are 'V', 'M', 'P' and the version, so index 3 tells which version
		// was written.
		EXPECT_EQ(saved[3], PlayerFile::VERSION);
		EXPECT_EQ(Imp(*Player::LoadPlayer("Old")).GetHighScoreOn("tujunga", 2), 900);
	}
}

TEST_F(PlayerTest, BadNamesAreRefusedBeforeAnyFileIsTouched)
{
	const struct {
		const char* name;
		const char* why;
	} cases[] = {
		{nullptr, "empty"},
		{"", "empty"},
		{"../Bob", "starts with a dot"},
		{"a/b", "slash"},
		{"a\\b", "slash"},
		{".hidden", "starts with a dot"},
		{"tab\there", "control character"},
		{"line\nbreak", "control character"},
		{"12345678901234567890123456789012345678901234567890", "longer than 49"},
	};
	WriteFile("a", {}); // a trap: "a/b" must not be looked up through it
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name ? c.name : "(null)");
		// Both ways of opening a profile take a name from the caller, so each must apply the same
		// checks.
		for (auto load : {&Player::LoadPlayer, &Player::StartAfresh}) {
			try {
				load(c.name);
				ADD_FAILURE() << "accepted";
			} catch (const Error& e) {
				EXPECT_NE(std::string(e.GetMessage()).find(c.why), std::string::npos) << e.GetMessage();
			}
		}
	}
	EXPECT_EQ(Files(), (std::set<std::string>{"a"}));
	// 49 characters are accepted, one fewer than the refused name above.
	EXPECT_NO_THROW(Player::LoadPlayer("1234567890123456789012345678901234567890123456789")); // 49
	EXPECT_NO_THROW(Player::LoadPlayer("Ann-Marie O'Neil 2"));
}

TEST_F(PlayerTest, ADamagedFileIsRefusedUntouchedAndStartingAfreshKeepsItAside)
{
	for (const PlayerFixtures::Damaged& c : PlayerFixtures::DamagedPlayerFiles()) {
		SCOPED_TRACE(c.Name);
		// Each case starts from an empty directory, so the file list below reflects this case
		// alone.
		std::filesystem::remove_all(Dir.Path());
		std::filesystem::create_directories(Dir.Path());
		WriteFile("Bob.vmp", c.Bytes);
		try {
			Player::LoadPlayer("Bob");
			ADD_FAILURE() << "loaded";
		} catch (const Error& e) {
			const std::string message = e.GetMessage();
			EXPECT_NE(message.find(c.Message), std::string::npos) << message;
			EXPECT_NE(message.find(PathOf("Bob.vmp")), std::string::npos) << message;
		}
		EXPECT_EQ(Files(), (std::set<std::string>{"Bob.vmp"}));
		EXPECT_EQ(Bytes(PathOf("Bob.vmp")), c.Bytes);
	}

	// The player's choice of a new profile: the damaged file moves aside, once per
	// fresh start, and the new profile saves in its place.
	const std::vector<uint8_t> damaged = PlayerFixtures::DamagedPlayerFiles()[1].Bytes;
	// Bob.vmp still holds the last damaged file from the loop, which moves to "Bob.vmp.damaged".
	// The second StartAfresh finds that name taken and uses "Bob.vmp.damaged-2", so the earlier
	// copy is not overwritten.
	std::unique_ptr<Player> fresh = Player::StartAfresh("Bob");
	EXPECT_EQ(fresh->GetHighestRunCompleted("tujunga"), -1);
	fresh->Save();
	WriteFile("Bob.vmp", damaged);
	Player::StartAfresh("Bob")->Save();
	EXPECT_EQ(Files(), (std::set<std::string>{"Bob.vmp", "Bob.vmp.damaged", "Bob.vmp.damaged-2"}));
	EXPECT_EQ(Bytes(PathOf("Bob.vmp.damaged-2")), damaged);
	EXPECT_NO_THROW(Player::LoadPlayer("Bob"));
}

TEST_F(PlayerTest, AFileLargerThanAnyPlayerFileIsRefusedUnread)
{
	// WriteFile runs first and creates the file, which is then grown to one byte over the limit.
	// Its first four bytes are a valid version 3 magic, so the refusal has to come from the size.
	std::filesystem::resize_file(WriteFile("Big.vmp", {'V', 'M', 'P', 3}), PlayerFile::MAX_FILE_SIZE + 1);
	try {
		Player::LoadPlayer("Big");
		ADD_FAILURE() << "loaded";
	} catch (const Error& e) {
		EXPECT_NE(std::string(e.GetMessage()).find("too large"), std::string::npos) << e.GetMessage();
	}
}

TEST_F(PlayerTest, SavedProfilesAreListedSortedIgnoringCase)
{
	// The files are empty, so the list must come from names alone. The extension matches in either
	// case, while a bare ".vmp", hidden files and anything after the extension are left out.
	for (const char* file : {"zed.vmp", "Bob.VMP", "amy.vmp", "Carl.vmp", "notes.txt", "Bob.vmp.tmp123",
			 "Bob.vmp.damaged", ".vmp", ".hidden.vmp"})
		WriteFile(file, {});
	// A directory with a fitting name is not a profile.
	std::filesystem::create_directories(PathOf("folder.vmp"));
	// Plain byte order would put "Bob" and "Carl" ahead of "amy".
	EXPECT_EQ(Player::ListSavedPlayers(), (std::vector<std::string>{"amy", "Bob", "Carl", "zed"}));
	EXPECT_TRUE(Player::GetSavedPlayersAvailable());

	PlayerData::SetDirectory(Dir / "missing");
	EXPECT_EQ(Player::ListSavedPlayers(), std::vector<std::string>{});
	EXPECT_FALSE(Player::GetSavedPlayersAvailable());
}

TEST_F(PlayerTest, AFileNamedInAnotherCaseIsTheProfilesFile)
{
	SavedBob();
	std::filesystem::rename(PathOf("Bob.vmp"), PathOf("BOB.vmp"));
	std::unique_ptr<Player> bob = Player::LoadPlayer("bob");
	EXPECT_STREQ(bob->GetName(), "BOB"); // the name the list shows
	EXPECT_EQ(bob->GetHighestRunCompleted("tujunga"), 1);
	Imp(*bob).CompletedRunOn("tujunga", 2);
	bob->Save();
	// Saving must go to the file that was found; using the requested spelling would leave two
	// files for one profile where file names are case-sensitive.
	EXPECT_EQ(Files(), (std::set<std::string>{"BOB.vmp"}));
	EXPECT_EQ(Player::LoadPlayer("Bob")->GetHighestRunCompleted("tujunga"), 2);
}

TEST_F(PlayerTest, AFailedWriteLeavesTheOldFileAsItWas)
{
	std::unique_ptr<Player> bob = SavedBob();
	const std::vector<uint8_t> old = Bytes(PathOf("Bob.vmp"));
	// Changes the profile after the snapshot, so a save that got through would leave bytes
	// different from old.
	Imp(*bob).CompletedRunOn("another mountain with a long name", 5);
	const struct {
		const char* name;
		// The first case puts a directory at the temporary file's name, which ends in the process
		// id, so that file can't be opened for writing.
		std::function<void()> arrange, restore;
	} cases[] = {
		{"no room for the temporary file",
			[&] { std::filesystem::create_directories(PathOf("Bob.vmp.tmp" + std::to_string(getpid()))); },
			[&] { std::filesystem::remove(PathOf("Bob.vmp.tmp" + std::to_string(getpid()))); }},
		{"the disk fills while writing",
			[] {
				// By default SIGXFSZ ends the process when a write passes the limit. Ignored, it
				// lets the write fail with an error that Save can report, so this must come before
				// the limit is set.
				std::signal(SIGXFSZ, SIG_IGN);
				// Just the soft limit drops to 16 bytes; the hard limit stays unlimited so that
				// restore can raise the soft one again. The magic and record count take eight
				// bytes, and the first mountain name alone overruns the rest.
				rlimit limit{16, RLIM_INFINITY};
				setrlimit(RLIMIT_FSIZE, &limit);
			},
			[] {
				// The limit is lifted before the signal gets its default action back, so no write
				// in between can end the process.
				rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
				setrlimit(RLIMIT_FSIZE, &limit);
				std::signal(SIGXFSZ, SIG_DFL);
			}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		c.arrange();
		bool threw = false;
		try {
			bob->Save();
		} catch (const Error& e) {
			threw = true;
			EXPECT_NE(std::string(e.GetMessage()).find("Can't write"), std::string::npos) << e.GetMessage();
		}
		// Undone before the checks, because the limit binds the whole process and the blocking
		// directory would appear in Files().
		c.restore();
		EXPECT_TRUE(threw);
		EXPECT_EQ(Bytes(PathOf("Bob.vmp")), old);
		EXPECT_EQ(Files(), (std::set<std::string>{"Bob.vmp"}));
	}
	// The failed saves must not have cost bob the progress it holds in memory.
	bob->Save(); // and the next save goes through
	EXPECT_EQ(Player::LoadPlayer("Bob")->GetHighestRunCompleted("another mountain with a long name"), 5);
}
