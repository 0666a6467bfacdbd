#pragma once

// Recording streams and files made byte by byte, independently of the recorder, and
// the table of damaged files every reader of recordings must refuse. The table seeds
// the recording fuzzer's corpus as well.
#include "core/bytes.h"
#include "boarder/riderchunks.h"
#include "game/gamestatechunk.h"
#include "game/recordingfile.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace RecordingFixtures {

using Bytes = std::vector<uint8_t>;

// A chunk stream written by hand: size, type, payload, size.
struct StreamBuilder {
	Bytes Data;

	StreamBuilder& Chunk(int type, const Bytes& payload)
	{
		Data.push_back(static_cast<uint8_t>(payload.size() + 1));
		Data.push_back(static_cast<uint8_t>(type));
		Data.insert(Data.end(), payload.begin(), payload.end());
		Data.push_back(static_cast<uint8_t>(payload.size() + 1));
		return *this;
	}
	StreamBuilder& Timestamp(uint32_t ms)
	{
		return Chunk(0, {uint8_t(ms), uint8_t(ms >> 8), uint8_t(ms >> 16), uint8_t(ms >> 24)});
	}
	StreamBuilder& Rider(const vec3& at, uint8_t dof = 0)
	{
		RiderStateChunk c;
		c.Location = at;
		for (uint8_t& d : c.DOF) d = dof;
		Bytes payload(RiderStateChunk::PAYLOAD_SIZE);
		c.Encode(payload.data());
		return Chunk(RiderStateChunk::TYPE_ID, payload);
	}
	StreamBuilder& Game(int timer, int rewinds, int score)
	{
		Bytes payload(GameStateChunk::PAYLOAD_SIZE);
		GameStateChunk{timer, rewinds, score}.Encode(payload.data());
		return Chunk(GameStateChunk::TYPE_ID, payload);
	}
	StreamBuilder& NarrowGame(int timer, int rewinds, int score)
	{
		Bytes payload(GameStateChunk::NARROW_PAYLOAD_SIZE);
		GameStateChunk{timer, rewinds, score}.EncodeNarrow(payload.data());
		return Chunk(GameStateChunk::NARROW_TYPE_ID, payload);
	}
	StreamBuilder& Spray(uint16_t rate)
	{
		SprayChunk c;
		c.Rate = rate;
		Bytes payload(SprayChunk::PAYLOAD_SIZE);
		c.Encode(payload.data());
		return Chunk(SprayChunk::TYPE_ID, payload);
	}
};

// Three frames of a short run: game state, rider and (in the middle) spray.
inline Bytes ShortRun()
{
	StreamBuilder s;
	s.Timestamp(0).Game(0, 3, 0).Rider(vec3(10, 200, -30), 10);
	s.Timestamp(50).Game(50, 3, 100).Rider(vec3(11, 199, -31), 20).Spray(400);
	s.Timestamp(100).Game(100, 2, 150).Rider(vec3(12, 198, -32), 30);
	return s.Data;
}

// A file as the writer of each version lays it out, byte by byte.
struct FileBuilder {
	Bytes Data;

	FileBuilder& I32(int32_t v)
	{
		for (int i = 0; i < 4; i++) Data.push_back(static_cast<uint8_t>(uint32_t(v) >> (8 * i)));
		return *this;
	}
	FileBuilder& Text(const std::string& text)
	{
		Data.insert(Data.end(), text.begin(), text.end());
		return *this;
	}
	FileBuilder& Byte(uint8_t b)
	{
		Data.push_back(b);
		return *this;
	}
	FileBuilder& Raw(const Bytes& bytes)
	{
		Data.insert(Data.end(), bytes.begin(), bytes.end());
		return *this;
	}
};

inline Bytes File(int version, const std::string& mountain, int score, const std::string& player, int run,
	const Bytes& stream)
{
	FileBuilder f;
	f.Text("VMR").Byte(0).I32(version);
	if (version >= 2) f.Text(mountain).Byte(0);
	if (version >= 3) f.I32(score).Text(player).Byte('\n');
	if (version >= 4) f.I32(run);
	f.I32(static_cast<int32_t>(stream.size())).Raw(stream);
	return f.Data;
}

inline Bytes GoodFile()
{
	return File(4, "testing", 150, "Ann", 2, ShortRun());
}

struct Damaged {
	const char* Name;
	Bytes File;
	const char* Reason; // a part of the refusal's message
};

// Offset of the stream in GoodFile(): magic, version, "testing\0", score, "Ann\n", run,
// length.
constexpr size_t GOOD_STREAM_OFFSET = 4 + 4 + 8 + 4 + 4 + 4 + 4;

inline Bytes WithStream(const Bytes& stream)
{
	return File(4, "testing", 150, "Ann", 2, stream);
}

inline Bytes Patched(Bytes bytes, size_t offset, std::initializer_list<uint8_t> values)
{
	for (uint8_t v : values) bytes[offset++] = v;
	return bytes;
}

inline std::vector<Damaged> DamagedFiles()
{
	const Bytes good = GoodFile();
	const Bytes run = ShortRun();
	std::vector<Damaged> table = {
		{"empty file", {}, "unexpected end of file"},
		{"magic only", Bytes(good.begin(), good.begin() + 4), "unexpected end of file"},
		{"wrong magic", Patched(good, 0, {'V', 'M', 'T'}), "not a recording"},
		{"version 0", Patched(good, 4, {0}), "version outside 1 to 4"},
		{"version 5", Patched(good, 4, {5}), "version outside 1 to 4"},
		{"negative version", Patched(good, 4, {0xFF, 0xFF, 0xFF, 0xFF}), "version outside 1 to 4"},
		{"mountain name without terminator", FileBuilder().Text("VMR").Byte(0).I32(2).Text("testing").Data,
			"mountain name without its terminator"},
		{"player name without line end", FileBuilder().Text("VMR").Byte(0).I32(3).Text("t").Byte(0).I32(5).Text("Ann").Data,
			"player name without its line end"},
		{"run index below -1", File(4, "testing", 0, "Ann", -2, run), "run index out of range"},
		{"run index past the run limit", File(4, "testing", 0, "Ann", 20, run), "run index out of range"},
		{"negative stream length", Patched(good, GOOD_STREAM_OFFSET - 4, {0xFF, 0xFF, 0xFF, 0xFF}),
			"stream length outside 0 to 300000"},
		{"stream length over the capacity", Patched(good, GOOD_STREAM_OFFSET - 4, {0xE1, 0x93, 0x04, 0x00}),
			"stream length outside 0 to 300000"},
		{"stream length past the end of the file", Bytes(good.begin(), good.end() - 1),
			"stream length beyond the end of the file"},
		{"first chunk not a timestamp", WithStream(StreamBuilder().Game(0, 3, 0).Timestamp(0).Data),
			"does not start with a timestamp"},
		{"chunk of size 0", WithStream({5, 0, 0, 0, 0, 0, 5, 0, 0}), "size 0"},
		{"trailing size differs", Patched(good, GOOD_STREAM_OFFSET + 6, {6}), "trailing size differs"},
		{"chunk runs past the end", WithStream(Bytes(run.begin(), run.end() - 1)), "runs past the end"},
		{"unused type 2", WithStream(StreamBuilder().Timestamp(0).Chunk(2, Bytes(46)).Data), "unknown chunk type"},
		{"unknown type 200", WithStream(StreamBuilder().Timestamp(0).Chunk(200, Bytes(4)).Data), "unknown chunk type"},
		{"rider chunk one byte short", WithStream(StreamBuilder().Timestamp(0).Chunk(1, Bytes(45)).Data),
			"payload size wrong"},
		{"timestamp of five bytes", WithStream(StreamBuilder().Timestamp(0).Chunk(0, Bytes(5)).Data),
			"payload size wrong"},
		{"timestamps going back", WithStream(StreamBuilder().Timestamp(100).Timestamp(99).Data),
			"earlier than the one before"},
		{"timestamp beyond an int", WithStream(StreamBuilder().Timestamp(0x80000000u).Data), "timestamp out of range"},
		{"rider location not a number", WithStream(StreamBuilder().Timestamp(0).Rider(vec3(std::nanf(""), 0, 0)).Data),
			"impossible values"},
		{"rider far off the mountain", WithStream(StreamBuilder().Timestamp(0).Rider(vec3(0, 0, 5e6f)).Data),
			"impossible values"},
		{"a lone size byte", WithStream({5, 0, 0, 0, 0, 0, 5, 5}), "cut short"},
	};
	return table;
}

} // namespace RecordingFixtures
