/*
 * Maps world points to window pixels through a view's camera matrix, and pixels back to world
 * directions.
 */
#include "math/view.h"

namespace View {

void Project(vec3* out, const ViewState& view, const vec3& p)
{
	vec3 q;
	view.CameraMatrix.Apply(&q, p);
	const float inverseDepth = 1.0f / q.z;
	*out = vec3(view.XOrigin - view.XProjectionFactor * q.x * inverseDepth,
	            view.YOrigin - view.YProjectionFactor * q.y * inverseDepth, inverseDepth);
}

void Unproject(vec3* out, const ViewState& view, float px, float py)
{
	// Project solved for view x and y at depth 1; a direction needs only the rotation.
	const vec3 direction((view.XOrigin - px) / view.XProjectionFactor, (view.YOrigin - py) / view.YProjectionFactor, 1);
	view.CameraMatrix.ApplyInverseRotation(out, direction);
}

} // namespace View
