#include "math/viewpose.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float RADIANS_PER_DEGREE = 0.017453292f;

} // namespace

ViewPose ViewPose::FromAngles(const vec3& location, float headingDegrees, float pitchDegrees)
{
	const float h = headingDegrees * RADIANS_PER_DEGREE;
	const float p = std::clamp(pitchDegrees, -90.0f, 90.0f) * RADIANS_PER_DEGREE;
	// At the vertical the float cosine comes out a hair below zero; up never points down.
	const float sh = std::sin(h), ch = std::cos(h), sp = std::sin(p), cp = std::max(0.0f, std::cos(p));
	ViewPose pose;
	pose.Dir = vec3(sh * cp, sp, -ch * cp);
	// Dir turned up by a right angle in its vertical plane: it leans back as the view
	// pitches down.
	pose.Up = vec3(-sh * sp, cp, ch * sp);
	pose.Location = location;
	return pose;
}

void ViewPose::AnglesOf(const vec3& dir, float* headingDegrees, float* pitchDegrees)
{
	const float level = std::sqrt(dir.x * dir.x + dir.z * dir.z);
	*pitchDegrees = std::atan2(dir.y, level) / RADIANS_PER_DEGREE;
	*headingDegrees = level > 0 ? std::atan2(dir.x, -dir.z) / RADIANS_PER_DEGREE : 0.0f;
}

matrix ViewPose::ToMatrix() const
{
	matrix m;
	m.Orient(Dir, Up, Location);
	return m;
}

ViewPose ViewPose::FromMatrix(const matrix& m)
{
	ViewPose pose;
	pose.Dir = m.X;
	pose.Up = m.Y;
	pose.Location = m.Origin;
	return pose;
}
