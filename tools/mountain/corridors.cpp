/*
 * Smooths control points into lines that know the distance along them, and finds which corridor a
 * place lies on or near. The index files every line segment in the square buckets that its box,
 * widened by half width and reach, touches. A query therefore looks through a single bucket, and
 * can answer only as far out as the reach given at construction.
 */
#include "corridors.h"

#include <algorithm>
#include <cmath>

namespace Mountain {

// The edges must differ, since their difference is the divisor. From 0 to 10, x = 2.5 gives t =
// 0.25 and a result of about 0.156.
double SmoothStep(double edge0, double edge1, double x)
{
	const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
	return t * t * (3 - 2 * t);
}

Point Polyline::At(double s, Point* direction) const
{
	if (Points.size() < 2) {
		if (direction) *direction = Point{1, 0};
		return Points.empty() ? Point{} : Points[0];
	}
	s = std::clamp(s, 0.0, Length());
	// Finds the first point beyond s; the segment starts one before it. With distances 0, 5, 12, s
	// = 5 starts the second segment, and the cap keeps s = 12 at its end.
	const size_t i = std::min<size_t>(
		std::upper_bound(Distance.begin(), Distance.end(), s) - Distance.begin(), Points.size() - 1);
	const size_t a = i == 0 ? 0 : i - 1;
	const Point& p = Points[a];
	const Point& q = Points[a + 1];
	const double span = Distance[a + 1] - Distance[a];
	// Repeated points make a segment of no length, which yields its start and the direction (1,
	// 0).
	const double t = span > 0 ? (s - Distance[a]) / span : 0;
	if (direction) {
		const double dx = q.x - p.x, dz = q.z - p.z;
		const double len = std::hypot(dx, dz);
		*direction = len > 0 ? Point{dx / len, dz / len} : Point{1, 0};
	}
	return Point{p.x + (q.x - p.x) * t, p.z + (q.z - p.z) * t};
}

// A Catmull-Rom curve, which passes through every given point. step must be above zero; it divides
// the straight distance between points, so pieces of a bent span can be longer.
Polyline SmoothLine(const std::vector<Point>& points, double step)
{
	Polyline line;
	const size_t n = points.size();
	for (size_t i = 0; i + 1 < n; i++) {
		const Point& p0 = points[i == 0 ? 0 : i - 1];
		const Point& p1 = points[i];
		const Point& p2 = points[i + 1];
		// The end points stand in for the neighbours missing there.
		const Point& p3 = points[i + 2 < n ? i + 2 : n - 1];
		const double span = std::hypot(p2.x - p1.x, p2.z - p1.z);
		const int pieces = std::max(1, static_cast<int>(std::ceil(span / step)));
		// t stops short of 1, since the next span starts with that point: a span of 25 at step 10
		// gives t = 0, 1/3 and 2/3. The very last point is added after the loop.
		for (int k = 0; k < pieces; k++) {
			const double t = double(k) / pieces;
			const double t2 = t * t, t3 = t2 * t;
			auto blend = [&](double a, double b, double c, double d) {
				return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
			};
			line.Points.push_back(Point{blend(p0.x, p1.x, p2.x, p3.x), blend(p0.z, p1.z, p2.z, p3.z)});
		}
	}
	if (n > 0) line.Points.push_back(points.back());
	line.Distance.resize(line.Points.size());
	for (size_t i = 1; i < line.Points.size(); i++) {
		line.Distance[i] = line.Distance[i - 1] +
			std::hypot(line.Points[i].x - line.Points[i - 1].x, line.Points[i].z - line.Points[i - 1].z);
	}
	return line;
}

CorridorIndex::CorridorIndex(std::vector<Corridor> corridors, double reach) : Items(std::move(corridors)), Reach(reach)
{
	double minX = 1e30, minZ = 1e30, maxX = -1e30, maxZ = -1e30;
	// Reads Items, as the parameter has been moved from.
	for (const Corridor& c : Items) {
		for (const Point& p : c.Line.Points) {
			minX = std::min(minX, p.x - c.HalfWidth - reach);
			minZ = std::min(minZ, p.z - c.HalfWidth - reach);
			maxX = std::max(maxX, p.x + c.HalfWidth + reach);
			maxZ = std::max(maxZ, p.z + c.HalfWidth + reach);
		}
	}
	if (minX > maxX) return;
	MinX = minX;
	MinZ = minZ;
	Columns = static_cast<int>((maxX - minX) / BUCKET) + 1;
	Rows = static_cast<int>((maxZ - minZ) / BUCKET) + 1;
	Buckets.resize(size_t(Columns) * Rows);
	for (int ci = 0; ci < static_cast<int>(Items.size()); ci++) {
		const Corridor& c = Items[ci];
		// The same widening as in the box above. Without it a place near a bucket's border could
		// miss a segment filed only next door.
		const double r = c.HalfWidth + reach;
		for (int i = 0; i + 1 < static_cast<int>(c.Line.Points.size()); i++) {
			const Point& a = c.Line.Points[i];
			const Point& b = c.Line.Points[i + 1];
			const int x0 = static_cast<int>((std::min(a.x, b.x) - r - MinX) / BUCKET);
			const int x1 = static_cast<int>((std::max(a.x, b.x) + r - MinX) / BUCKET);
			const int z0 = static_cast<int>((std::min(a.z, b.z) - r - MinZ) / BUCKET);
			const int z1 = static_cast<int>((std::max(a.z, b.z) + r - MinZ) / BUCKET);
			for (int bz = std::max(z0, 0); bz <= std::min(z1, Rows - 1); bz++)
				for (int bx = std::max(x0, 0); bx <= std::min(x1, Columns - 1); bx++)
					Buckets[size_t(bz) * Columns + bx].push_back(Segment{ci, i});
		}
	}
}

int CorridorIndex::BucketOf(double x, double z) const
{
	// Checked before the cast, which rounds towards zero and would put places just outside into
	// the first bucket.
	if (Columns == 0 || x < MinX || z < MinZ) return -1;
	const int bx = static_cast<int>((x - MinX) / BUCKET);
	const int bz = static_cast<int>((z - MinZ) / BUCKET);
	if (bx >= Columns || bz >= Rows) return -1;
	return bz * Columns + bx;
}

CorridorHit CorridorIndex::Nearest(double x, double z) const
{
	CorridorHit hit;
	const int bucket = BucketOf(x, z);
	if (bucket < 0) return hit;
	double best = 1e30; // distance beyond the corridor's half width
	for (const Segment& s : Buckets[bucket]) {
		const Corridor& c = Items[s.Corridor];
		const Point& a = c.Line.Points[s.Index];
		const Point& b = c.Line.Points[s.Index + 1];
		const double dx = b.x - a.x, dz = b.z - a.z;
		const double len2 = dx * dx + dz * dz;
		const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0, 1.0) : 0;
		const double d = std::hypot(x - (a.x + dx * t), z - (a.z + dz * t));
		// Ranks by distance from the corridor's edge, negative inside. At 12 from a line of half
		// width 10 (2 beyond) a corridor beats one at 5 with half width 2 (3 beyond).
		const double beyond = d - c.HalfWidth;
		if (beyond > Reach || beyond >= best) continue;
		best = beyond;
		hit.Corridor = s.Corridor;
		hit.Distance = d;
		hit.Along = c.Line.Distance[s.Index] + t * std::sqrt(len2);
	}
	return hit;
}

// 1 within the half width, falling to 0 over fade, which must be above zero and no more than the
// reach. Half width 10, fade 4 and distance 12 give 0.5. Overlapping corridors count by the
// largest factor, not the sum.
double CorridorIndex::GroomFactor(double x, double z, double fade) const
{
	const int bucket = BucketOf(x, z);
	if (bucket < 0) return 0;
	double factor = 0;
	for (const Segment& s : Buckets[bucket]) {
		const Corridor& c = Items[s.Corridor];
		if (!c.Groomed) continue;
		const Point& a = c.Line.Points[s.Index];
		const Point& b = c.Line.Points[s.Index + 1];
		const double dx = b.x - a.x, dz = b.z - a.z;
		const double len2 = dx * dx + dz * dz;
		const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0, 1.0) : 0;
		const double d = std::hypot(x - (a.x + dx * t), z - (a.z + dz * t));
		factor = std::max(factor, 1 - SmoothStep(c.HalfWidth, c.HalfWidth + fade, d));
		if (factor >= 1) break;
	}
	return factor;
}

bool CorridorIndex::OnRun(double x, double z, double extra) const
{
	// The hit has the least distance beyond its edge, so if it fails no other corridor would pass.
	// An extra above the reach finds nothing more.
	const CorridorHit hit = Nearest(x, z);
	return hit.Corridor >= 0 && hit.Distance <= Items[hit.Corridor].HalfWidth + extra;
}

} // namespace Mountain
