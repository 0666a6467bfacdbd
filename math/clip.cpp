/*
 * Sorts spheres and boxes against six planes whose normals point into the frustum. Planes already
 * set in clip are skipped, and the returned code can be passed on for volumes inside this one. A
 * volume beyond a frustum corner but not wholly behind one plane still gets a code, not OUTSIDE.
 */
#include "math/clip.h"

#include "math/view.h"

namespace Clip {

int ComputeSphereVisibility(const vec3& c, float r, const Plane* planes, int clip)
{
	for (int i = 0; i < PLANE_COUNT; i++) {
		const int bit = 1 << i;
		if (clip & bit) {
			continue;
		}
		// Signed distance, positive inside. With r = 2, -3 is outside, 3 sets the bit, and 1
		// straddles and leaves it clear.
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
		// Squaring loses the side, so the sign of d decides it.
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
	// Corners in view space as the min corner plus the images of the box's edges.
	const matrix& toView = view.CameraMatrix;
	vec3 base;
	toView.Apply(&base, min);
	const vec3 edgeX = toView.X * (max.x - min.x);
	const vec3 edgeY = toView.Y * (max.y - min.y);
	const vec3 edgeZ = toView.Z * (max.z - min.z);

	int anyCorner = 0;
	int everyCorner = ALL_INSIDE;
	for (int corner = 0; corner < 8; corner++) {
		vec3 p = base;
		if (corner & 1) {
			p += edgeX;
		}
		if (corner & 2) {
			p += edgeY;
		}
		if (corner & 4) {
			p += edgeZ;
		}
		int code = clip;
		for (int i = 0; i < PLANE_COUNT; i++) {
			// Branch-free: tested planes keep their bit through clip.
			code |= int(view.ClipPlane[i].Normal.dot(p) > view.ClipPlane[i].D) << i;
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
		// For a unit normal, Normal * D lies on the plane. Moving that point and the normal
		// separately gives the new D; a second call would transform the planes again.
		worldToView.ApplyInverse(&onPlane, plane.Normal * plane.D);
		vec3 normal;
		worldToView.ApplyInverseRotation(&normal, plane.Normal);
		plane.Normal = normal;
		plane.D = normal.dot(onPlane);
	}
}

} // namespace Clip
