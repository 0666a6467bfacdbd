#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BinaryReader;

// The description of a recording, in its file and in a channel.
struct RecordingHeader {
	bool Valid = false; // read successfully; in a channel: the channel holds a complete recording
	int Version = 0;
	std::string Mountain;   // at most MAX_MOUNTAIN_NAME characters
	int Score = 0;
	std::string PlayerName; // at most MAX_PLAYER_NAME characters
	int RunIndex = -1;      // the run played, -1 for none
};

// A recording file ("<name>.vmr"), little-endian: the magic "VMR\0", the version, then
// by version the mountain name ending in a 0 byte (2 and later), the score and the
// player name ending in a line feed (3 and later), the run index (4), and last the
// stream's length and the stream.
namespace RecordingFile {

constexpr uint32_t MAGIC = 'V' | ('M' << 8) | ('R' << 16);
constexpr int OLDEST_VERSION = 1;
constexpr int CURRENT_VERSION = 4;
constexpr size_t MAX_MOUNTAIN_NAME = 199;
constexpr size_t MAX_PLAYER_NAME = 59;
// A full stream, the longest names any writer makes and plenty of room: anything
// larger is not a recording and is not read into memory.
constexpr size_t MAX_FILE_SIZE = 1 << 20;

struct Contents {
	RecordingHeader Header;
	std::vector<uint8_t> Stream;
};

// The header up to the stream length. Throws Error for a wrong magic, a version
// outside OLDEST_VERSION .. CURRENT_VERSION, a name without its terminator or a run
// index outside -1 .. the run limit. Longer names are cut to their limits and the rest
// skipped up to the terminator.
RecordingHeader ReadHeader(BinaryReader& reader);
// The whole file: the header, then a stream length within 0 .. the stream capacity and
// the bytes left, and a stream that validates. Throws Error saying what is wrong.
Contents Read(BinaryReader& reader);
// The same on a byte buffer (named in messages): what a fuzzer or a test hands in.
Contents Parse(const uint8_t* data, size_t size, const std::string& name);

// The file of a version (1 to CURRENT_VERSION: older versions leave out their missing
// fields). Names are cut to their limits, a player name at its first line break.
// Throws Error for a stream longer than the capacity or a version outside the range.
std::vector<uint8_t> Encode(const RecordingHeader& header, const uint8_t* stream, size_t length,
	int version = CURRENT_VERSION);

// What the writers store of a name: cut at the first control character and to
// `limit` characters.
std::string CleanName(const std::string& name, size_t limit);
// -1 (no run, or the heli-drop) or the index of a run a mountain can hold.
bool IsRunIndex(int run);

} // namespace RecordingFile
