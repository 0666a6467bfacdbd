/*
 * Reads and writes the start location record field by field; both methods must keep the same
 * order, since that order is the format.
 */
#include "boarder/startlocation_record.h"

#include "core/binaryreader.h"
#include "core/error.h"

void StartLocationRecord::Read(BinaryReader& reader)
{
	Location.Read(reader);
	RunNumber = reader.I32();
	Name = Model::ReadTextLine(reader, TEXT_LINE_MAX, "run name");
	Description = Model::ReadTextLine(reader, TEXT_LINE_MAX, "run description");
	Heading.Read(reader);
	ParSeconds = reader.I32();
	if (ParSeconds < 0 || ParSeconds > MAX_PAR_SECONDS) reader.Fail("start location par time out of range");
}

void StartLocationRecord::Write(BinaryWriter& writer) const
{
	// Checked before anything is written, so a bad par time leaves no partial record. The limit
	// keeps 2147483 x 1000 = 2147483000 below the largest int, 2147483647.
	if (ParSeconds < 0 || ParSeconds > MAX_PAR_SECONDS) {
		throw Error::Format("Start location of run %d: par time %d s out of range", RunNumber, ParSeconds);
	}
	Location.Write(writer);
	writer.I32(RunNumber);
	Model::WriteTextLine(writer, Name, TEXT_LINE_MAX, "run name");
	Model::WriteTextLine(writer, Description, TEXT_LINE_MAX, "run description");
	Heading.Write(writer);
	writer.I32(ParSeconds);
}
