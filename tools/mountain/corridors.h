#pragma once

#include "description.h"

#include <vector>

// The runs as corridors on the ground plan: each run's points joined by a smooth
// centre line, with distance along it, and a bucket index so that every height
// sample can ask cheaply how near the runs it lies.
namespace Mountain {

struct Polyline {
	std::vector<Point> Points;
	std::vector<double> Distance; // along the line from its start
	double Length() const { return Distance.empty() ? 0 : Distance.back(); }
	// The point and unit direction at distance s along the line (clamped).
	Point At(double s, Point* direction = nullptr) const;
};

// A Catmull-Rom curve through the points, sampled about every `step` metres.
Polyline SmoothLine(const std::vector<Point>& points, double step);

struct Corridor {
	Polyline Line;
	double HalfWidth = 15;
	bool Groomed = true;
};

struct CorridorHit {
	int Corridor = -1;        // nearest corridor, -1 when none is within reach
	double Distance = 1e30;   // from its centre line
	double Along = 0;         // distance along its line of the nearest point
};

class CorridorIndex {
public:
	// reach: how far beyond a corridor's half width queries must still find it.
	CorridorIndex(std::vector<Corridor> corridors, double reach);

	const std::vector<Corridor>& Corridors() const { return Items; }
	// The nearest corridor centre line within its half width + reach.
	CorridorHit Nearest(double x, double z) const;
	// 1 inside the groomed width of a groomed run, fading to 0 over `fade` metres.
	double GroomFactor(double x, double z, double fade) const;
	// 1 on any run (within its half width + extra), 0 off it.
	bool OnRun(double x, double z, double extra) const;

private:
	struct Segment {
		int Corridor;
		int Index; // first point of the segment
	};
	static constexpr double BUCKET = 64;
	int BucketOf(double x, double z) const;

	std::vector<Corridor> Items;
	double Reach;
	double MinX = 0, MinZ = 0;
	int Columns = 0, Rows = 0;
	std::vector<std::vector<Segment>> Buckets;
};

// Smoothstep from 0 at edge0 to 1 at edge1.
double SmoothStep(double edge0, double edge1, double x);

} // namespace Mountain
