/*
 * Turns a viewer pose, a field of view and a fade distance into camera matrices, clip planes and
 * depth ranges. BuildView sets a full depth range; SetDepthRange can then narrow it for a pass
 * from PlanPasses, leaving the side planes alone.
 */
#include "math/viewsetup.h"

#include <algorithm>
#include <cmath>

namespace ViewSetup {

void ProjectionMatrix(float t, float a, float n, float f, float m[16])
{
	std::fill(m, m + 16, 0.0f);
	m[0] = -1.0f / t;            // [0][0]
	m[5] = 1.0f / (a * t);       // [1][1]
	// Depth n gives clip z = -n and depth f gives f; divided by w = z they become -1 and 1.
	m[10] = (n + f) / (f - n);   // [2][2]
	m[14] = -2.0f * n * f / (f - n); // [3][2]
	m[11] = 1.0f;                // [2][3]: clip w = z
}

void SetDepthRange(ViewState* view, float minZ, float maxZ)
{
	view->MinZ = minZ;
	view->MaxZ = maxZ;
	view->OneOverDepthRange = 1.0f / (maxZ - minZ);
	view->ClipPlane[0].Normal = vec3(0, 0, 1);
	view->ClipPlane[0].D = minZ;
	// Inside means Normal . p > D, so -z > -maxZ keeps z < maxZ.
	view->ClipPlane[5].Normal = vec3(0, 0, -1);
	view->ClipPlane[5].D = -maxZ;
}

void BuildView(ViewState* view, const vec3& dir, const vec3& up, const vec3& location, float viewAngle,
	int viewportWidth, int viewportHeight, int windowWidth, int windowHeight)
{
	view->CameraMatrix.View(dir, up, location);
	view->ViewMatrix = view->CameraMatrix;
	view->Viewpoint = location;

	const float h = viewAngle * 0.008726647f; // half the horizontal angle, in radians
	const float a = float(viewportHeight) / float(viewportWidth > 0 ? viewportWidth : 1);
	const float t = std::tan(h);
	const float v = std::atan(a * t);

	SetDepthRange(view, 1.0f, ViewSetup::Z_MAX);
	const float ch = std::cos(h), sh = std::sin(h), cv = std::cos(v), sv = std::sin(v);
	// The side planes pass through the eye, hence D = 0. At 90 degrees ch equals sh, and this one
	// keeps z > x.
	view->ClipPlane[1] = {vec3(-ch, 0, sh), 0};
	view->ClipPlane[2] = {vec3(ch, 0, sh), 0};
	view->ClipPlane[3] = {vec3(0, -cv, sv), 0};
	view->ClipPlane[4] = {vec3(0, cv, sv), 0};

	// The projection factors use the whole window, also in split screen.
	view->XProjectionFactor = view->YProjectionFactor = (windowWidth - 0.6f) * 0.5f / t;
	view->XOrigin = (windowWidth + 1) * 0.5f;
	view->YOrigin = (windowHeight + 1) * 0.5f;
}

void SanitizePose(ViewPose* pose, const ViewPose& fallback)
{
	// A zero axis would make a singular view matrix.
	constexpr float SHORTEST_AXIS_SQUARED = 1e-6f;
	// The squared limit rejects axes shorter than 0.001. Both axes are replaced together, so a
	// fallback axis is not paired with a leftover one.
	if (pose->Dir.checknan() || pose->Up.checknan() || pose->Dir.sqrmag() < SHORTEST_AXIS_SQUARED ||
		pose->Up.sqrmag() < SHORTEST_AXIS_SQUARED) {
		pose->Dir = fallback.Dir;
		pose->Up = fallback.Up;
	}
	if (pose->Location.checknan()) pose->Location = fallback.Location;
}

PassPlan PlanPasses(float fadeDistance, bool zSinglePass)
{
	PassPlan plan;
	float f = std::min(fadeDistance, ViewSetup::Z_MAX);
	// A fade distance of 2000 gives a far pass of 85.3815 to 2000 and a near pass of 0.3 to
	// 94.86833, overlapping at the split; 400 gives one pass, 0.3 to 400.
	if (f >= ViewSetup::TWO_PASS_CUTOFF && !zSinglePass) {
		plan.FarPass = true;
		plan.FarMinZ = ViewSetup::FAR_PASS_MIN_Z;
		plan.FarMaxZ = f;
		f = ViewSetup::SPLIT_DISTANCE;
	}
	plan.NearMinZ = ViewSetup::Z_MIN;
	plan.NearMaxZ = f;
	return plan;
}

} // namespace ViewSetup
