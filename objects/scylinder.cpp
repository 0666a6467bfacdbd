/*
 * Implements an upright cylinder solid: its record, its bounding radius and its contact test. Both
 * constructors check the measures before SetShape stores them, and WriteRecord refuses the same
 * values, so a record it writes can be read back. Zero is allowed for either measure.
 */
#include "objects/scylinder.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <cmath>

namespace {

bool IsValidMeasure(float v)
{
	return std::isfinite(v) && v >= 0;
}

struct Measures {
	float Radius, Height;
};

// The record holds radius before height, the reverse of the order in CylinderInfo's initialisers,
// so the two are easily swapped.
Measures ReadMeasures(BinaryReader& reader)
{
	Measures m;
	m.Radius = reader.Float();
	m.Height = reader.Float();
	if (!IsValidMeasure(m.Radius) || !IsValidMeasure(m.Height)) {
		reader.Fail("cylinder radius or height is negative or not finite");
	}
	return m;
}

} // namespace

SCylinder::SCylinder(float radius, float height)
{
	if (!IsValidMeasure(radius) || !IsValidMeasure(height)) {
		throw Error("SCylinder: radius or height is negative or not finite");
	}
	SetShape(radius, height);
}

SCylinder::SCylinder(BinaryReader& reader)
{
	const Measures m = ReadMeasures(reader);
	SetShape(m.Radius, m.Height);
}

// Does no checking itself; callers pass measures that are already validated.
void SCylinder::SetShape(float radius, float height)
{
	Shape.Height = height;
	Shape.Radius = radius;
	// From the centre to the rim of a cap.
	Radius = std::sqrt(radius * radius + height * height * 0.25f);
}

void SCylinder::WriteRecord(BinaryWriter& writer, float radius, float height)
{
	if (!IsValidMeasure(radius) || !IsValidMeasure(height)) {
		throw Error("SCylinder: radius or height is negative or not finite");
	}
	writer.Float(radius);
	writer.Float(height);
}

bool SCylinder::CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
	const Collide::CylinderInfo& mover)
{
	// Two upright cylinders touch just when the mover's centre reaches one with the summed radii
	// and heights. A solid of radius 3 and height 8 with a mover of radius 1 and height 2 gives
	// radius 4 and height 10.
	const Collide::CylinderInfo grown = {Shape.Height + mover.Height, Shape.Radius + mover.Radius};
	return Collide::CheckForCylinderContact(result, segment, grown);
}

void InitSCylinder::Init()
{
	Model::AddSModelLoader(SCylinder::TYPE, &LoadSCylinder);
}

SModel* InitSCylinder::LoadSCylinder(BinaryReader& reader)
{
	return new SCylinder(reader);
}
