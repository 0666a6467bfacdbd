/*
 * Loads and writes static scenery that has a location and a heading. Init registers the loader
 * under the type id, and WriteRecord puts the two records in the order the loader reads them.
 */
#include "objects/orientedstatic.h"

#include "core/binaryreader.h"

#include <memory>

void OrientedStatic::WriteRecord(BinaryWriter& writer, const LocationRecord& location, const OrientationRecord& heading)
{
	location.Write(writer);
	heading.Write(writer);
}

void InitOrientedStatic::Init()
{
	Model::AddObjectLoader(OrientedStatic::TYPE_ID, &OrientedStaticLoader);
}

void InitOrientedStatic::OrientedStaticLoader(BinaryReader& reader)
{
	// Owned here until both records are read, so a failed read frees the object; it is handed over
	// only once its location is final.
	auto object = std::make_unique<OrientedStatic>();
	object->LoadLocation(reader);
	object->LoadOrientation(reader);
	Model::AddStaticObject(object.release());
}
