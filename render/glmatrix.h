#pragma once

#include "math/geometry.h"

// The fixed-function matrix stack: a view transform and a projection multiplied onto
// the current GL matrix, and the bracket of flat drawing.
namespace GLMatrix {

// The view transform of a viewer looking along dir with up vector up from loc.
void OGLViewMatrix(const vec3& dir, const vec3& up, const vec3& loc);
// The projection of ViewSetup::ProjectionMatrix given by the near plane's size.
void OGLFrustum(float width, float height, float nearZ, float farZ);

// Pushes the projection and model-view matrices and loads the identity into both,
// leaving the model-view matrix selected; PopBoth restores both.
void PushIdentities();
void PopBoth();

} // namespace GLMatrix
