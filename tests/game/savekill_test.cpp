// A crash while a profile or a high-score table is saved: the child process that
// saves is killed as it enters each of its system calls in turn, and at the rename
// that puts the new file in place. The file is then either the old one or the new
// one, byte for byte, never anything between.
#include "game/highscore.h"
#include "game/player.h"
#include "game/playerdata.h"
#include "support/syscallkill.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

std::string Read(const std::string& path)
{
	return std::filesystem::exists(path) ? TempDir::Read(path) : "(missing)";
}

struct Saver {
	const char* Name;
	std::string File;                  // in the player-data directory
	std::function<void()> WriteOld;    // in this process: the file as it was
	std::function<void()> Save;        // in the child: the save that is cut short
	std::function<std::string()> New;  // the file the save writes
};

class SaveKillTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!SyscallKill::Available()) GTEST_SKIP() << "this machine does not let a process trace its children";
		PlayerData::SetDirectory(Dir.Path());
		HighScore::Clear();
	}
	void TearDown() override
	{
		HighScore::Clear();
		PlayerData::SetDirectory("");
	}

	std::vector<Saver> Savers()
	{
		Bob = Player::LoadPlayer("Bob");
		auto& bob = dynamic_cast<PlayerImp&>(*Bob);
		return {
			{"player profile", "Bob.vmp",
				[&bob] {
					bob = PlayerImp("Bob", bob.GetPath());
					bob.CompletedRunOn("tujunga", 0);
					bob.RegisterScoreOn("tujunga", 0, 300);
					bob.Save();
					bob.CompletedRunOn("tujunga", 1);
					bob.RegisterScoreOn("tujunga", 1, 450);
				},
				[&bob] { bob.Save(); }, [&bob] {
					const std::vector<uint8_t> bytes = bob.GetRecords().Encode();
					return std::string(bytes.begin(), bytes.end());
				}},
			{"local high scores", "tujunga.local-hs.txt",
				[this] {
					std::filesystem::remove(Dir / "tujunga.local-hs.txt");
					HighScore::ReadFrom(Dir / "tujunga.local-hs.txt");
					HighScore::RegisterScore("Ann", 0, 1200);
				},
				[] { HighScore::RegisterScore("Bob", 1, 900); },
				[] { return std::string("1 1 1200\nAnn\n---\n\n2 1 900\nBob\n---\n\n"); }},
		};
	}

	// Everything in the directory but the saved file (temporary files a kill left,
	// another saver's file).
	void RemoveOthers(const std::string& file) const
	{
		for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
			if (entry.path().filename() != file) std::filesystem::remove_all(entry.path());
	}

	TempDir Dir;
	std::unique_ptr<Player> Bob;
};

} // namespace

TEST_F(SaveKillTest, KilledAtTheRenameTheNewFileIsWrittenAndTheOldOneStays)
{
	for (const Saver& saver : Savers()) {
		SCOPED_TRACE(saver.Name);
		RemoveOthers("");
		saver.WriteOld();
		const std::string path = Dir / saver.File;
		const std::string old = Read(path);
		const std::string fresh = saver.New();
		ASSERT_NE(old, fresh);
		bool stopped = false;
		const SyscallKill::Outcome outcome = SyscallKill::AtRename(saver.Save, [&] {
			stopped = true;
			EXPECT_EQ(Read(path), old);
			// The whole new file waits beside it under a temporary name.
			int temporaries = 0;
			for (const auto& entry : std::filesystem::directory_iterator(Dir.Path())) {
				if (entry.path().filename() == saver.File) continue;
				temporaries++;
				EXPECT_EQ(Read(entry.path().string()), fresh) << entry.path();
			}
			EXPECT_EQ(temporaries, 1);
		});
		EXPECT_EQ(outcome, SyscallKill::Outcome::Killed) << "the save never renamed a file";
		EXPECT_TRUE(stopped);
		EXPECT_EQ(Read(path), old);
		RemoveOthers(saver.File);
	}
}

TEST_F(SaveKillTest, KilledAtAnyCallTheFileIsTheOldOrTheNewOne)
{
	for (const Saver& saver : Savers()) {
		SCOPED_TRACE(saver.Name);
		RemoveOthers("");
		const std::string path = Dir / saver.File;
		int killedWithTheOld = 0, killedWithTheNew = 0;
		bool completed = false;
		for (int call = 1; !completed && call < 10000; call++) {
			saver.WriteOld();
			const std::string old = Read(path);
			const std::string fresh = saver.New();
			const SyscallKill::Outcome outcome = SyscallKill::AtCall(saver.Save, call);
			ASSERT_NE(outcome, SyscallKill::Outcome::Failed) << "call " << call;
			completed = outcome == SyscallKill::Outcome::Completed;
			const std::string left = Read(path);
			if (left == old) killedWithTheOld++;
			else if (left == fresh) killedWithTheNew++;
			else ADD_FAILURE() << "killed at call " << call << ", the file holds " << left.size() << " other bytes";
			if (completed) {
				EXPECT_EQ(left, fresh);
			}
			RemoveOthers(saver.File);
		}
		EXPECT_TRUE(completed);
		EXPECT_GT(killedWithTheOld, 1);
		EXPECT_GE(killedWithTheNew, 1);
	}
}
