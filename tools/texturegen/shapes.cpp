/*
 * Builds distance functions as closures that own copies of their corners, parts and centres, so a
 * Shape stays valid after its arguments are gone.
 */
#include "tools/texturegen/shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Shapes {

double SegmentDistance(Point p, Point a, Point b)
{
	const double dx = b.x - a.x, dy = b.y - a.y;
	const double lengthSquared = dx * dx + dy * dy;
	// Coinciding ends would divide by zero, so t stays 0 and the segment counts as a point.
	double t = lengthSquared > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0;
	t = std::clamp(t, 0.0, 1.0);
	return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

Shape Polygon(std::vector<Point> corners)
{
	return [corners = std::move(corners)](Point p) {
		bool inside = false;
		double nearest = 1e9;
		for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
			const Point a = corners[i], b = corners[j];
			// Even-odd rule: each edge crossed towards +x flips inside. A horizontal edge fails
			// the first comparison, which keeps the division from seeing 0.
			if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
			nearest = std::min(nearest, SegmentDistance(p, a, b));
		}
		return inside ? 0.0 : nearest;
	};
}

Shape Disc(Point centre, double radius)
{
	return [=](Point p) { return std::max(0.0, std::hypot(p.x - centre.x, p.y - centre.y) - radius); };
}

Shape Ring(Point centre, double radius, double halfWidth)
{
	return [=](Point p) {
		return std::max(0.0, std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - radius) - halfWidth);
	};
}

Shape Union(std::vector<Shape> parts)
{
	return [parts = std::move(parts)](Point p) {
		double d = 1e9;
		for (const Shape& s : parts) d = std::min(d, s(p));
		return d;
	};
}

Shape Rotated(Shape shape, Point centre, double angle)
{
	const double c = std::cos(angle), s = std::sin(angle);
	return [=](Point p) {
		const double dx = p.x - centre.x, dy = p.y - centre.y;
		// Turns the query back by angle: at a quarter turn, offset (0, 1) is looked up at (1, 0).
		return shape({centre.x + c * dx + s * dy, centre.y - s * dx + c * dy});
	};
}

} // namespace Shapes
