/*
 * Registers loaders that read a lift record and drop it, which leaves the reader just past it.
 */
#include "objects/liftloader.h"

#include "core/binaryreader.h"
#include "objects/lift_record.h"
#include "objects/model.h"

namespace {

template <LiftRecords::Kind kind>
void ReadAndDrop(BinaryReader& reader)
{
	LiftRecords::LiftRecord record;
	// A bad LiftID still throws here, though the record is not kept.
	record.Read(reader, kind);
}

} // namespace

void InitLift::Init()
{
	Model::AddObjectLoader(LiftRecords::BASE_TYPE_ID, &ReadAndDrop<LiftRecords::Kind::Base>);
	Model::AddObjectLoader(LiftRecords::SUPPORT_TYPE_ID, &ReadAndDrop<LiftRecords::Kind::Support>);
	Model::AddObjectLoader(LiftRecords::TOP_TYPE_ID, &ReadAndDrop<LiftRecords::Kind::Top>);
}
