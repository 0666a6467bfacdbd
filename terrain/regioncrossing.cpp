#include "terrain/regioncrossing.h"

namespace RegionCrossing {
namespace {

// Twice the signed area of the triangle a, b, p: positive when p lies to the left of
// a -> b, 0 on its line. The same points always give the same value, which is what
// keeps a step that ends on an edge and the next that starts there consistent.
double Orientation(Point a, Point b, Point p)
{
	return (double(b.X) - a.X) * (double(p.Z) - a.Z) - (double(b.Z) - a.Z) * (double(p.X) - a.X);
}

int Sign(double v)
{
	return (v > 0) - (v < 0);
}

// Position of p along a -> b, scaled by |b - a|^2 (a is 0, b is the squared length).
double Along(Point a, Point b, Point p)
{
	return (double(b.X) - a.X) * (double(p.X) - a.X) + (double(b.Z) - a.Z) * (double(p.Z) - a.Z);
}

bool SamePoint(Point a, Point b)
{
	return a.X == b.X && a.Z == b.Z;
}

// A step on the edge's own line crosses when it comes onto the part the edge owns
// from off it. Counted this way the crossings of consecutive steps add up to those
// of one step over the whole way, however the way is cut.
bool CollinearStepCrossesEdge(Point from, Point to, Point a, Point b, bool ownsEnd)
{
	const double length = Along(a, b, b);
	const double start = Along(a, b, from);
	const double end = Along(a, b, to);
	const bool startOwned = start >= 0 && (ownsEnd ? start <= length : start < length);
	if (startOwned) return false;
	// Forwards the step covers (start, end] of the line, backwards [end, start).
	if (start < 0) return end >= 0;
	return ownsEnd ? end <= length : end < length;
}

// A zero-length edge is the point a, which it owns only as the end of an open
// polyline (a vertex repeated inside one belongs to the next edge).
bool StepReachesPoint(Point from, Point to, Point a, bool owned)
{
	if (!owned || SamePoint(from, a) || Orientation(from, to, a) != 0) return false;
	const double along = Along(from, to, a);
	return along > 0 && along <= Along(from, to, to);
}

} // namespace

bool StepCrossesEdge(Point from, Point to, Point a, Point b, bool ownsEnd)
{
	if (SamePoint(from, to)) return false;
	if (SamePoint(a, b)) return StepReachesPoint(from, to, a, ownsEnd);
	const int fromSide = Sign(Orientation(a, b, from));
	const int toSide = Sign(Orientation(a, b, to));
	if (fromSide == 0 && toSide == 0) return CollinearStepCrossesEdge(from, to, a, b, ownsEnd);
	// The step meets the edge's line only at its start, or not at all.
	if (fromSide == 0 || fromSide == toSide) return false;
	// It meets the line at one point of (from, to]; is that point on the edge?
	const int aSide = Sign(Orientation(from, to, a));
	const int bSide = Sign(Orientation(from, to, b));
	if (aSide != 0 && aSide == bSide) return false;
	if (bSide == 0) return ownsEnd; // the meeting point is b
	return true;
}

int CountCrossedEdges(const Point* vertices, int count, bool closed, Point from, Point to)
{
	if (count < 2) return 0;
	int crossed = 0;
	for (int i = 0; i + 1 < count; i++) {
		const bool lastOfOpen = !closed && i + 2 == count;
		crossed += StepCrossesEdge(from, to, vertices[i], vertices[i + 1], lastOfOpen);
	}
	if (closed) crossed += StepCrossesEdge(from, to, vertices[count - 1], vertices[0], false);
	return crossed;
}

} // namespace RegionCrossing
