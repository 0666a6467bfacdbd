/*
 * Turns the text of a high-score file into a table of entries and back. Read walks the text with
 * one LineReader, which also counts lines for the messages: ParseNumbers takes an entry's first
 * line and Field each of the two after it. Format writes the same layout and refuses fields that
 * Read could not take back.
 */
#include "game/highscore_file.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The lines of a text, each without its "\n" or "\r\n".
class LineReader {
public:
	LineReader(std::string_view text, const std::string& fileName) : Text(text), FileName(fileName) {}

	// Next steps past the line feed even when the last line has none, so Position can end at one
	// more than the size; hence >= and not ==.
	bool AtEnd() const { return Position >= Text.size(); }
	int LineNumber() const { return Line; }

	std::string_view Next()
	{
		// find gives npos for a last line without a line feed, and min turns that into the end of
		// the text.
		const size_t end = std::min(Text.find('\n', Position), Text.size());
		std::string_view line = Text.substr(Position, end - Position);
		Position = end + 1;
		Line++;
		if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
		return line;
	}

	// A fault of the line read last, or (atNext) of the line due after it.
	[[noreturn]] void Fail(const char* what, bool atNext = false) const
	{
		throw Error::Format("%.200s, line %d: %s", FileName.c_str(), Line + (atNext ? 1 : 0), what);
	}

private:
	std::string_view Text;
	const std::string& FileName;
	size_t Position = 0;
	int Line = 0;
};

bool IsBlank(std::string_view line)
{
	return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Three integers separated by spaces or tabs, nothing else.
bool ParseNumbers(std::string_view line, int (&numbers)[3])
{
	const char* p = line.data();
	const char* end = p + line.size();
	for (int& n : numbers) {
		while (p < end && (*p == ' ' || *p == '\t')) p++;
		const std::from_chars_result result = std::from_chars(p, end, n);
		if (result.ec != std::errc() || result.ptr == p) return false;
		p = result.ptr;
		// Without this check "1-2 3" would pass as the three numbers 1, -2 and 3.
		if (p < end && *p != ' ' && *p != '\t') return false;
	}
	while (p < end && (*p == ' ' || *p == '\t')) p++;
	return p == end;
}

std::string Field(LineReader& lines, size_t maxLength, const char* missing, const char* tooLong)
{
	if (lines.AtEnd()) lines.Fail(missing, true);
	const std::string_view line = lines.Next();
	if (line.size() > maxLength) lines.Fail(tooLong);
	return std::string(line);
}

void CheckField(const std::string& text, size_t maxLength, int run)
{
	// A line break inside a field would push the rest of the entry down a line when the file is
	// read again.
	if (text.size() > maxLength || text.find_first_of("\r\n") != std::string::npos) {
		throw Error::Format("Can't store the high score of run %d: '%.60s' does not fit the file.", run + 1, text.c_str());
	}
}

} // namespace

HighScoreFile HighScoreFile::Read(BinaryReader& reader)
{
	const size_t size = reader.Remaining();
	const char* text = reinterpret_cast<const char*>(reader.Take(size));
	// Names are later handed out as C strings, which a NUL byte would cut short.
	if (size && std::memchr(text, '\0', size)) reader.Fail("a NUL byte in a text file");

	HighScoreFile file;
	LineReader lines(std::string_view(text, size), reader.Name());
	while (!lines.AtEnd()) {
		const std::string_view first = lines.Next();
		if (IsBlank(first)) continue;
		int numbers[3];
		if (!ParseNumbers(first, numbers)) lines.Fail("expected a run number, a table number and a score");
		const int runNumber = numbers[0], table = numbers[1], score = numbers[2];
		// A negative score would make the entry count as empty.
		if (score < 0) lines.Fail("negative score");
		Entry entry;
		entry.Score = score;
		entry.PlayerName = Field(lines, MAX_NAME, "the entry ends before its player name",
			"player name longer than 49 characters");
		entry.Note = Field(lines, MAX_NOTE, "the entry ends before its note", "note longer than 79 characters");
		// Skipped entries are still read in full, which keeps the next entry aligned; a fault in
		// one refuses the whole file. Run number 3 goes to Entries[2].
		if (table == TABLE && runNumber >= 1 && runNumber <= RUNS) file.Entries[runNumber - 1] = entry;
	}
	return file;
}

std::string HighScoreFile::Format() const
{
	std::string text;
	for (int run = 0; run < RUNS; run++) {
		const Entry& entry = Entries[run];
		if (entry.Empty()) continue;
		CheckField(entry.PlayerName, MAX_NAME, run);
		CheckField(entry.Note, MAX_NOTE, run);
		text += std::to_string(run + 1) + " " + std::to_string(TABLE) + " " + std::to_string(entry.Score) + "\n";
		text += entry.PlayerName + "\n" + entry.Note + "\n\n";
	}
	return text;
}
