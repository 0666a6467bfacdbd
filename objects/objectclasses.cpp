/*
 * Supplies the shared behaviour of placed objects: loading a location, a heading and the two
 * models, and testing a mover against the solid. A contact test moves the segment into the solid's
 * own space, asks the solid, and moves the answer back. An object without a solid is never hit.
 */
#include "objects/model.h"

#include "core/binaryreader.h"

#include <algorithm>

GModel::~GModel() = default;

void GModel::Render(ViewState&, int) {}

SModel::~SModel() = default;

MObject::~MObject() = default;

bool MObject::CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
	const Collide::CylinderInfo& mover)
{
	if (!Solid) return false;
	const vec3& location = GetLocation();
	Collide::SegmentInfo local = segment;
	local.Start -= location;
	if (!Solid->CheckForContact(result, local, mover)) return false;
	// Only the location needs moving back: a shift changes neither the normal nor the distance
	// along the segment.
	result->Location += location;
	return true;
}

void MObject::Reset(const vec3&, const vec3&, const vec3&) {}

float MObject::GetRadius() const
{
	// The larger of the two models' radii, or 0 with neither. The quadtree places an object by
	// this value, so the models must be set before the object is added.
	return std::max(Visual ? Visual->Radius : 0.0f, Solid ? Solid->Radius : 0.0f);
}

void MObject::LoadLocation(BinaryReader& reader)
{
	LocationRecord record;
	record.Read(reader);
	SetLocation(record.WorldLocation());
	Visual = Model::GetGModel(record.VisualIndex);
	Solid = Model::GetSModel(record.SolidIndex);
}

MOriented::MOriented()
{
	// OrientationRecord::Apply fills in the axes alone, so the rest of the matrix needs a defined
	// value from the start.
	Orientation.Identity();
}

bool MOriented::CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
	const Collide::CylinderInfo& mover)
{
	if (!Solid) return false;
	Collide::SegmentInfo local = segment;
	Orientation.ApplyInverse(&local.Start, segment.Start);
	// A direction has no position, so it is rotated without the translation that the start point
	// gets.
	Orientation.ApplyInverseRotation(&local.Direction, segment.Direction);
	if (!Solid->CheckForContact(result, local, mover)) return false;
	Orientation.Apply(&result->Location, result->Location);
	Orientation.ApplyRotation(&result->Normal, result->Normal);
	return true;
}

void MOriented::LoadOrientation(BinaryReader& reader)
{
	OrientationRecord record;
	record.Read(reader);
	record.Apply(&Orientation);
}
