/*
 * Reads and writes a finish line record, with the fields in the same order both ways.
 */
#include "game/finish_record.h"

#include "core/binaryreader.h"

void FinishLineRecord::Read(BinaryReader& reader)
{
	Location.Read(reader);
	RunNumber = reader.I32();
	Heading.Read(reader);
}

void FinishLineRecord::Write(BinaryWriter& writer) const
{
	Location.Write(writer);
	writer.I32(RunNumber);
	Heading.Write(writer);
}
