/*
 * Reads and writes the binary player file: a word with the magic and version, a record count, then
 * for each mountain its name line, highest run and scores. Read accepts older versions as well,
 * while Write produces the current one, so a profile loaded from an old file changes layout when
 * saved. Names are lowered on reading because Find compares exactly.
 */
#include "game/player_file.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

constexpr int VERSION_WITH_SHORT_SCORES = 2;
constexpr int FIRST_VERSION_WITH_COUNT = 3;

std::string Lower(std::string text)
{
	for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
	return text;
}

std::string ReadNameLine(BinaryReader& reader)
{
	std::string name;
	for (;;) {
		if (reader.AtEnd()) reader.Fail("mountain name not ended by a line feed");
		const char c = char(reader.U8());
		if (c == '\n') return Lower(name);
		if (c == '\0') reader.Fail("mountain name holds a NUL byte");
		// The 2 counts the character about to be added and the line feed still to come, so a name
		// holds at most MAX_NAME_LINE - 1 characters, the limit Write checks too.
		if (name.size() + 2 > PlayerFile::MAX_NAME_LINE) reader.Fail("mountain name line too long");
		name.push_back(c);
	}
}

int ReadHighestRun(BinaryReader& reader)
{
	const int32_t highest = reader.I32();
	if (highest < -1 || highest >= PlayerFile::MAX_SCORED_RUNS) {
		reader.Fail(("highest run completed " + std::to_string(highest) + " outside -1 ... 29").c_str());
	}
	return highest;
}

} // namespace

PlayerFile PlayerFile::Read(BinaryReader& reader)
{
	const uint32_t magic = reader.U32();
	if ((magic & 0xFFFFFF) != MAGIC) {
		throw Error::Format("'%.250s' is not a Velmora player data file.", reader.Name().c_str());
	}
	PlayerFile file;
	file.Version = int(magic >> 24);
	if (file.Version > VERSION) throw Error::Format("Can't read '%.250s', version is unknown.", reader.Name().c_str());

	// The smallest record is an empty name's line feed and the highest run, 1 + 4 = 5 bytes; the
	// score count adds 4, making 9.
	const size_t minRecordBytes = file.Version >= FIRST_VERSION_WITH_COUNT ? 9 : 5;
	const uint32_t count = reader.Count(reader.I32(), MAX_MOUNTAINS, minRecordBytes, "mountain record count");
	for (uint32_t i = 0; i < count; i++) {
		Mountain record;
		record.Name = ReadNameLine(reader);
		record.HighestRunCompleted = ReadHighestRun(reader);
		uint32_t scores = 0;
		if (file.Version == VERSION_WITH_SHORT_SCORES) {
			// This version stores no count, so it follows from the highest run. max keeps -1 from
			// becoming a huge unsigned number.
			scores = uint32_t(std::max(record.HighestRunCompleted, 0));
		} else if (file.Version >= FIRST_VERSION_WITH_COUNT) {
			scores = reader.Count(reader.I32(), MAX_SCORED_RUNS, 4, "score count");
		}
		for (uint32_t run = 0; run < scores; run++) record.BestScore[run] = reader.I32();

		// A repeated mountain, also one spelt in another case, overwrites the earlier record in
		// its place, so names stay unique.
		if (Mountain* earlier = file.Find(record.Name)) *earlier = record;
		else file.Mountains.push_back(record);
	}
	return file;
}

void PlayerFile::Write(BinaryWriter& writer) const
{
	writer.U32(MAGIC | (uint32_t(VERSION) << 24));
	writer.I32(int32_t(Mountains.size()));
	for (const Mountain& record : Mountains) {
		// The explicit length 2 makes the NUL part of the set; a plain literal would end before
		// it.
		if (record.Name.size() + 1 > MAX_NAME_LINE || record.Name.find_first_of(std::string("\n\0", 2)) != std::string::npos) {
			throw Error::Format("Can't store the mountain name '%.100s' in a player file.", record.Name.c_str());
		}
		if (record.HighestRunCompleted < -1 || record.HighestRunCompleted >= MAX_SCORED_RUNS) {
			throw Error::Format("Can't store run %d in a player file.", record.HighestRunCompleted);
		}
		writer.Write(record.Name.data(), record.Name.size());
		writer.U8('\n');
		writer.I32(record.HighestRunCompleted);
		// Every run up to the highest completed one, and any later run with a score.
		int scores = record.HighestRunCompleted + 1;
		// With run 2 the highest completed and a score on run 5, six scores are written, zeros
		// included, because a score's position is its run.
		for (int run = 0; run < MAX_SCORED_RUNS; run++)
			if (record.BestScore[run] != 0) scores = std::max(scores, run + 1);
		writer.I32(scores);
		for (int run = 0; run < scores; run++) writer.I32(record.BestScore[run]);
	}
}

std::vector<uint8_t> PlayerFile::Encode() const
{
	BinaryWriter writer;
	Write(writer);
	return writer.Data();
}

const PlayerFile::Mountain* PlayerFile::Find(const std::string& name) const
{
	for (const Mountain& record : Mountains)
		if (record.Name == name) return &record;
	return nullptr;
}

PlayerFile::Mountain* PlayerFile::Find(const std::string& name)
{
	// The const_cast gives back only the write access this object already had, as this overload is
	// called on non-const files.
	return const_cast<Mountain*>(std::as_const(*this).Find(name));
}
