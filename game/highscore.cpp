#include "game/highscore.h"

#include "core/error.h"
#include "game/game.h"
#include "game/highscore_file.h"
#include "game/playerdata.h"

#include <cstring>
#include <sys/stat.h>

namespace HighScore {

namespace {

struct State {
	HighScoreFile Table;
	std::string Path;     // where the table was read from and is written to
	bool Damaged = false; // the file at Path could not be read: move it aside first
};

State Current;

bool IsEntry(int run, int table)
{
	return table == TABLE && run >= 0 && run < RUNS && !Current.Table.Entries[run].Empty();
}

// The name as one line of the file: cut to its field, control characters as spaces.
std::string EntryName(const char* player)
{
	std::string name(player ? player : "", player ? strnlen(player, HighScoreFile::MAX_NAME) : 0);
	for (char& c : name)
		if (static_cast<unsigned char>(c) < 0x20) c = ' ';
	return name;
}

void WriteTable()
{
	if (Current.Path.empty()) return;
	try {
		if (Current.Damaged) {
			const std::string aside = PlayerData::SetAside(Current.Path);
			Current.Damaged = false;
			PlayerData::Report(("High scores: the damaged table is kept as " + aside).c_str());
		}
		const std::string text = Current.Table.Format();
		PlayerData::WriteFile(Current.Path, std::vector<uint8_t>(text.begin(), text.end()));
	} catch (const Error& e) {
		PlayerData::Report(e.GetMessage());
	}
}

} // namespace

void Open()
{
	Clear();
}

void Close()
{
	Clear();
}

void Clear()
{
	Current = State();
}

std::string PathFor(const char* mountain)
{
	return PlayerData::PathOf(std::string(mountain) + ".local-hs.txt");
}

void Read()
{
	const char* mountain = Game::GetCurrentMountain();
	if (!mountain) {
		Clear();
		return;
	}
	ReadFrom(PathFor(mountain));
}

void ReadFrom(const std::string& path)
{
	Clear();
	Current.Path = path;
	try {
		std::optional<BinaryReader> reader = PlayerData::ReadFile(path, HighScoreFile::MAX_FILE_SIZE);
		if (reader) Current.Table = HighScoreFile::Read(*reader);
	} catch (const Error& e) {
		// Whatever stands at the path is kept: moved aside before the first write.
		struct stat status;
		Current.Table = HighScoreFile();
		Current.Damaged = stat(path.c_str(), &status) == 0;
		PlayerData::Report(e.GetMessage());
	}
}

void RegisterScore(const char* player, int run, int score)
{
	if (run < 0 || run >= RUNS || score < 0) return;
	HighScoreFile::Entry& entry = Current.Table.Entries[run];
	if (!entry.Empty() && entry.Score >= score) return;
	entry.Score = score;
	entry.PlayerName = EntryName(player);
	entry.Note = HighScoreFile::NOTE;
	WriteTable();
}

int GetLocalHighScore(int run, int table)
{
	return IsEntry(run, table) ? Current.Table.Entries[run].Score : 0;
}

const char* GetLocalHighPlayer(int run, int table)
{
	return IsEntry(run, table) ? Current.Table.Entries[run].PlayerName.c_str() : nullptr;
}

} // namespace HighScore
