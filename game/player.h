#pragma once

#include "game/player_file.h"

#include <memory>
#include <string>
#include <vector>

// A named player profile: the runs completed and the best score of each run on every
// mountain played, kept in "<player-data>/<name>.vmp". Runs are positions in the
// loaded mountain's run list; the calls without a mountain act on the loaded one
// (Game::GetCurrentMountain) and do nothing while none is loaded.
class Player {
public:
	virtual ~Player() = default;

	// Writes the file through a temporary file and a rename; throws Error when it
	// cannot be written (the old file stays as it was).
	virtual void Save() = 0;
	virtual void CompletedRun(int run) = 0;
	virtual void RegisterScore(int run, int score) = 0;
	virtual const char* GetName() const = 0;
	// -1 for none, and for a null name.
	virtual int GetHighestRunCompleted(const char* mountain) const = 0;
	// No last mountain is kept: always null.
	virtual const char* GetLastMountainUsed() const = 0;
	// 0 for none.
	virtual int GetHighScore(int run) const = 0;

	// The profile `name`, read from its file when there is one, else new and empty.
	// Throws Error for a name that cannot name a file, and for a file that exists but
	// cannot be read: the message says what is wrong, and nothing is written.
	static std::unique_ptr<Player> LoadPlayer(const char* name);
	// A new, empty profile `name` for a player whose file cannot be read: the damaged
	// file is first moved aside (PlayerData::SetAside), so it is not lost. Throws Error
	// for a bad name or when the file cannot be moved.
	static std::unique_ptr<Player> StartAfresh(const char* name);
	// Whether any profile is saved in the player-data directory.
	static bool GetSavedPlayersAvailable();
	// The names of the saved profiles, sorted ignoring case.
	static std::vector<std::string> ListSavedPlayers();
	// The file LoadPlayer reads for `name`: "<name>.vmp", or a file whose name differs
	// only in case when that one does not exist.
	static std::string FindPlayerFile(const char* name);

	static constexpr size_t MAX_NAME = 49; // fits a local high-score entry
	// Throws Error unless name is 1 to MAX_NAME characters that can name a file: no
	// '/' or '\', no control character, not starting with '.'.
	static void CheckName(const char* name);
};

// The one implementation: the profile's records in memory, its file on Save.
class PlayerImp : public Player {
public:
	PlayerImp(std::string name, std::string path, PlayerFile records = PlayerFile());

	void Save() override;
	void CompletedRun(int run) override;
	void RegisterScore(int run, int score) override;
	const char* GetName() const override { return Name.c_str(); }
	int GetHighestRunCompleted(const char* mountain) const override;
	const char* GetLastMountainUsed() const override { return nullptr; }
	int GetHighScore(int run) const override;

	// The same on a named mountain (compared ignoring case). Runs outside
	// 0 ... MAX_SCORED_RUNS - 1 and scores not above the best are ignored.
	void CompletedRunOn(const char* mountain, int run);
	void RegisterScoreOn(const char* mountain, int run, int score);
	int GetHighScoreOn(const char* mountain, int run) const;

	const std::string& GetPath() const { return Path; }
	const PlayerFile& GetRecords() const { return Records; }

private:
	PlayerFile::Mountain* RecordOf(const char* mountain);

	std::string Name;
	std::string Path;
	PlayerFile Records;
};
