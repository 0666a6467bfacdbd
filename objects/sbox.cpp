/*
 * Implements a box solid: its record, its bounds and the contact test against a moving upright
 * cylinder. The test grows the box by the mover's size, so that the mover can be treated as a
 * point travelling along the segment. Sizes are checked on loading, construction and writing
 * alike, and a size of 0 is accepted.
 */
#include "objects/sbox.h"

#include "core/binaryreader.h"
#include "core/error.h"

#include <cmath>

namespace {

bool IsValidSize(float v)
{
	return std::isfinite(v) && v >= 0;
}

bool IsValidSize(const vec3& size)
{
	return IsValidSize(size.x) && IsValidSize(size.y) && IsValidSize(size.z);
}

vec3 ReadSize(BinaryReader& reader)
{
	vec3 size;
	size.x = reader.Float();
	size.y = reader.Float();
	size.z = reader.Float();
	if (!IsValidSize(size)) reader.Fail("box size is negative or not finite");
	return size;
}

// Keeps the nearer of two contacts; a later one wins only when strictly nearer.
void KeepNearest(bool* hit, Collide::ContactInfo* best, const Collide::ContactInfo& found)
{
	// Before the first hit, best holds no contact yet, so the flag is tested ahead of its
	// distance.
	if (!*hit || found.Distance < best->Distance) *best = found;
	*hit = true;
}

} // namespace

SBox::SBox(const vec3& size)
{
	if (!IsValidSize(size)) throw Error("SBox: box size is negative or not finite");
	Max = size * 0.5f;
	Min = -Max;
	// The distance from the centre to a corner: a size of (2, 4, 4) gives Max (1, 2, 2) and radius
	// 3.
	Radius = Max.magnitude();
}

// ReadSize checks the values first, so a bad record is reported through the reader, not by the
// other constructor.
SBox::SBox(BinaryReader& reader) : SBox(ReadSize(reader)) {}

void SBox::WriteRecord(BinaryWriter& writer, const vec3& size)
{
	if (!IsValidSize(size)) throw Error("SBox: box size is negative or not finite");
	writer.Float(size.x);
	writer.Float(size.y);
	writer.Float(size.z);
}

bool SBox::CheckForContact(Collide::ContactInfo* result, const Collide::SegmentInfo& segment,
	const Collide::CylinderInfo& mover)
{
	bool hit = false;
	Collide::ContactInfo best;

	// The vertical edges, rounded by the mover's radius.
	const Collide::CylinderInfo edge = {2 * Max.y + mover.Height, mover.Radius};
	const float centreY = (Max.y + Min.y) / 2;
	for (int i = 0; i < 4; i++) {
		// Bit 0 of i picks the x side and bit 1 the z side, so 0 to 3 visits the four corners.
		const vec3 corner((i & 1) ? Max.x : Min.x, centreY, (i & 2) ? Max.z : Min.z);
		Collide::SegmentInfo shifted = segment;
		shifted.Start -= corner;
		Collide::ContactInfo found;
		if (Collide::CheckForCylinderContact(&found, shifted, edge)) {
			// The test ran relative to the corner, so the location is moved back; the distance
			// needs no change and can be compared as it is.
			found.Location += corner;
			KeepNearest(&hit, &best, found);
		}
	}

	// The faces, pushed out by the radius in x or in z, and by half the mover's
	// height in y.
	const vec3 offsets[2] = {vec3(mover.Radius, mover.Height / 2, 0), vec3(0, mover.Height / 2, mover.Radius)};
	for (const vec3& offset : offsets) {
		const Collide::BoxInfo grown = {Min - offset, Max + offset};
		Collide::ContactInfo found;
		if (Collide::CheckForBoxContact(&found, segment, grown)) KeepNearest(&hit, &best, found);
	}

	// The caller's result is written only on a hit, so an earlier contact survives a miss.
	if (hit) *result = best;
	return hit;
}

void InitSBox::Init()
{
	Model::AddSModelLoader(SBox::TYPE, &LoadSBox);
}

SModel* InitSBox::LoadSBox(BinaryReader& reader)
{
	return new SBox(reader);
}
