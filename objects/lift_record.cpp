/*
 * Reads and writes a lift record as its location, LiftID, a name line for bases only, and heading.
 * Both directions share one LiftID range check: Read makes it after the last field, Write before
 * the first, so a bad number writes nothing.
 */
#include "objects/lift_record.h"

#include "core/binaryreader.h"
#include "core/error.h"

namespace LiftRecords {

namespace {

const char* KindName(Kind kind)
{
	return kind == Kind::Base ? "base" : kind == Kind::Top ? "top" : "support";
}

void CheckLiftID(int32_t liftID, Kind kind)
{
	// Compared as they are: liftID - 1 would overflow for the smallest 32-bit value.
	if (liftID < 1 || liftID > MAX_LIFTS) {
		throw Error::Format("Error loading lift %s: LiftID must be between 1 and %d", KindName(kind), MAX_LIFTS);
	}
}

} // namespace

int LiftRecord::TypeId() const
{
	return Type == Kind::Base ? BASE_TYPE_ID : Type == Kind::Top ? TOP_TYPE_ID : SUPPORT_TYPE_ID;
}

bool KindOfType(int typeId, Kind* kind)
{
	switch (typeId) {
	case BASE_TYPE_ID: *kind = Kind::Base; return true;
	case SUPPORT_TYPE_ID: *kind = Kind::Support; return true;
	case TOP_TYPE_ID: *kind = Kind::Top; return true;
	default: return false;
	}
}

void LiftRecord::Read(BinaryReader& reader, Kind kind)
{
	Type = kind;
	Location.Read(reader);
	LiftID = reader.I32();
	// Without this, a record reused for a support or top would keep an earlier base's name.
	Name.clear();
	if (kind == Kind::Base) Name = Model::ReadTextLine(reader, NAME_LINE_MAX, "lift name");
	Heading.Read(reader);
	// When this throws, the fields already hold the rejected values, and LiftIndex() may lie
	// outside the table.
	CheckLiftID(LiftID, kind);
}

void LiftRecord::Write(BinaryWriter& writer) const
{
	CheckLiftID(LiftID, Type);
	Location.Write(writer);
	writer.I32(LiftID);
	if (Type == Kind::Base) Model::WriteTextLine(writer, Name, NAME_LINE_MAX, "lift name");
	Heading.Write(writer);
}

} // namespace LiftRecords
