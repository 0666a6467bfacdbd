/*
 * Parses a recording into header and chunk stream, takes a census of the stream and prints facts
 * from both on one line.
 */
#include "checkers.h"

#include "core/binaryreader.h"
#include "game/recordingfile.h"
#include "game/recordingstream.h"

#include <cstdio>

std::string SummarizeRecording(const std::string& path)
{
	BinaryReader reader = BinaryReader::FromFile(path, RecordingFile::MAX_FILE_SIZE);
	const RecordingFile::Contents contents =
		RecordingFile::Parse(reader.Take(reader.Size()), reader.Size(), reader.Name());
	const RecordingHeader& h = contents.Header;
	const RecordingStream::Census census = RecordingStream::Count(contents.Stream.data(), contents.Stream.size());
	// Indexed by chunk type, so the chunk types named below can be looked up directly.
	const int* of = census.ChunksOfType;
	char summary[600];
	// Timestamps are divided down from milliseconds: 12500 prints as 12.500 s. Long mountain or
	// player names can only shorten the line, as snprintf cuts it to the buffer.
	std::snprintf(summary, sizeof summary,
		"recording version %d, mountain '%s', player '%s', score %d, run %d, %.3f s in %d frames, "
		"%d chunks (rider %d, spray %d, game state %d + %d older), %zu of %d bytes",
		h.Version, h.Mountain.c_str(), h.PlayerName.c_str(), h.Score, h.RunIndex, census.LastTimestamp / 1000.0,
		census.Frames, census.Chunks, of[RecordingStream::RIDER_STATE], of[RecordingStream::SPRAY],
		of[RecordingStream::GAME_STATE_WIDE], of[RecordingStream::GAME_STATE], contents.Stream.size(),
		RecordingStream::CAPACITY);
	return summary;
}
