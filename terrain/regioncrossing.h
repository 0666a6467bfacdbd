#pragma once

// When one simulation step of a rider crosses an edge of a polygon region, on the
// ground plan (x, z). The step is half-open: its start point is where the rider
// already was, so a step that ends on an edge crosses it and the next step, which
// starts there, does not; a step of zero length never crosses. Edges are half-open
// the other way round: an edge owns its first vertex and not its last, so a step
// through a vertex where two edges meet crosses once, not twice; only the last edge
// of an open polyline owns its end as well. A step along an edge's line crosses it
// when it comes onto the part the edge owns from off it (a step on the line beyond
// the edge, or one that starts on the edge, does not). So the steps of a move cross
// as often together as the whole move does, however it is cut into steps.
namespace RegionCrossing {

struct Point {
	float X = 0;
	float Z = 0;
};

// Does the step from -> to cross the edge a -> b (which owns a, and b as well when
// ownsEnd)?
bool StepCrossesEdge(Point from, Point to, Point a, Point b, bool ownsEnd);

// How many edges of the polyline (closed: the last vertex joined to the first) the
// step crosses. With fewer than two vertices there are no edges.
int CountCrossedEdges(const Point* vertices, int count, bool closed, Point from, Point to);

} // namespace RegionCrossing
