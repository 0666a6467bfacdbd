/*
 * Reads, writes and checks the binary records that describe placed objects and their models. Each
 * Read takes its fields in the order the matching Write puts them, so the two must change
 * together. Text fields go through ReadTextLine and WriteTextLine, which hold both directions to
 * the same limits. A section is written by constructing a SectionWriter, calling Record once per
 * record and then Finish.
 */
#include "objects/model.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

bool IsFinite(const vec3& v)
{
	return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

LocationRecord LocationRecord::FromWorld(const vec3& world, int visualIndex, int solidIndex)
{
	LocationRecord r;
	// Stored x and z are shifted by FILE_ORIGIN and y is kept; WorldLocation takes the same amount
	// off again.
	r.FileLocation = vec3(world.x + FILE_ORIGIN, world.y, world.z + FILE_ORIGIN);
	r.VisualIndex = visualIndex;
	r.SolidIndex = solidIndex;
	return r;
}

vec3 LocationRecord::WorldLocation() const
{
	return vec3(FileLocation.x - FILE_ORIGIN, FileLocation.y, FileLocation.z - FILE_ORIGIN);
}

void LocationRecord::Read(BinaryReader& reader)
{
	Reserved = reader.I32();
	FileLocation.x = reader.Float();
	FileLocation.y = reader.Float();
	FileLocation.z = reader.Float();
	// A NaN location would poison placement's cell arithmetic.
	if (!IsFinite(FileLocation)) reader.Fail("object location is not finite");
	VisualIndex = reader.I32();
	SolidIndex = reader.I32();
}

void LocationRecord::Write(BinaryWriter& writer) const
{
	writer.I32(Reserved);
	writer.Float(FileLocation.x);
	writer.Float(FileLocation.y);
	writer.Float(FileLocation.z);
	writer.I32(VisualIndex);
	writer.I32(SolidIndex);
}

void OrientationRecord::Apply(matrix* m) const
{
	const float a = HeadingDegrees * DEGREES_TO_RADIANS;
	// Only the three axes are written, so the matrix keeps its Origin. At heading 0 X is (1, 0,
	// 0); at 90 degrees it is about (0, 0, -1).
	m->X = vec3(std::cos(a), 0, -std::sin(a));
	m->Y = YAxis;
	m->Z = m->X.cross(m->Y);
}

void OrientationRecord::Read(BinaryReader& reader)
{
	HeadingDegrees = reader.Float();
	if (!std::isfinite(HeadingDegrees)) reader.Fail("object heading is not finite");
}

void OrientationRecord::Write(BinaryWriter& writer) const
{
	writer.Float(HeadingDegrees);
}

namespace Model {

// Collects bytes up to a newline, which is consumed but not returned. The loop relies on Fail not
// returning: otherwise it would read past the end or append a refused byte.
std::string ReadTextLine(BinaryReader& reader, size_t maxLength, const char* what)
{
	char message[160];
	std::string text;
	for (;;) {
		if (reader.AtEnd()) {
			std::snprintf(message, sizeof message, "unterminated %s", what);
			reader.Fail(message);
		}
		const char c = static_cast<char>(reader.U8());
		if (c == '\n') return text;
		if (c == '\r' || c == '\0') {
			std::snprintf(message, sizeof message, "%s holds a %s byte", what, c == '\r' ? "CR" : "NUL");
			reader.Fail(message);
		}
		// Tested after the newline, so a line of exactly maxLength characters is accepted: with a
		// limit of 3, "abc" passes and a fourth character fails.
		if (text.size() >= maxLength) {
			std::snprintf(message, sizeof message, "%s is longer than %zu characters", what, maxLength);
			reader.Fail(message);
		}
		text.push_back(c);
	}
}

void WriteTextLine(BinaryWriter& writer, const std::string& text, size_t maxLength, const char* what)
{
	if (text.size() > maxLength) {
		throw Error::Format("%s is longer than %zu characters: '%.60s'", what, maxLength, text.c_str());
	}
	// The length 3 is spelled out because the set contains a NUL, where a plain C string would
	// end. Both checks come before the first write, so refused text leaves the writer untouched.
	if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
		throw Error::Format("%s '%.60s' holds a line break or NUL", what, text.c_str());
	}
	writer.Write(text.data(), text.size());
	writer.U8('\n');
}

void CheckPlainName(const char* name, const char* what)
{
	const size_t length = std::strlen(name);
	if (length == 0) throw Error::Format("%s is empty", what);
	if (name[0] == '/') throw Error::Format("%s '%.200s' is an absolute path", what, name);
	// The bound includes length so that a trailing slash is caught: in "a/" the second part starts
	// at 2, equal to the length, and is empty. In "a/b" start runs 0, 2, 4 and the loop ends.
	for (size_t start = 0; start <= length;) {
		const char* slash = std::strchr(name + start, '/');
		const size_t end = slash ? static_cast<size_t>(slash - name) : length;
		const size_t part = end - start;
		if (part == 0 || (part == 1 && name[start] == '.') ||
			(part == 2 && name[start] == '.' && name[start + 1] == '.')) {
			throw Error::Format("%s '%.200s' is not a plain name under the data directory", what, name);
		}
		start = end + 1;
	}
}

SectionWriter::SectionWriter(BinaryWriter& out) : Out(out), CountOffset(out.Size())
{
	// Holds the place of the record count, which is known only at the end; without Finish it stays
	// 0.
	Out.I32(0);
}

BinaryWriter& SectionWriter::Record()
{
	Count++;
	return Out;
}

void SectionWriter::Finish()
{
	Out.PatchU32(CountOffset, static_cast<uint32_t>(Count));
}

void GModelRecord::Read(BinaryReader& reader)
{
	Label = ReadTextLine(reader, SECTION_LINE_MAX, "model label line");
	FileName = ReadTextLine(reader, SECTION_LINE_MAX, "model file name");
	Note = ReadTextLine(reader, SECTION_LINE_MAX, "model note line");
}

void GModelRecord::Write(BinaryWriter& writer) const
{
	WriteTextLine(writer, Label, SECTION_LINE_MAX, "model label line");
	WriteTextLine(writer, FileName, SECTION_LINE_MAX, "model file name");
	WriteTextLine(writer, Note, SECTION_LINE_MAX, "model note line");
}

void SModelHeader::Read(BinaryReader& reader)
{
	Label = ReadTextLine(reader, SECTION_LINE_MAX, "solid label line");
	Note = ReadTextLine(reader, SECTION_LINE_MAX, "solid note line");
	Type = reader.U8();
}

void SModelHeader::Write(BinaryWriter& writer) const
{
	WriteTextLine(writer, Label, SECTION_LINE_MAX, "solid label line");
	WriteTextLine(writer, Note, SECTION_LINE_MAX, "solid note line");
	writer.U8(Type);
}

void WriteObjectType(BinaryWriter& writer, int typeId)
{
	writer.I32(typeId);
}

} // namespace Model
