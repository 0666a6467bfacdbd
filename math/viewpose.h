#pragma once

#include "math/geometry.h"

// The pose a view is built from: a viewer at Location looking along Dir (its local x
// axis) with Up its local y axis, the way the game loop reads an object that is the
// viewer. Every view made from a heading and a pitch (the flight tool's camera, the
// game's view before a camera exists, the riders' cameras) is built by FromAngles,
// so they all agree on which way is up.
struct ViewPose {
	vec3 Dir = XAxis;
	vec3 Up = YAxis;
	vec3 Location;

	// Heading in degrees clockwise from north (-z) seen from above: 0 looks north,
	// 90 east (+x), 180 south. Pitch in degrees up from level, held to -90 ... 90:
	// past the vertical the view would turn over. Up stays in the vertical plane of
	// Dir with a positive y below the vertical; looking straight down, the top of the
	// picture points along the heading.
	static ViewPose FromAngles(const vec3& location, float headingDegrees, float pitchDegrees);
	// The heading and pitch that FromAngles turns into dir (any length but zero); a
	// vertical direction has heading 0.
	static void AnglesOf(const vec3& dir, float* headingDegrees, float* pitchDegrees);

	// A viewer object's object-to-world matrix: axes Dir, Up, Dir x Up; origin Location.
	matrix ToMatrix() const;
	static ViewPose FromMatrix(const matrix& m);
};
