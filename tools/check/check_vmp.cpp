/*
 * Reads a player profile and describes its version, its number of mountains and the progress on
 * the first few, ending in "; ..." when there are more.
 */
#include "checkers.h"

#include "core/binaryreader.h"
#include "game/player_file.h"

namespace {

// Limits only the printed line: the mountain count still covers the whole profile.
constexpr size_t MOUNTAINS_SHOWN = 4;

std::string DescribeMountain(const PlayerFile::Mountain& m)
{
	std::string text = "'" + m.Name + "' ";
	// The stored run counts from 0 and a negative value means none, so 2 prints as "runs 1-3
	// completed".
	text += m.HighestRunCompleted < 0 ? "no run completed" : "runs 1-" + std::to_string(m.HighestRunCompleted + 1) + " completed";
	std::string scores;
	// Runs scoring 0 are left out; a 500 in slot 1 prints as " 2:500".
	for (int run = 0; run < PlayerFile::MAX_SCORED_RUNS; run++)
		if (m.BestScore[run] != 0) scores += " " + std::to_string(run + 1) + ":" + std::to_string(m.BestScore[run]);
	if (!scores.empty()) text += ", best" + scores;
	return text;
}

} // namespace

std::string SummarizePlayer(const std::string& path)
{
	BinaryReader reader = BinaryReader::FromFile(path, PlayerFile::MAX_FILE_SIZE);
	const PlayerFile file = PlayerFile::Read(reader);
	std::string summary = "player profile version " + std::to_string(file.Version) + ", " +
		std::to_string(file.Mountains.size()) + (file.Mountains.size() == 1 ? " mountain" : " mountains");
	for (size_t i = 0; i < file.Mountains.size() && i < MOUNTAINS_SHOWN; i++)
		summary += (i ? "; " : ": ") + DescribeMountain(file.Mountains[i]);
	if (file.Mountains.size() > MOUNTAINS_SHOWN) summary += "; ...";
	return summary;
}
