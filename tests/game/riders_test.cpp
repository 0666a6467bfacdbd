// Riders join the game through the first start location of a mountain: one per local
// player, placed by that start, none in the configurations without riders, forgotten
// when the mountain is cleared; and the test rider of object type 6.
#include "boarder/boarderhooks.h"
#include "boarder/boarders.h"
#include "boarder/snowboarder.h"
#include "core/binaryreader.h"
#include "game/gamefixture.h"
#include "game/riders.h"

class RidersTest : public GameFixture {
protected:
	void SetUp() override
	{
		GameFixture::SetUp();
		InitRiders::Init();
		Mountain.Starts = {StartRecord(2, "Second", vec3(20, 2100, -300)), StartRecord(1, "First", vec3(10, 2100, -300))};
		WriteMountain("hill", Mountain);
	}
	void TearDown() override
	{
		MultiPlayer::SetNumberOfLocalPlayers(1);
		Boarder::SetGameHooks({});
		GameFixture::TearDown();
	}

	static int DynamicCount(int player)
	{
		int count = 0;
		for (MObject* o = Model::GetDynamicObjects(player); o; o = o->Next) count += dynamic_cast<Snowboarder*>(o) != nullptr;
		return count;
	}

	SmallMountain Mountain;
};

TEST_F(RidersTest, TheFirstStartLocationCreatesARiderForEachLocalPlayer)
{
	for (int players = 1; players <= MultiPlayer::MAX_LOCAL_PLAYERS; players++) {
		SCOPED_TRACE(players);
		MultiPlayer::SetNumberOfLocalPlayers(players);
		Game::LoadMountain("hill");
		for (int p = 0; p < MultiPlayer::MAX_LOCAL_PLAYERS; p++) {
			Snowboarder* rider = Boarder::GetInstance(p);
			ASSERT_EQ(rider != nullptr, p < players) << "player " << p;
			if (!rider) continue;
			EXPECT_EQ(DynamicCount(p), 1) << "the rider is its own player's dynamic object";
			// Placed by the first start read (run 2's), facing its heading; the game then
			// puts its user, player 0's rider, at the current run's start (run 1's).
			EXPECT_NEAR(rider->GetLocation().x, p == 0 ? 10 : 20, 1e-3f);
			EXPECT_NEAR(rider->Orientation.X.x, 1, 1e-5f);
			EXPECT_TRUE(Boarder::IsUserCreated(p));
		}
		EXPECT_EQ(Game::GetUser(), Boarder::GetInstance(0));
		EXPECT_NE(Boarder::GetInstance(0), Boarder::GetInstance(1));
		Game::ClearMountain();
		for (int p = 0; p < MultiPlayer::MAX_LOCAL_PLAYERS; p++) {
			EXPECT_EQ(Boarder::GetInstance(p), nullptr);
			EXPECT_FALSE(Boarder::IsUserCreated(p));
		}
	}
	EXPECT_EQ(MultiPlayer::CurrentPlayerIndex(), 0) << "the current player is put back";
}

TEST_F(RidersTest, NoRidersWithPerfTestOrCamera)
{
	for (const char* setting : {"PerfTest", "Camera"}) {
		SCOPED_TRACE(setting);
		Config::SetBool(setting, true);
		Game::LoadMountain("hill");
		EXPECT_EQ(Boarder::GetInstance(0), nullptr);
		EXPECT_TRUE(Boarder::IsUserCreated(0));
		EXPECT_EQ(DynamicCount(0), 0);
		Game::ClearMountain();
		Config::SetBool(setting, false);
		// The next mountain, without the setting, has its rider again.
		Game::LoadMountain("hill");
		EXPECT_NE(Boarder::GetInstance(0), nullptr);
		Game::ClearMountain();
	}
}

// Object type 6: a rider for player 0 at the record's place, not the game's user; a
// record cut short leaves no rider behind.
TEST_F(RidersTest, TestBoarderRecord)
{
	InitBoarder::Init();
	BinaryWriter writer;
	LocationRecord::FromWorld(vec3(5, 2100, 7), 0, 0).Write(writer);
	const std::vector<uint8_t> bytes = writer.Data();

	BinaryReader reader(bytes, "test boarder");
	InitBoarder::LoadTestBoarder(reader);
	Snowboarder* rider = Boarder::GetInstance(0);
	ASSERT_NE(rider, nullptr);
	EXPECT_NEAR(rider->GetLocation().z, 7, 1e-3f);
	EXPECT_EQ(Game::GetUser(), nullptr);
	EXPECT_EQ(DynamicCount(0), 1);
	Game::ClearMountain();
	EXPECT_EQ(Boarder::GetInstance(0), nullptr);

	const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 10);
	BinaryReader cutReader(cut, "test boarder");
	EXPECT_THROW(InitBoarder::LoadTestBoarder(cutReader), Error);
	EXPECT_EQ(Boarder::GetInstance(0), nullptr);
	EXPECT_EQ(DynamicCount(0), 0);
}
