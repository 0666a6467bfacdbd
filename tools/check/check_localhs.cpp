/*
 * Reads the local high scores and lists the runs that have an entry, numbered from 1.
 */
#include "checkers.h"

#include "core/binaryreader.h"
#include "game/highscore_file.h"

std::string SummarizeLocalHighScores(const std::string& path)
{
	BinaryReader reader = BinaryReader::FromFile(path, HighScoreFile::MAX_FILE_SIZE);
	const HighScoreFile file = HighScoreFile::Read(reader);
	std::string entries;
	int count = 0;
	for (int run = 0; run < HighScoreFile::RUNS; run++) {
		const HighScoreFile::Entry& entry = file.Entries[run];
		if (entry.Empty()) continue;
		// The separator is chosen before the count rises: a colon opens the list and commas
		// follow, as in ": run 1 ..., run 3 ...".
		entries += (count++ ? ", " : ": ") + std::string("run ") + std::to_string(run + 1) + " " +
			std::to_string(entry.Score) + " '" + entry.PlayerName + "'";
	}
	return "local high scores, " + std::to_string(count) + (count == 1 ? " entry" : " entries") + entries;
}
