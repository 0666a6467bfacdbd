#pragma once

#include "math/geometry.h"

// Everything a renderer needs about one view, built per local player per frame.
// Object renderers may compose their own transform into ViewMatrix and must
// restore it afterwards.
struct ViewState {
	int FrameNumber = 0;        // running view counter
	int Ticks = 0;              // ticks of the last update processed before this frame
	matrix ViewMatrix;          // current object space to view space
	matrix CameraMatrix;        // world space to view space
	vec3 Viewpoint;             // the viewer in world space
	float MinZ = 1;             // near clip distance of the pass
	float MaxZ = 1000;          // far clip distance of the pass
	float OneOverDepthRange = 1.0f / 999; // 1 / (MaxZ - MinZ)
	// View-space frustum: near, first side, second side, lower, upper, far.
	Plane ClipPlane[6];
	float XProjectionFactor = 1; // pixels per unit of x / z
	float YProjectionFactor = 1; // pixels per unit of y / z
	float XOrigin = 0;           // window x of the view axis
	float YOrigin = 0;           // window y of the view axis
};

// Between world points and window pixels (y down) through a view's world-to-view
// matrix and projection factors.
namespace View {

// out = (pixel x, pixel y, 1 / view depth) of world point p. A point behind the
// viewer comes out mirrored with a negative third component.
void Project(vec3* out, const ViewState& view, const vec3& p);
// World-space direction (not normalised) from the eye through pixel (px, py).
void Unproject(vec3* out, const ViewState& view, float px, float py);

} // namespace View
