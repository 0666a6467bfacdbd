#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BinaryReader;
class BinaryWriter;

// The player file "<name>.vmp": one profile's progress on every mountain it has
// played. Little-endian:
//   int32  the letters "VMP" in bits 0-23 (bytes 'V', 'M', 'P'), the version in 24-31
//   int32  the number of mountain records
//   per record: the mountain name and a line feed (at most MAX_NAME_LINE bytes with
//   it); int32 the highest run completed (-1 for none); then the best scores:
//     version 0, 1: none;
//     version 2: one int32 per run below the highest completed;
//     version 3: an int32 count (at most MAX_SCORED_RUNS), then that many int32 scores
//   from run 0 on. Version 2 lost the score of the highest completed run, so files
//   are written as version 3; versions 0 to 3 are read.
struct PlayerFile {
	static constexpr uint32_t MAGIC = 'V' | ('M' << 8) | ('P' << 16);
	static constexpr int VERSION = 3;
	static constexpr int MAX_SCORED_RUNS = 30;
	static constexpr size_t MAX_NAME_LINE = 255; // a mountain name and its line feed
	static constexpr uint32_t MAX_MOUNTAINS = 4096;
	// The largest file the limits above allow, with room to spare.
	static constexpr size_t MAX_FILE_SIZE = 8 + MAX_MOUNTAINS * (MAX_NAME_LINE + 8 + 4 * MAX_SCORED_RUNS);

	struct Mountain {
		std::string Name; // lower case
		int HighestRunCompleted = -1;
		std::array<int, MAX_SCORED_RUNS> BestScore = {}; // 0: none

		bool operator==(const Mountain&) const = default;
	};

	int Version = VERSION; // as read; Write always writes VERSION
	std::vector<Mountain> Mountains; // newest first

	// Throws Error naming the file for a wrong magic, a later version, a count or a
	// run outside its limits, an over-long or unterminated name, or a short file. A
	// record whose (lower-cased) name repeats an earlier one replaces its numbers.
	static PlayerFile Read(BinaryReader& reader);
	// Throws Error for a record the format cannot hold (a name with a line feed or
	// too long, a run outside -1 ... MAX_SCORED_RUNS - 1).
	void Write(BinaryWriter& writer) const;
	std::vector<uint8_t> Encode() const;

	// The record of a lower-case name, null when there is none.
	const Mountain* Find(const std::string& name) const;
	Mountain* Find(const std::string& name);
};
