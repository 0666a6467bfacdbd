#pragma once

#include "math/geometry.h"

// Swept-segment contact tests against slabs, axis-aligned boxes and vertical
// cylinders: the pieces the object collision code is built from. Each test returns
// true on contact and fills the record; a miss leaves the record as it was, so a
// caller can keep the nearest contact of several tests in one record.
namespace Collide {

constexpr float EPSILON = 0.005f;

// Points Start + t * Direction for parameters t up to Length.
struct SegmentInfo {
	vec3 Start;
	vec3 Direction; // step per unit of the parameter
	float Length = 0;
};

struct ContactInfo {
	float Distance = 0;     // parameter at which contact begins
	float ExitDistance = 0; // parameter at which it ends
	vec3 Location;
	vec3 Normal;            // outward surface normal at the contact
};

// Vertical cylinder centred on the origin, from y = -Height / 2 to +Height / 2.
struct CylinderInfo {
	float Height = 0;
	float Radius = 0;
};

struct BoxInfo {
	vec3 Min;
	vec3 Max;
};

// Slab min <= coordinate axis (0 x, 1 y, 2 z) <= max. Writes only Distance,
// ExitDistance and Normal; a segment parallel to the slab and inside it gets the
// interval -1000000 to 1000000.
bool CheckForPlaneContact(ContactInfo* info, const SegmentInfo& segment, int axis, float min, float max);
bool CheckForBoxContact(ContactInfo* info, const SegmentInfo& segment, const BoxInfo& box);
bool CheckForCylinderContact(ContactInfo* info, const SegmentInfo& segment, const CylinderInfo& cylinder);

} // namespace Collide
