#pragma once

// Player and local high-score files written byte by byte, independently of the
// game's writers: the old versions a player may still have, and damaged files with
// the part of the message a player reads. Plain tables, so a fuzzer can take them
// as its seed corpus.
#include "core/binaryreader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PlayerFixtures {

inline uint32_t Magic(int version)
{
	return 'V' | ('M' << 8) | ('P' << 16) | (uint32_t(version) << 24);
}

struct Record {
	std::string Name; // as written, with no line feed
	int32_t Highest = -1;
	std::vector<int32_t> Scores; // version 2: Highest of them; version 3: all, counted
};

// A file of any version from records, as the game of that version wrote it.
inline std::vector<uint8_t> File(int version, const std::vector<Record>& records)
{
	BinaryWriter w;
	w.U32(Magic(version));
	w.I32(int32_t(records.size()));
	for (const Record& r : records) {
		w.Write(r.Name.data(), r.Name.size());
		w.U8('\n');
		w.I32(r.Highest);
		if (version == 3) w.I32(int32_t(r.Scores.size()));
		if (version >= 2)
			for (int32_t s : r.Scores) w.I32(s);
	}
	return w.Data();
}

// Raw bytes: a header, then whatever follows.
inline std::vector<uint8_t> Header(uint32_t magic, int32_t count, const std::string& rest = "")
{
	BinaryWriter w;
	w.U32(magic);
	w.I32(count);
	w.Write(rest.data(), rest.size());
	return w.Data();
}

inline std::string Int(int32_t v)
{
	BinaryWriter w;
	w.I32(v);
	return std::string(w.Data().begin(), w.Data().end());
}

struct Damaged {
	const char* Name;
	std::vector<uint8_t> Bytes;
	const char* Message; // a part of the Error's message
};

inline std::vector<Damaged> DamagedPlayerFiles()
{
	const std::string longName(255, 'x');
	return {
		{"empty file", {}, "unexpected end of file"},
		{"bad magic", Header(0x00504D56u ^ 0x20, 1), "is not a Velmora player data file."},
		{"another format's magic", Header(0xFFFFFFFFu, 0), "is not a Velmora player data file."},
		{"future version", Header(Magic(4), 0), "version is unknown."},
		{"version 255", Header(Magic(255), 0), "version is unknown."},
		{"negative record count", Header(Magic(3), -1), "negative mountain record count"},
		{"huge record count", Header(Magic(3), 0x7FFFFFFF), "exceeds the limit"},
		{"record count beyond the file", Header(Magic(2), 3, "a\n" + Int(1) + Int(5)), "does not fit"},
		{"highest run below -1", File(2, {{"a", -2, {}}}), "highest run completed -2 outside"},
		{"highest run 30", File(1, {{"a", 30, {}}}), "highest run completed 30 outside"},
		{"huge highest run in version 2", File(2, {{"a", 0x7FFFFFFF, {}}}), "outside -1 ... 29"},
		{"score count 31", Header(Magic(3), 1, "a\n" + Int(0) + Int(31) + std::string(31 * 4, '\0')),
			"score count 31 exceeds the limit"},
		{"negative score count", Header(Magic(3), 1, "a\n" + Int(0) + Int(-1)), "negative score count"},
		{"score count beyond the file", Header(Magic(3), 1, "a\n" + Int(0) + Int(5) + Int(1)), "does not fit"},
		{"over-long mountain name", Header(Magic(3), 1, longName + "\n" + Int(0) + Int(0)),
			"mountain name line too long"},
		{"name without a line feed", Header(Magic(0), 1, "tujunga"), "not ended by a line feed"},
		{"NUL in a name", Header(Magic(3), 1, std::string("tu\0junga\n", 9) + Int(0) + Int(0)), "NUL byte"},
	};
}

inline std::vector<Damaged> DamagedHighScoreFiles()
{
	const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
	return {
		{"over-long name", bytes("1 1 100\n" + std::string(50, 'n') + "\n---\n\n"), "line 2: player name longer"},
		{"over-long note", bytes("1 1 100\nAnn\n" + std::string(80, '-') + "\n\n"), "line 3: note longer"},
		{"words for numbers", bytes("one 1 100\nAnn\n---\n"), "line 1: expected a run number"},
		{"two numbers", bytes("1 100\nAnn\n---\n"), "line 1: expected a run number"},
		{"four numbers", bytes("1 1 100 5\nAnn\n---\n"), "line 1: expected a run number"},
		{"number too big", bytes("1 1 99999999999\nAnn\n---\n"), "line 1: expected a run number"},
		{"number run into text", bytes("1 1 100x\nAnn\n---\n"), "line 1: expected a run number"},
		{"negative score", bytes("1 1 -5\nAnn\n---\n"), "line 1: negative score"},
		{"second entry shifted by a long name",
			bytes("1 1 100\nAnn\n---\n\n2 1 50\n" + std::string(60, 'b') + "\n---\n\n"), "line 6: player name"},
		{"cut before the name", bytes("3 1 100\n"), "line 2: the entry ends before its player name"},
		{"cut before the note", bytes("\n3 1 100\nAnn\n"), "line 4: the entry ends before its note"},
		{"NUL byte", bytes(std::string("1 1 100\nA\0n\n---\n", 16)), "NUL byte"},
	};
}

} // namespace PlayerFixtures
