#pragma once

#include "math/view.h"

#include <cmath>

// A width x height view of a viewer at position looking along dir, with a 90-degree
// horizontal field of view and near and far planes at 1 and farZ.
inline ViewState MakeViewOfSize(const vec3& position, const vec3& dir, int width, int height, float farZ,
	const vec3& up = YAxis)
{
	ViewState view;
	view.CameraMatrix.View(dir, up, position);
	view.ViewMatrix = view.CameraMatrix;
	view.Viewpoint = position;
	view.MinZ = 1;
	view.MaxZ = farZ;
	view.OneOverDepthRange = 1 / (view.MaxZ - view.MinZ);
	view.XProjectionFactor = width / 2.0f; // 90 degrees across the width
	view.YProjectionFactor = width / 2.0f;
	view.XOrigin = width / 2.0f;
	view.YOrigin = height / 2.0f;

	const float side = std::sqrt(0.5f);                 // half angle 45 degrees
	const float tanVertical = float(height) / float(width);
	const float cosVertical = 1 / std::sqrt(1 + tanVertical * tanVertical);
	const float sinVertical = tanVertical * cosVertical;
	view.ClipPlane[0] = {vec3(0, 0, 1), view.MinZ};
	view.ClipPlane[1] = {vec3(-side, 0, side), 0};
	view.ClipPlane[2] = {vec3(side, 0, side), 0};
	view.ClipPlane[3] = {vec3(0, cosVertical, sinVertical), 0};
	view.ClipPlane[4] = {vec3(0, -cosVertical, sinVertical), 0};
	view.ClipPlane[5] = {vec3(0, 0, -1), -view.MaxZ};
	return view;
}

// A 640 x 480 view out to 100.
inline ViewState MakeView(const vec3& position, const vec3& dir, const vec3& up = YAxis)
{
	return MakeViewOfSize(position, dir, 640, 480, 100, up);
}
