#include "core/console.h"
#include "core/error.h"
#include "game/highscore_file.h"
#include "game/player_file.h"
#include "game/playerdata.h"
#include "game/recording.h"

#include "core/scriptfixture.h"
#include "support/hostilefiles.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The files players keep and download, given names that are no regular files.
using PlayerFilesHostileTest = ScriptTest;

TEST_F(PlayerFilesHostileTest, RecordingsThatAreNoRegularFilesAreRefusedUnreadAndNotListed)
{
	const HostileFiles files("vmr");
	// The game looks for "../Recordings" beside its data directory.
	TempDir root;
	std::filesystem::create_directory(root / "data");
	std::filesystem::create_directory_symlink(files.Dir().Path(), root / "Recordings");
	const ScopedChdir inData(root / "data");
	for (const HostileFiles::Entry& e : files.Entries()) {
		SCOPED_TRACE(e.name);
		FifoRescue rescue(e.path);
		const std::string name = e.fileName.substr(0, e.fileName.size() - 4);
		EXPECT_FALSE(Recording::Load(name.c_str()));
		// The console breaks long messages into lines at spaces.
		std::string said;
		for (int back = 3; back >= 1; --back) said += std::string(Console::GetLine(back)) + " ";
		EXPECT_NE(said.find("Recording not loaded:"), std::string::npos) << said;
		EXPECT_NE(said.find(e.message), std::string::npos) << said;
		// A file too large to load is still a file a save of that name would replace.
		EXPECT_EQ(Recording::RecordingExists(name.c_str()), e.kind == HostileFiles::HUGE_SPARSE);
	}
	int listed = 0;
	Recording::EnumerateRecordings("testing", [&](const char*) { listed++; });
	EXPECT_EQ(listed, 0);
}

TEST_F(PlayerFilesHostileTest, ProfilesAndScoreTablesThatAreNoRegularFilesAreAnError)
{
	const HostileFiles files("vmp");
	for (const HostileFiles::Entry& e : files.Entries()) {
		SCOPED_TRACE(e.name);
		FifoRescue rescue(e.path);
		for (const size_t limit : {PlayerFile::MAX_FILE_SIZE, HighScoreFile::MAX_FILE_SIZE}) {
			try {
				PlayerData::ReadFile(e.path, limit);
				ADD_FAILURE() << "read";
			} catch (const Error& error) {
				EXPECT_NE(std::string(error.GetMessage()).find(e.message), std::string::npos) << error.GetMessage();
			}
		}
	}
	EXPECT_FALSE(PlayerData::ReadFile(files.Dir() / "absent.vmp", PlayerFile::MAX_FILE_SIZE));
}

} // namespace
