/*
 * Turns the bytes of a recording file into a header and a chunk stream, and back. Parse wraps a
 * buffer in a reader and hands it to Read, which takes the header, then the length, and has the
 * stream validated under the header's version before copying it. Encode writes the same fields in
 * the same order, so a field added under a version test there needs the same test in ReadHeader.
 * Nothing is kept between calls.
 */
#include "game/recordingfile.h"

#include "core/binaryreader.h"
#include "core/error.h"
#include "game/game.h"
#include "game/recordingstream.h"

namespace RecordingFile {
namespace {

// Bytes up to the terminator; the first `limit` are kept, the rest skipped. A file
// ending before the terminator is cut short.
std::string ReadTerminated(BinaryReader& reader, char terminator, size_t limit, const char* what)
{
	std::string text;
	for (;;) {
		if (reader.AtEnd()) reader.Fail(what);
		const char c = static_cast<char>(reader.U8());
		// Tested before the limit, so a name that is too long is still consumed up to its
		// terminator and the next field starts at the right byte.
		if (c == terminator) return text;
		if (text.size() < limit) text.push_back(c);
	}
}

} // namespace

std::string CleanName(const std::string& name, size_t limit)
{
	std::string clean;
	for (char c : name) {
		// Without the cast, bytes from 0x80 up would be negative where char is signed and would
		// end the name. Both terminators, 0 and line feed, are below 0x20, so a cleaned name
		// cannot contain its own: "Al\nBo" becomes "Al".
		if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || clean.size() >= limit) break;
		clean.push_back(c);
	}
	return clean;
}

bool IsRunIndex(int run)
{
	return run >= -1 && run < Game::MAX_RUNS;
}

RecordingHeader ReadHeader(BinaryReader& reader)
{
	RecordingHeader header;
	if (reader.U32() != MAGIC) reader.Fail("not a recording (no \"VMR\" magic)");
	header.Version = reader.I32();
	if (header.Version < OLDEST_VERSION || header.Version > CURRENT_VERSION) {
		reader.Fail("recording version outside 1 to 4");
	}
	if (header.Version >= 2) {
		header.Mountain = ReadTerminated(reader, '\0', MAX_MOUNTAIN_NAME, "mountain name without its terminator");
	}
	if (header.Version >= 3) {
		header.Score = reader.I32();
		header.PlayerName = ReadTerminated(reader, '\n', MAX_PLAYER_NAME, "player name without its line end");
	}
	if (header.Version >= 4) {
		header.RunIndex = reader.I32();
		if (!IsRunIndex(header.RunIndex)) reader.Fail("run index out of range");
	}
	// Set last: each failure above leaves by an exception, so no caller receives a half-read
	// header.
	header.Valid = true;
	return header;
}

Contents Read(BinaryReader& reader)
{
	Contents contents;
	contents.Header = ReadHeader(reader);
	const int32_t length = reader.I32();
	if (length < 0 || length > RecordingStream::CAPACITY) reader.Fail("stream length outside 0 to 300000");
	// The cast is sound only because negative lengths were refused just before.
	if (size_t(length) > reader.Remaining()) reader.Fail("stream length beyond the end of the file");
	const uint8_t* stream = reader.Take(length);
	RecordingStream::Validate(stream, length, contents.Header.Version, reader.Name().c_str());
	contents.Stream.assign(stream, stream + length);
	return contents;
}

Contents Parse(const uint8_t* data, size_t size, const std::string& name)
{
	if (size > MAX_FILE_SIZE) throw Error::Format("%s: %zu bytes is too large for a recording", name.c_str(), size);
	BinaryReader reader(std::vector<uint8_t>(data, data + size), name);
	return Read(reader);
}

std::vector<uint8_t> Encode(const RecordingHeader& header, const uint8_t* stream, size_t length, int version)
{
	if (version < OLDEST_VERSION || version > CURRENT_VERSION) throw Error::Format("Recording version %d unknown", version);
	if (length > size_t(RecordingStream::CAPACITY)) throw Error::Format("Recording stream of %zu bytes too long", length);
	BinaryWriter writer;
	writer.U32(MAGIC);
	writer.I32(version);
	if (version >= 2) writer.CString(CleanName(header.Mountain, MAX_MOUNTAIN_NAME));
	if (version >= 3) {
		writer.I32(header.Score);
		const std::string player = CleanName(header.PlayerName, MAX_PLAYER_NAME);
		writer.Write(player.data(), player.size());
		writer.U8('\n');
	}
	// ReadHeader refuses a file with an index outside the range, so such an index is stored as "no
	// run" instead.
	if (version >= 4) writer.I32(IsRunIndex(header.RunIndex) ? header.RunIndex : -1);
	// In a version 1 file this follows the magic and version directly, so the stream begins at
	// byte 12.
	writer.I32(static_cast<int32_t>(length));
	writer.Write(stream, length);
	return std::move(writer.Data());
}

} // namespace RecordingFile
