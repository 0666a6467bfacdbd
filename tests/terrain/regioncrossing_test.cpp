#include "terrain/regioncrossing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using RegionCrossing::CountCrossedEdges;
using RegionCrossing::Point;

// A gate across x = 0 from z = -10 to z = 10 (one edge, owning both ends), a
// square from (0, 0) to (10, 10) closed, and the same square's outline left open.
const std::vector<Point> GATE = {{0, -10}, {0, 10}};
const std::vector<Point> SQUARE = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

struct Case {
	const char* What;
	const std::vector<Point>* Vertices;
	bool Closed;
	Point From;
	Point To;
	int Crossed;
};

const Case CASES[] = {
	{"straight through the gate", &GATE, false, {-1, 0}, {1, 0}, 1},
	{"back through the gate", &GATE, false, {1, 5}, {-1, 5}, 1},
	{"short of the gate", &GATE, false, {-2, 0}, {-1, 0}, 0},
	{"past the gate's end", &GATE, false, {-1, 11}, {1, 11}, 0},
	{"ending on the gate", &GATE, false, {-1, 3}, {0, 3}, 1},
	{"starting on the gate", &GATE, false, {0, 3}, {1, 3}, 0},
	{"ending on the gate's last vertex", &GATE, false, {-1, 10}, {0, 10}, 1},
	{"ending on the gate's first vertex", &GATE, false, {-1, -10}, {0, -10}, 1},
	{"through the gate's end vertex", &GATE, false, {-1, 9}, {1, 11}, 1},
	{"zero length on the gate", &GATE, false, {0, 2}, {0, 2}, 0},
	{"zero length beside the gate", &GATE, false, {1, 2}, {1, 2}, 0},
	{"collinear beyond the gate", &GATE, false, {0, 12}, {0, 20}, 0},
	{"collinear, arriving on the gate's end", &GATE, false, {0, 12}, {0, 10}, 1},
	{"collinear, arriving into the gate", &GATE, false, {0, -20}, {0, 0}, 1},
	{"collinear, across the whole gate", &GATE, false, {0, -20}, {0, 20}, 1},
	{"collinear, along the gate from on it", &GATE, false, {0, -5}, {0, 5}, 0},
	{"collinear, leaving the gate", &GATE, false, {0, 5}, {0, 15}, 0},
	{"parallel beside the gate", &GATE, false, {1, -20}, {1, 20}, 0},
	// A closed two-vertex polyline is its edge twice, once each way.
	{"closed gate, through the middle", &GATE, true, {-1, 0}, {1, 0}, 2},
	{"closed gate, through a vertex", &GATE, true, {-1, 10}, {1, 10}, 1},
	{"into the square", &SQUARE, true, {-1, 5}, {5, 5}, 1},
	{"through the square", &SQUARE, true, {-1, 5}, {11, 5}, 2},
	{"inside the square", &SQUARE, true, {2, 2}, {8, 8}, 0},
	{"through a shared corner", &SQUARE, true, {-1, -1}, {5, 5}, 1},
	{"diagonally corner to corner", &SQUARE, true, {-1, -1}, {11, 11}, 2},
	{"touching a corner from outside", &SQUARE, true, {-1, 1}, {1, -1}, 1},
	{"along the bottom from outside", &SQUARE, true, {-5, 0}, {5, 0}, 1},
	{"along the bottom beyond the square", &SQUARE, true, {-5, 0}, {-1, 0}, 0},
	// The corner (10, 0) belongs to the right side: moving from it along the bottom
	// comes onto the bottom edge.
	{"from a corner along the edge it ends", &SQUARE, true, {10, 0}, {5, 0}, 1},
	{"from a corner along the edge it starts", &SQUARE, true, {0, 0}, {5, 0}, 0},
	{"open outline, across the missing side", &SQUARE, false, {-1, 5}, {1, 5}, 0},
	{"open outline, onto its last vertex", &SQUARE, false, {-1, 11}, {0, 10}, 1},
	{"open outline, through its first vertex", &SQUARE, false, {-1, 1}, {1, -1}, 1},
};

TEST(RegionCrossingTest, StepsAgainstGatesAndSquares)
{
	for (const Case& c : CASES) {
		const std::vector<Point>& v = *c.Vertices;
		EXPECT_EQ(CountCrossedEdges(v.data(), int(v.size()), c.Closed, c.From, c.To), c.Crossed) << c.What;
	}
}

TEST(RegionCrossingTest, RepeatedAndSingleVertices)
{
	const Point lone[] = {{0, 0}};
	EXPECT_EQ(CountCrossedEdges(lone, 1, true, {-1, 0}, {1, 0}), 0);
	// A vertex repeated inside a polyline is still crossed once; a polyline of one
	// point repeated is that point.
	const Point repeated[] = {{0, -10}, {0, 0}, {0, 0}, {0, 10}};
	EXPECT_EQ(CountCrossedEdges(repeated, 4, false, {-1, 0}, {1, 0}), 1);
	EXPECT_EQ(CountCrossedEdges(repeated, 4, false, {-1, 0}, {0, 0}), 1);
	const Point point[] = {{3, 3}, {3, 3}};
	EXPECT_EQ(CountCrossedEdges(point, 2, false, {0, 0}, {6, 6}), 1);
	EXPECT_EQ(CountCrossedEdges(point, 2, false, {0, 0}, {3, 3}), 1);
	EXPECT_EQ(CountCrossedEdges(point, 2, false, {3, 3}, {6, 6}), 0);
	EXPECT_EQ(CountCrossedEdges(point, 2, false, {0, 0}, {2, 2}), 0);
	EXPECT_EQ(CountCrossedEdges(point, 2, false, {0, 1}, {6, 6}), 0);
}

// However a straight move is cut into steps, the steps together cross as often as
// the whole move: that is what makes a crossing fire once whatever the frame rate.
// Integer vertices and moves along grid lines make every cut point lie exactly on
// the move, at vertices, on edges and along edges.
TEST(RegionCrossingTest, CuttingAMoveIntoStepsNeverChangesTheCount)
{
	std::mt19937 random(22);
	std::uniform_int_distribution<int> coordinate(0, 6);
	std::uniform_int_distribution<int> vertexCount(2, 6);
	std::uniform_real_distribution<float> fraction(0.0f, 1.0f);
	for (int trial = 0; trial < 2000; trial++) {
		std::vector<Point> v(vertexCount(random));
		for (Point& p : v) p = {float(coordinate(random)), float(coordinate(random))};
		const bool closed = trial % 2 == 0;
		const bool alongX = trial % 3 != 0;
		const float line = float(coordinate(random));
		auto at = [&](float t) { return alongX ? Point{t, line} : Point{line, t}; };
		std::vector<float> cuts = {-1};
		for (int i = 0; i <= 7; i++) {
			if (random() % 2) cuts.push_back(float(i));
			if (random() % 3 == 0) cuts.push_back(float(i) + fraction(random));
			if (random() % 4 == 0) cuts.push_back(cuts.back()); // a step of no length
		}
		cuts.push_back(8);
		std::sort(cuts.begin(), cuts.end());
		if (trial % 5 == 0) std::reverse(cuts.begin(), cuts.end());
		int steps = 0;
		for (size_t i = 0; i + 1 < cuts.size(); i++) {
			steps += CountCrossedEdges(v.data(), int(v.size()), closed, at(cuts[i]), at(cuts[i + 1]));
		}
		const int whole = CountCrossedEdges(v.data(), int(v.size()), closed, at(cuts.front()), at(cuts.back()));
		ASSERT_EQ(steps, whole) << "trial " << trial;
	}
}

// Ray casting, for the oracle below.
bool Inside(const std::vector<Point>& v, Point p)
{
	bool inside = false;
	for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
		if ((v[i].Z > p.Z) != (v[j].Z > p.Z) &&
			p.X < (v[j].X - v[i].X) * (p.Z - v[i].Z) / (v[j].Z - v[i].Z) + v[i].X)
			inside = !inside;
	}
	return inside;
}

// A step between two points off the edges of a closed polygon crosses an odd
// number of edges exactly when one point is inside and the other outside.
TEST(RegionCrossingTest, CrossingParityMatchesInsideAndOutside)
{
	std::mt19937 random(7);
	std::uniform_real_distribution<float> coordinate(-50, 50);
	for (int trial = 0; trial < 3000; trial++) {
		std::vector<Point> v(3 + trial % 6);
		for (Point& p : v) p = {coordinate(random), coordinate(random)};
		const Point from{coordinate(random), coordinate(random)};
		const Point to{coordinate(random), coordinate(random)};
		const int crossed = CountCrossedEdges(v.data(), int(v.size()), true, from, to);
		ASSERT_EQ(crossed % 2 == 1, Inside(v, from) != Inside(v, to)) << "trial " << trial;
	}
}

} // namespace
