/*
 * Drives player profiles through the Game interface: choosing, replacing, dropping and closing
 * them, mostly with a mountain of three runs loaded. Progress made in play stays in the held
 * Player until the mountain is cleared or the profile is replaced, dropped or closed, so the tests
 * check the disk by loading a second copy of the profile and by listing the file names. The
 * current local player index decides whose slot a call works on, and the two-player tests switch
 * it between calls.
 */
#include "game/gameplayers.h"

#include "game/gamefixture.h"
#include "game/highscore.h"
#include "game/player.h"
#include "game/playerdata.h"
#include "game/playerfile_fixtures.h"

#include <set>
#include <unistd.h>

namespace {

// The game as the program has it (the real module hooks) over a mountain "slope" of
// three runs, with the player-data directory in a temporary tree.
class GamePlayersTest : public GameFixture {
protected:
	void SetUp() override
	{
		GameFixture::SetUp();
		PlayerData::SetDirectory(Players.Path());
		Game::SetModuleHooks(Game::DefaultModuleHooks());
		WriteMountain("slope", ThreeRuns());
	}
	void TearDown() override
	{
		// The index outlives a test, and those that play as the second player leave it at 1.
		// Without this the next test would load its profile into the second slot.
		MultiPlayer::SetCurrentPlayerIndex(0);
		GameFixture::TearDown(); // closing saves into the directory, so it goes last

		PlayerData::SetDirectory("");
	}

	// A saved profile with runs 0 ... highest completed on a mountain.
	void SaveProfile(const char* name, const char* mountain, int highest)
	{
		// A name with no file yet still gives a usable player, so this both creates and extends a
		// profile. With highest = 1 the loop completes runs 0 and 1.
		std::unique_ptr<Player> player = Player::LoadPlayer(name);
		for (int run = 0; run <= highest; run++) dynamic_cast<PlayerImp&>(*player).CompletedRunOn(mountain, run);
		player->Save();
	}
	// Reads the file into a new Player that is gone when the call returns, so progress held only
	// in the playing profile does not show here.
	int SavedHighest(const char* name, const char* mountain)
	{
		return Player::LoadPlayer(name)->GetHighestRunCompleted(mountain);
	}
	std::set<std::string> Files() const { return Players.Names(); }

	TempDir Players;
};

} // namespace

TEST_F(GamePlayersTest, TheProfileChoosesTheNextRunAndClearingTheMountainSavesItsProgress)
{
	SaveProfile("Bob", "slope", 0);
	Game::LoadMountain("slope");
	EXPECT_EQ(Game::GetCurrentRun(), 0); // nobody playing yet
	Game::LoadPlayer("Bob");
	EXPECT_EQ(Game::GetCurrentRun(), 1);
	EXPECT_EQ(Game::GetActiveRun(), 1);

	Game::RunCompleted(1);
	Game::GetCurrentPlayer()->RegisterScore(1, 640);
	EXPECT_EQ(SavedHighest("Bob", "slope"), 0); // in memory only so far
	Game::ClearMountain();
	EXPECT_EQ(SavedHighest("Bob", "slope"), 1);

	// Loaded again with the profile still held: the run after the highest one.
	Game::LoadMountain("slope");
	EXPECT_EQ(Game::GetCurrentRun(), 2);
	EXPECT_EQ(Game::GetCurrentPlayer()->GetHighScore(1), 640);
	// The last run completed: no run after it, the current run stays.
	Game::RunCompleted(2);
	// The highest run is now 2, so the next would be run 3, while the mountain has only runs 0 to
	// 2.
	Game::LoadPlayer("Bob");
	EXPECT_EQ(Game::GetCurrentRun(), 2);
}

TEST_F(GamePlayersTest, AMountainDirectoryNamedInCapitalsSharesTheLowerCaseRecord)
{
	WriteMountain("Slope", ThreeRuns());
	SaveProfile("Bob", "slope", 1);
	Game::LoadPlayer("Bob");
	Game::LoadMountain("Slope");
	// The record was saved as "slope" with highest run 1, hence run 2 here although the directory
	// is "Slope".
	EXPECT_EQ(Game::GetCurrentRun(), 2);
	Game::RunCompleted(2);
	Game::ClearMountain();
	EXPECT_EQ(SavedHighest("Bob", "SLOPE"), 2);
	EXPECT_EQ(Player::LoadPlayer("Bob")->GetHighestRunCompleted("slope"), 2);
}

TEST_F(GamePlayersTest, TwoLocalPlayersChoosingOneNameShareOneProfileAndKeepBothProgresses)
{
	Game::LoadMountain("slope");
	MultiPlayer::SetCurrentPlayerIndex(0);
	Game::LoadPlayer("Bob");
	MultiPlayer::SetCurrentPlayerIndex(1);
	Game::LoadPlayer("bob");
	ASSERT_NE(Game::GetPlayer(0), nullptr);
	// Pointers are compared, not names: both slots must hold the same object, or the later save
	// would overwrite the other's progress.
	EXPECT_EQ(Game::GetPlayer(0), Game::GetPlayer(1));

	MultiPlayer::SetCurrentPlayerIndex(0);
	Game::SetCurrentRun(1);
	Game::RunCompleted(1);
	Game::GetCurrentPlayer()->RegisterScore(1, 500);
	MultiPlayer::SetCurrentPlayerIndex(1);
	// Completing run 0 after run 1 must not lower the shared record; the highest stays 1.
	Game::SetCurrentRun(0);
	Game::RunCompleted(0);
	Game::GetCurrentPlayer()->RegisterScore(0, 900);
	Game::ClearMountain();

	EXPECT_EQ(Files(), std::set<std::string>{"Bob.vmp"});
	std::unique_ptr<Player> saved = Player::LoadPlayer("Bob");
	auto& imp = dynamic_cast<PlayerImp&>(*saved);
	EXPECT_EQ(saved->GetHighestRunCompleted("slope"), 1);
	EXPECT_EQ(imp.GetHighScoreOn("slope", 0), 900);
	EXPECT_EQ(imp.GetHighScoreOn("slope", 1), 500);
	EXPECT_EQ(Game::GetPlayer(2), nullptr);
	EXPECT_EQ(Game::GetPlayer(4), nullptr);
}

TEST_F(GamePlayersTest, ChoosingAnotherProfileSavesTheOneReplaced)
{
	Game::LoadMountain("slope");
	Game::LoadPlayer("Bob");
	Game::RunCompleted(0);
	Game::LoadPlayer("Ann");
	EXPECT_STREQ(Game::GetCurrentPlayer()->GetName(), "Ann");
	EXPECT_EQ(SavedHighest("Bob", "slope"), 0);
	// Ann is held but not yet written; her file appears only after the drop below.
	EXPECT_EQ(Files(), std::set<std::string>{"Bob.vmp"});
	Game::DropPlayer();
	EXPECT_EQ(Game::GetCurrentPlayer(), nullptr);
	EXPECT_EQ(Files(), (std::set<std::string>{"Ann.vmp", "Bob.vmp"}));
}

TEST_F(GamePlayersTest, ADamagedProfileIsRefusedAndThePlayerMayStartAfresh)
{
	// The entry is picked by position, so reordering the fixture list breaks the message check
	// below.
	const std::vector<uint8_t> damaged = PlayerFixtures::DamagedPlayerFiles()[3].Bytes; // a future version
	Players.Write("Bob.vmp", std::string(damaged.begin(), damaged.end()));
	Game::LoadPlayer("Ann");
	try {
		Game::LoadPlayer("Bob");
		ADD_FAILURE() << "loaded";
	} catch (const Error& e) {
		EXPECT_NE(std::string(e.GetMessage()).find("version is unknown"), std::string::npos) << e.GetMessage();
	}
	EXPECT_STREQ(Game::GetCurrentPlayer()->GetName(), "Ann");
	EXPECT_EQ(Files(), std::set<std::string>{"Bob.vmp"}); // nothing written, Ann not saved yet

	// Taking the new profile saves Ann as the one replaced and moves the damaged file aside with
	// its bytes intact. The new Bob has no file until he is saved.
	Game::StartNewPlayer("Bob");
	EXPECT_STREQ(Game::GetCurrentPlayer()->GetName(), "Bob");
	EXPECT_EQ(Files(), (std::set<std::string>{"Ann.vmp", "Bob.vmp.damaged"}));
	EXPECT_EQ(TempDir::Read(Players / "Bob.vmp.damaged"), std::string(damaged.begin(), damaged.end()));
}

TEST_F(GamePlayersTest, CloseSavesEveryProfileEvenWhenOneCannotBeWritten)
{
	// The name must match the temporary file the save uses, process id included, or nothing is
	// blocked.
	const std::string blocker = Players / ("Ann.vmp.tmp" + std::to_string(getpid()));
	std::filesystem::create_directories(blocker); // Ann's temporary file cannot be made
	Game::LoadMountain("slope");
	Game::LoadPlayer("Ann");
	Game::RunCompleted(0);
	MultiPlayer::SetCurrentPlayerIndex(1);
	Game::LoadPlayer("Bob");
	Game::RunCompleted(0);
	Game::Close();
	EXPECT_EQ(Game::GetPlayer(0), nullptr);
	EXPECT_EQ(Game::GetPlayer(1), nullptr);
	EXPECT_EQ(Files(), (std::set<std::string>{"Ann.vmp.tmp" + std::to_string(getpid()), "Bob.vmp"}));
	EXPECT_EQ(SavedHighest("Bob", "slope"), 0);
	EXPECT_NE(RecentLines(1).find("Ann.vmp"), std::string::npos) << RecentLines(1);
	// The fixture's TearDown closes the game again, so it has to be open by then.
	Game::Open();
}

TEST_F(GamePlayersTest, TheMountainsLocalHighScoresAreReadWhenItLoads)
{
	Players.Write("slope.local-hs.txt", "2 1 777\nCarol\n---\n\n");
	Game::LoadMountain("slope");
	EXPECT_EQ(HighScore::GetLocalHighScore(1, 1), 777);
	EXPECT_STREQ(HighScore::GetLocalHighPlayer(1, 1), "Carol");
	// Run index 0 is written as run 1, ahead of Carol's entry for run 2, which the rewrite must
	// keep.
	HighScore::RegisterScore("Dave", 0, 50);
	EXPECT_EQ(TempDir::Read(Players / "slope.local-hs.txt"), "1 1 50\nDave\n---\n\n2 1 777\nCarol\n---\n\n");
	Game::ClearMountain();
	WriteMountain("other", ThreeRuns());
	Game::LoadMountain("other");
	EXPECT_EQ(HighScore::GetLocalHighScore(1, 1), 0);
}
