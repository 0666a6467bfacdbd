#pragma once

#include <array>
#include <cstddef>
#include <string>

class BinaryReader;

// The local high-score file "<mountain>.local-hs.txt": the best score of each run of
// one mountain over all its players. Text; per entry held, in run order, four lines:
//   "<run number> <table> <score>"   (run number = position + 1, table 1)
//   the player's name                (at most MAX_NAME characters)
//   a note                           (at most MAX_NOTE characters; written "---")
//   an empty line
// Empty lines between entries, spaces around the numbers and "\r\n" line ends (a file
// edited by hand) are accepted; entries of another table or of a run outside 1 ... 20
// are skipped.
struct HighScoreFile {
	static constexpr int RUNS = 20;
	static constexpr int TABLE = 1;
	static constexpr size_t MAX_NAME = 49;
	static constexpr size_t MAX_NOTE = 79;
	static constexpr size_t MAX_FILE_SIZE = 1 << 20;
	static constexpr const char* NOTE = "---";

	struct Entry {
		int Score = -1; // -1: empty
		std::string PlayerName;
		std::string Note;

		bool Empty() const { return Score < 0; }
		bool operator==(const Entry&) const = default;
	};
	std::array<Entry, RUNS> Entries;

	// Throws Error naming the file and the line for a line that is not three numbers
	// where one is due, a negative score, a name or note that is too long (rather than
	// letting it run into the next field), an entry cut short, or a NUL byte. A later
	// entry of the same run replaces an earlier one.
	static HighScoreFile Read(BinaryReader& reader);
	// Throws Error for an entry the format cannot hold (a field too long or holding a
	// line break).
	std::string Format() const;

	bool operator==(const HighScoreFile&) const = default;
};
