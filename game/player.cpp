/*
 * Finds, loads, lists and updates player profiles. The static Player functions check a name, turn
 * it into a path and build a PlayerImp around the records read from there, or around empty ones.
 * From then on changes touch only those records in memory, until Save encodes them and writes the
 * file. The calls without a mountain pass the loaded one to their "On" versions, which accept
 * null.
 */
#include "game/player.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "core/utility.h"
#include "game/game.h"
#include "game/playerdata.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <sys/stat.h>

namespace {

constexpr const char* EXTENSION = ".vmp";
// Must match the length of EXTENSION: names are made by cutting this many characters off the end.
constexpr size_t EXTENSION_LENGTH = 4;

bool Exists(const std::string& path)
{
	struct stat status;
	return stat(path.c_str(), &status) == 0;
}

// stat follows links, so a link to a regular file counts, while a directory called "x.vmp" does
// not.
bool IsRegularFile(const std::string& path)
{
	struct stat status;
	return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool HasPlayerExtension(const std::string& fileName)
{
	// Strictly greater, so a file called just ".vmp", which leaves no name, is not a profile.
	return fileName.size() > EXTENSION_LENGTH &&
		Utility::StringCompareIgnoreCase(fileName.c_str() + fileName.size() - EXTENSION_LENGTH, EXTENSION) == 0;
}

// Lets ListSavedPlayers drop files whose names LoadPlayer would refuse.
bool IsPlayerName(const std::string& name)
{
	try {
		Player::CheckName(name.c_str());
		return true;
	} catch (const Error&) {
		return false;
	}
}

// Calls visit with the name of every regular file of the player-data directory;
// false when the directory cannot be listed.
bool ForEachFile(const std::function<void(const std::string&)>& visit)
{
	const std::string& directory = PlayerData::GetDirectory();
	DIR* dir = opendir(directory.c_str());
	if (!dir) return false;
	std::vector<std::string> names;
	while (const dirent* entry = readdir(dir)) names.push_back(entry->d_name);
	// The names are gathered and the directory closed before the first visit, so visit may throw
	// or change the directory without harm to the listing.
	closedir(dir);
	for (const std::string& name : names)
		if (IsRegularFile(directory + "/" + name)) visit(name);
	return true;
}

// The path must end in the extension, which is cut off unchecked: "data/Ann.vmp" gives "Ann".
std::string BaseName(const std::string& path)
{
	const size_t slash = path.find_last_of('/');
	const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
	return file.substr(0, file.size() - EXTENSION_LENGTH);
}

// Mountain records are kept under the name in lower case, cut to what a file line
// holds.
std::string RecordName(const char* mountain)
{
	// One less than MAX_NAME_LINE leaves room for the line feed that ends the name in the file.
	std::string name(mountain, strnlen(mountain, PlayerFile::MAX_NAME_LINE - 1));
	for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
	return name;
}

// Guards the index into BestScore, and keeps out run numbers that PlayerFile::Write would refuse.
bool IsScoredRun(int run)
{
	return run >= 0 && run < PlayerFile::MAX_SCORED_RUNS;
}

} // namespace

void Player::CheckName(const char* name)
{
	const auto refuse = [name](const char* why) {
		throw Error::Format("'%.60s' can't be a player name: %s.", name ? name : "", why);
	};
	// refuse throws, so the lines below can rely on a name that is not null.
	if (!name || !*name) refuse("it is empty");
	if (std::strlen(name) > MAX_NAME) refuse("it is longer than 49 characters");
	if (name[0] == '.') refuse("it starts with a dot");
	for (const char* c = name; *c; c++) {
		const unsigned char u = static_cast<unsigned char>(*c);
		if (u < 0x20 || u == 0x7F) refuse("it holds a control character");
		if (u == '/' || u == '\\') refuse("it holds a slash");
	}
}

std::string Player::FindPlayerFile(const char* name)
{
	const std::string wanted = std::string(name) + EXTENSION;
	const std::string exact = PlayerData::PathOf(wanted);
	const std::string found = Utility::FindIgnoringCase(exact);
	// With no match the exact path is returned, and a new profile is later saved there.
	return found.empty() ? exact : found;
}

std::unique_ptr<Player> Player::LoadPlayer(const char* name)
{
	CheckName(name);
	const std::string path = FindPlayerFile(name);
	std::optional<BinaryReader> reader = PlayerData::ReadFile(path, PlayerFile::MAX_FILE_SIZE);
	if (!reader) return std::make_unique<PlayerImp>(name, path);
	PlayerFile records = PlayerFile::Read(*reader);
	// The profile takes its name from the file, not from the caller: "ann" loads "Ann.vmp" as
	// "Ann".
	return std::make_unique<PlayerImp>(BaseName(path), path, std::move(records));
}

std::unique_ptr<Player> Player::StartAfresh(const char* name)
{
	CheckName(name);
	const std::string path = FindPlayerFile(name);
	if (Exists(path)) PlayerData::SetAside(path);
	// The path is built anew from the name as given, since the file found may have differed in
	// case.
	return std::make_unique<PlayerImp>(name, PlayerData::PathOf(std::string(name) + EXTENSION));
}

std::vector<std::string> Player::ListSavedPlayers()
{
	std::vector<std::string> names;
	ForEachFile([&](const std::string& file) {
		if (!HasPlayerExtension(file)) return;
		const std::string name = file.substr(0, file.size() - EXTENSION_LENGTH);
		if (IsPlayerName(name)) names.push_back(name);
	});
	std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
		const int order = Utility::StringCompareIgnoreCase(a.c_str(), b.c_str());
		// Names that differ only in case fall back to byte order, so "Ann" comes before "ann" on
		// each call.
		return order != 0 ? order < 0 : a < b;
	});
	return names;
}

bool Player::GetSavedPlayersAvailable()
{
	return !ListSavedPlayers().empty();
}

PlayerImp::PlayerImp(std::string name, std::string path, PlayerFile records)
	: Name(std::move(name)), Path(std::move(path)), Records(std::move(records))
{
}

void PlayerImp::Save()
{
	// Encode runs before WriteFile, so a record that can't be stored throws before the file is
	// touched.
	PlayerData::WriteFile(Path, Records.Encode());
}

// Adds an empty record when the mountain has none, so only the updating methods use it; the
// getters call Find. The pointer lasts until the next insertion into Mountains.
PlayerFile::Mountain* PlayerImp::RecordOf(const char* mountain)
{
	if (!mountain) return nullptr;
	const std::string name = RecordName(mountain);
	if (PlayerFile::Mountain* record = Records.Find(name)) return record;
	PlayerFile::Mountain record;
	record.Name = name;
	Records.Mountains.insert(Records.Mountains.begin(), record); // newest first
	return &Records.Mountains.front();
}

void PlayerImp::CompletedRunOn(const char* mountain, int run)
{
	// Checked before RecordOf, so a run out of range does not leave an empty record behind.
	if (!IsScoredRun(run)) return;
	if (PlayerFile::Mountain* record = RecordOf(mountain)) {
		record->HighestRunCompleted = std::max(record->HighestRunCompleted, run);
	}
}

void PlayerImp::RegisterScoreOn(const char* mountain, int run, int score)
{
	if (!IsScoredRun(run)) return;
	if (PlayerFile::Mountain* record = RecordOf(mountain)) {
		record->BestScore[run] = std::max(record->BestScore[run], score);
	}
}

int PlayerImp::GetHighScoreOn(const char* mountain, int run) const
{
	if (!mountain || !IsScoredRun(run)) return 0;
	const PlayerFile::Mountain* record = Records.Find(RecordName(mountain));
	return record ? record->BestScore[run] : 0;
}

int PlayerImp::GetHighestRunCompleted(const char* mountain) const
{
	if (!mountain) return -1;
	const PlayerFile::Mountain* record = Records.Find(RecordName(mountain));
	return record ? record->HighestRunCompleted : -1;
}

void PlayerImp::CompletedRun(int run)
{
	CompletedRunOn(Game::GetCurrentMountain(), run);
}

void PlayerImp::RegisterScore(int run, int score)
{
	RegisterScoreOn(Game::GetCurrentMountain(), run, score);
}

int PlayerImp::GetHighScore(int run) const
{
	return GetHighScoreOn(Game::GetCurrentMountain(), run);
}
