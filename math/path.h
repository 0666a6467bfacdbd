#pragma once

#include "math/geometry.h"

#include <string>
#include <vector>

// A closed loop of viewpoints, flown by the performance test.
class Path {
public:
	struct Point {
		vec3 Location;
		quaternion Orientation;
	};

	// Loads "PerfTestPath.dat" through Utility::FileOpen.
	Path();
	// Loads a path file; throws Error when it is missing, truncated or empty.
	explicit Path(const std::string& fileName);
	explicit Path(std::vector<Point> points);

	int GetPointCount() const { return static_cast<int>(Points.size()); }
	// Point i mod n (negative i counts back from the end).
	const Point& GetPoint(int i) const;
	// t counts points along the loop: position and orientation between points.
	void GetInterpolatedPoint(Point* point, float t) const;

	// The file form: a 32-bit count, then per point 3 + 4 floats.
	std::vector<uint8_t> Encode() const;

private:
	void Load(const std::string& fileName);
	std::vector<Point> Points;
};
