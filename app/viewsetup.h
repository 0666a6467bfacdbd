#pragma once

#include "terrain/view.h"

// The pure parts of building one player's view: the frustum of a pass and the
// split of the depth range into a far and a near pass.
namespace ViewSetup {

// Sets MinZ, MaxZ, OneOverDepthRange and the near and far planes for a pass.
void SetDepthRange(ViewState* view, float minZ, float maxZ);

// Fills the view for a viewer looking along dir with up vector up from location,
// through a viewport of the given size in a window of the given size. viewAngle is
// the full horizontal field of view in degrees.
void BuildView(ViewState* view, const vec3& dir, const vec3& up, const vec3& location, float viewAngle,
	int viewportWidth, int viewportHeight, int windowWidth, int windowHeight);

// A broken viewer pose (NaN or huge components) falls back to the defaults: a bad
// direction or up vector resets both, a bad location resets it alone.
void SanitizePose(vec3* dir, vec3* up, vec3* location);

struct PassPlan {
	bool FarPass = false; // draw sky, terrain and objects from FarMinZ to FarMaxZ first
	float FarMinZ = 0, FarMaxZ = 0;
	float NearMinZ = 0, NearMaxZ = 0;
};
PassPlan PlanPasses(float fadeDistance, bool zSinglePass);

} // namespace ViewSetup
