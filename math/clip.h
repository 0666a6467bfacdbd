#pragma once

#include "math/geometry.h"

struct ViewState;

// View-frustum tests against six planes. A clip code has bit i set when the volume
// is wholly inside plane i, so enclosed volumes need not test that plane again.
namespace Clip {

constexpr int PLANE_COUNT = 6;
constexpr int ALL_INSIDE = 63; // wholly inside all six planes
constexpr int OUTSIDE = -1;    // wholly outside at least one plane

// Sphere of centre c and radius r against the planes not yet passed in clip.
int ComputeSphereVisibility(const vec3& c, float r, const Plane* planes, int clip);
// The same with the squared radius, for callers that never take the root.
int ComputeSphereSquaredVisibility(const vec3& c, float r2, const Plane* planes, int clip);
// World box against the view's own (view-space) planes, through its camera matrix.
int ComputeBoxVisibility(const vec3& min, const vec3& max, const ViewState& view, int clip);
// Carries six view-space planes into world space, in place.
void TransformFrustum(Plane* planes, const matrix& worldToView);

} // namespace Clip
