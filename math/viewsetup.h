#pragma once

#include "math/view.h"
#include "math/viewpose.h"

// The pure parts of building one player's view: the frustum of a pass and the
// split of the depth range into a far and a near pass.
namespace ViewSetup {

// The depth range of a view: near and far limits, the fade distance below which one
// pass suffices, and the split of a two-pass view.
constexpr float Z_MIN = 0.3f;
constexpr float TWO_PASS_CUTOFF = 500.0f;
constexpr float Z_MAX = 30000.0f;
// Geometric mean of Z_MIN and Z_MAX, and the far pass's near plane just inside it.
constexpr float SPLIT_DISTANCE = 94.86833f;
constexpr float FAR_PASS_MIN_Z = 85.3815f;

// The projection of a view looking along +z with x mirrored: tanHalfAngle is the
// tangent of half the horizontal field of view, aspect the viewport's height / width.
void ProjectionMatrix(float tanHalfAngle, float aspect, float nearZ, float farZ, float out[16]);

// Sets MinZ, MaxZ, OneOverDepthRange and the near and far planes for a pass.
void SetDepthRange(ViewState* view, float minZ, float maxZ);

// Fills the view for a viewer looking along dir with up vector up from location,
// through a viewport of the given size in a window of the given size. viewAngle is
// the full horizontal field of view in degrees.
void BuildView(ViewState* view, const vec3& dir, const vec3& up, const vec3& location, float viewAngle,
	int viewportWidth, int viewportHeight, int windowWidth, int windowHeight);

// A broken viewer pose falls back to the default view's: a direction or up vector
// with a NaN or huge component, or too short to point anywhere, resets both; a bad
// location resets it alone.
void SanitizePose(ViewPose* pose, const ViewPose& fallback);

struct PassPlan {
	bool FarPass = false; // draw sky, terrain and objects from FarMinZ to FarMaxZ first
	float FarMinZ = 0, FarMaxZ = 0;
	float NearMinZ = 0, NearMaxZ = 0;
};
PassPlan PlanPasses(float fadeDistance, bool zSinglePass);

} // namespace ViewSetup
