#pragma once

#include <functional>
#include <vector>

// Flat shapes for sprites and icons, as distance functions in pixel units: 0 inside
// the shape, the distance to it outside.
namespace Shapes {

struct Point {
	double x, y;
};

using Shape = std::function<double(Point)>;

double SegmentDistance(Point p, Point a, Point b);
Shape Polygon(std::vector<Point> corners);
Shape Disc(Point centre, double radius);
Shape Ring(Point centre, double radius, double halfWidth);
Shape Union(std::vector<Shape> parts);
// The shape turned by angle (radians) about centre.
Shape Rotated(Shape shape, Point centre, double angle);

} // namespace Shapes
