/*
 * Tests spheres and boxes against the frustum and carries its planes from view to world space.
 * Normals point inwards. A clip code has one bit per plane, set once the volume is wholly inside
 * it; planes already set are skipped, so a result can be passed on to volumes contained in this
 * one.
 */
#include "terrain/clip.h"

#include "terrain/view.h"

namespace Clip {

int ComputeSphereVisibility(const vec3& c, float r, const Plane* planes, int clip)
{
	for (int i = 0; i < PLANE_COUNT; i++) {
		const int bit = 1 << i;
		if (clip & bit) {
			continue;
		}
		const float d = planes[i].Normal.dot(c) - planes[i].D;
		if (d < -r) {
			return OUTSIDE;
		}
		if (d > r) {
			clip |= bit;
		}
	}
	return clip;
}

int ComputeSphereSquaredVisibility(const vec3& c, float r2, const Plane* planes, int clip)
{
	for (int i = 0; i < PLANE_COUNT; i++) {
		const int bit = 1 << i;
		if (clip & bit) {
			continue;
		}
		const float d = planes[i].Normal.dot(c) - planes[i].D;
		// Comparing squares needs no root; the sign of d then picks the side. With r2 = 25, d = -6
		// is outside and d = 6 sets the bit.
		if (r2 < d * d) {
			if (d < 0) {
				return OUTSIDE;
			}
			clip |= bit;
		}
	}
	return clip;
}

int ComputeBoxVisibility(const vec3& min, const vec3& max, const ViewState& view, int clip)
{
	if (clip == ALL_INSIDE) {
		return clip;
	}
	// everyCorner keeps the planes that all eight corners are inside.
	int anyCorner = 0;
	int everyCorner = ALL_INSIDE;
	for (int corner = 0; corner < 8; corner++) {
		const vec3 world((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 4) ? max.z : min.z);
		vec3 p;
		view.CameraMatrix.Apply(&p, world);
		int code = clip;
		for (int i = 0; i < PLANE_COUNT; i++) {
			const int bit = 1 << i;
			if (!(clip & bit) && view.ClipPlane[i].Normal.dot(p) > view.ClipPlane[i].D) {
				code |= bit;
			}
		}
		anyCorner |= code;
		everyCorner &= code;
	}
	// A plane that no corner is inside has the whole box outside it.
	return anyCorner == ALL_INSIDE ? everyCorner : OUTSIDE;
}

void TransformFrustum(Plane* planes, const matrix& worldToView)
{
	for (int i = 0; i < PLANE_COUNT; i++) {
		Plane& plane = planes[i];
		vec3 onPlane;
		// Normal * D lies on the plane when the normal has unit length; D is measured again from
		// that point.
		worldToView.ApplyInverse(&onPlane, plane.Normal * plane.D);
		vec3 normal;
		worldToView.ApplyInverseRotation(&normal, plane.Normal);
		plane.Normal = normal;
		plane.D = normal.dot(onPlane);
	}
}

} // namespace Clip
