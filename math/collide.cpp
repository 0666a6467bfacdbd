#include "math/collide.h"

#include <algorithm>
#include <cmath>

namespace Collide {

namespace {

constexpr float PARALLEL_INTERVAL = 1000000;

vec3 UnitAxis(int axis)
{
	return axis == 0 ? XAxis : axis == 1 ? YAxis : ZAxis;
}

// Fills the record of a contact between entry and exit; the start inside the solid
// counts as a contact at once.
void RecordContact(ContactInfo* info, const SegmentInfo& segment, float entry, float exit, const vec3& normal)
{
	info->ExitDistance = exit;
	info->Distance = std::max(entry, 0.0f);
	info->Location = segment.Start + segment.Direction * info->Distance;
	info->Normal = normal;
}

} // namespace

bool CheckForPlaneContact(ContactInfo* info, const SegmentInfo& segment, int axis, float min, float max)
{
	const float s = segment.Start[axis];
	const float d = segment.Direction[axis];
	const vec3 a = UnitAxis(axis);
	if (std::fabs(d) >= 1e-7f) {
		const float t1 = (min - s) / d;
		const float t2 = (max - s) / d;
		if (t2 > t1) {
			// Moving towards +axis: in through the min face.
			info->Distance = t1;
			info->ExitDistance = t2;
			info->Normal = -a;
		} else {
			info->Distance = t2;
			info->ExitDistance = t1;
			info->Normal = a;
		}
		return true;
	}
	if (s < min || s > max) {
		return false;
	}
	info->Distance = -PARALLEL_INTERVAL;
	info->ExitDistance = PARALLEL_INTERVAL;
	info->Normal = s >= 0 ? a : -a;
	return true;
}

bool CheckForBoxContact(ContactInfo* info, const SegmentInfo& segment, const BoxInfo& box)
{
	ContactInfo slab[3];
	for (int axis = 0; axis < 3; axis++) {
		if (!CheckForPlaneContact(&slab[axis], segment, axis, box.Min[axis], box.Max[axis])) {
			return false;
		}
	}
	const ContactInfo& x = slab[0];
	const ContactInfo& y = slab[1];
	const ContactInfo& z = slab[2];

	if (x.Distance > y.ExitDistance || x.ExitDistance < y.Distance) {
		return false;
	}
	float entry = y.Distance;
	vec3 normal = y.Normal;
	if (x.Distance > y.Distance) {
		entry = x.Distance;
		normal = x.Normal;
	}
	float exit = std::min(x.ExitDistance, y.ExitDistance);

	if (z.ExitDistance < entry || z.Distance > exit) {
		return false;
	}
	if (z.Distance >= entry) {
		entry = z.Distance;
		normal = z.Normal;
	}
	exit = std::min(exit, z.ExitDistance);

	// An exit this close means the box lies behind the start.
	if (exit < EPSILON || entry > segment.Length) {
		return false;
	}
	RecordContact(info, segment, entry, exit, normal);
	return true;
}

bool CheckForCylinderContact(ContactInfo* info, const SegmentInfo& segment, const CylinderInfo& cylinder)
{
	const float sx = segment.Start.x, sz = segment.Start.z;
	const float dx = segment.Direction.x, dz = segment.Direction.z;

	// Side: |(sx, sz) + t (dx, dz)| = Radius.
	const float a = dx * dx + dz * dz;
	const float b = 2 * (sx * dx + sz * dz);
	const float c = sx * sx + sz * sz - cylinder.Radius * cylinder.Radius;
	const float discriminant = b * b - 4 * a * c;
	if (discriminant < 0) {
		return false;
	}
	float sideIn, sideOut;
	if (a > 0.005f) {
		const float root = std::sqrt(discriminant);
		sideIn = (-b - root) / (2 * a);
		sideOut = (-b + root) / (2 * a);
	} else {
		// Almost parallel to the axis the quadratic says nothing (a vertical segment
		// always has a zero discriminant): the horizontal start alone decides. Inside
		// the radius the side limits nothing along the segment, so the caps decide.
		if (c > 0) {
			return false;
		}
		sideIn = 0;
		sideOut = std::max(1.0f, segment.Length);
	}
	vec3 sideNormal(sx + sideIn * dx, 0, sz + sideIn * dz);
	sideNormal.normalize();

	ContactInfo caps;
	if (!CheckForPlaneContact(&caps, segment, 1, -cylinder.Height * 0.5f, cylinder.Height * 0.5f) ||
	    caps.Distance > sideOut || caps.ExitDistance < sideIn) {
		return false;
	}

	float entry = sideIn;
	vec3 normal = sideNormal;
	if (caps.Distance > sideIn) {
		entry = caps.Distance;
		normal = caps.Normal;
	}
	const float exit = std::min(sideOut, caps.ExitDistance);

	if (exit < EPSILON || entry > segment.Length) {
		return false;
	}
	RecordContact(info, segment, entry, exit, normal);
	return true;
}

} // namespace Collide
