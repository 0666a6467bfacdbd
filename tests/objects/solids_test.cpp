#include "objectfixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

constexpr Collide::CylinderInfo MOVER = {2, 1};

// Whether a mover centred at p touches the solid: the solid grown by the mover's
// radius sideways and half its height vertically, with margin added.
using Inside = bool (*)(const vec3& p, float margin);

bool InsideBox(const vec3& p, float margin)
{
	// Box of size (2, 4, 6).
	const float dx = std::max(std::fabs(p.x) - 1, 0.0f);
	const float dz = std::max(std::fabs(p.z) - 3, 0.0f);
	return std::sqrt(dx * dx + dz * dz) <= MOVER.Radius + margin && std::fabs(p.y) <= 2 + MOVER.Height / 2 + margin;
}

bool InsideCylinder(const vec3& p, float margin)
{
	// Cylinder of radius 0.5 and height 10.
	return std::sqrt(p.x * p.x + p.z * p.z) <= 0.5f + MOVER.Radius + margin &&
		std::fabs(p.y) <= 5 + MOVER.Height / 2 + margin;
}

constexpr float STEP = 0.001f;
constexpr float MARGIN = 0.01f;

// The first sampled parameter in [0, length] where the mover touches; -1 for none.
float FirstContact(Inside inside, const Collide::SegmentInfo& s, float length, float margin)
{
	for (float t = 0; t <= length; t += STEP) {
		if (inside(s.Start + s.Direction * t, margin)) return t;
	}
	return -1;
}

struct OracleCounts {
	int Hits = 0;
	int Misses = 0;
};

// Random segments against the oracle; borderline cases (grazing within the margin)
// are left out.
OracleCounts CompareWithOracle(SModel& solid, Inside inside)
{
	std::mt19937 random(20240611);
	std::uniform_real_distribution<float> coordinate(-7, 7), unit(-1, 1), length(0, 12);
	OracleCounts counts;
	for (int i = 0; i < 3000; i++) {
		Collide::SegmentInfo s;
		s.Start = vec3(coordinate(random), coordinate(random), coordinate(random));
		s.Direction = vec3(unit(random), unit(random), unit(random));
		if (s.Direction.magnitude() < 0.1f) continue;
		s.Direction.normalize();
		// Near-vertical paths are decided by their start alone in the shared cylinder
		// test; the oracle does not model that approximation.
		if (s.Direction.x * s.Direction.x + s.Direction.z * s.Direction.z < 0.01f) continue;
		s.Length = length(random);

		const float surely = FirstContact(inside, s, s.Length, -MARGIN);
		const float possibly = FirstContact(inside, s, s.Length + MARGIN, MARGIN);
		Collide::ContactInfo c;
		const bool hit = solid.CheckForContact(&c, s, MOVER);
		SCOPED_TRACE(i);
		if (surely >= 0) {
			EXPECT_TRUE(hit);
			if (!hit) continue;
			EXPECT_GE(c.Distance, possibly - 2 * STEP);
			EXPECT_LE(c.Distance, surely + 2 * STEP);
			const vec3 expected = s.Start + s.Direction * c.Distance;
			EXPECT_NEAR((c.Location - expected).magnitude(), 0, 1e-4);
			// Entering from outside: the normal faces the mover.
			if (possibly > MARGIN) {
				EXPECT_LE(c.Normal.dot(s.Direction), 1e-4f);
			}
			EXPECT_NEAR(c.Normal.magnitude(), 1, 1e-4);
			counts.Hits++;
		} else if (possibly < 0) {
			EXPECT_FALSE(hit);
			counts.Misses++;
		}
	}
	return counts;
}

TEST(Solids, BoxContactAgreesWithASampledOracle)
{
	SBox box(vec3(2, 4, 6));
	const OracleCounts counts = CompareWithOracle(box, &InsideBox);
	// The oracle must have decided a fair share of both outcomes.
	EXPECT_GT(counts.Hits, 150);
	EXPECT_GT(counts.Misses, 150);
}

TEST(Solids, CylinderContactAgreesWithASampledOracle)
{
	SCylinder cylinder(0.5f, 10);
	const OracleCounts counts = CompareWithOracle(cylinder, &InsideCylinder);
	EXPECT_GT(counts.Hits, 150);
	EXPECT_GT(counts.Misses, 150);
}

TEST(Solids, BoxTouchesWithinTheMoverRadiusOfFacesAndEdges)
{
	SBox box(vec3(2, 4, 6));
	EXPECT_EQ(box.Max.x, 1);
	EXPECT_EQ(box.Max.y, 2);
	EXPECT_EQ(box.Max.z, 3);
	EXPECT_EQ(box.Min.z, -3);
	const struct {
		const char* Name;
		vec3 Start, Direction;
		float Distance; // -1 for a miss
		vec3 Normal;
	} cases[] = {
		{"side face", vec3(-5, 0, 0), XAxis, 3, -XAxis},
		{"far side face", vec3(0, 0, 9), -ZAxis, 5, ZAxis},
		{"from above", vec3(0, 10, 0), -YAxis, 7, YAxis},
		{"from below", vec3(0.5f, -10, 2), YAxis, 7, -YAxis},
		{"past the side", vec3(-5, 0, 4.01f), XAxis, -1, vec3()},
		{"over the top", vec3(-5, 3.01f, 0), XAxis, -1, vec3()},
		// Along the diagonal towards the (1, 3) edge: the rounded corner, 1 from it.
		{"vertical edge", vec3(5, 0, 7), vec3(-1, 0, -1) * std::sqrt(0.5f), std::sqrt(32.0f) - 1,
			vec3(1, 0, 1) * std::sqrt(0.5f)},
		{"short of the face", vec3(-5, 0, 0), XAxis, -1, vec3()}, // length 2.9 below
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.Name);
		Collide::SegmentInfo s{c.Start, c.Direction, std::strcmp(c.Name, "short of the face") == 0 ? 2.9f : 20.0f};
		Collide::ContactInfo info;
		const bool hit = box.CheckForContact(&info, s, MOVER);
		ASSERT_EQ(hit, c.Distance >= 0);
		if (!hit) continue;
		EXPECT_NEAR(info.Distance, c.Distance, 1e-4);
		EXPECT_NEAR(info.Normal.x, c.Normal.x, 1e-3);
		EXPECT_NEAR(info.Normal.y, c.Normal.y, 1e-3);
		EXPECT_NEAR(info.Normal.z, c.Normal.z, 1e-3);
	}
}

TEST(Solids, RadiiEncloseTheSolids)
{
	EXPECT_FLOAT_EQ(SBox(vec3(2, 4, 6)).Radius, std::sqrt(14.0f));
	EXPECT_FLOAT_EQ(SCylinder(0.5f, 10).Radius, std::sqrt(25.25f));
	EXPECT_EQ(SBox(vec3(0, 0, 0)).Radius, 0);
	EXPECT_THROW(SBox(vec3(1, -1, 1)), Error);
	EXPECT_THROW(SCylinder(NAN, 1), Error);
}

TEST(Solids, RecordsRoundTripThroughTheirWriters)
{
	BinaryWriter out;
	SBox::WriteRecord(out, vec3(2.5f, 4, 0.125f));
	SCylinder::WriteRecord(out, 0.75f, 12);
	BinaryReader reader(out.Data(), "solids");
	SBox box(reader);
	SCylinder cylinder(reader);
	EXPECT_TRUE(reader.AtEnd());
	EXPECT_EQ(box.Max.x, 1.25f);
	EXPECT_EQ(box.Max.z, 0.0625f);
	EXPECT_EQ(cylinder.Shape.Radius, 0.75f);
	EXPECT_EQ(cylinder.Shape.Height, 12);
	EXPECT_THROW(SBox::WriteRecord(out, vec3(INFINITY, 1, 1)), Error);
}

TEST(Solids, OrientedObjectsTestTheirSolidInTheirOwnFrame)
{
	SBox box(vec3(2, 4, 6));
	OrientedStatic object;
	object.Solid = &box;
	object.SetLocation(vec3(100, 0, 50));
	OrientationRecord{90}.Apply(&object.Orientation);
	// Turned by 90 degrees the box's long side (z, 6) lies along world x.
	Collide::SegmentInfo s{vec3(90, 0, 50), XAxis, 20};
	Collide::ContactInfo info;
	ASSERT_TRUE(object.CheckForContact(&info, s, MOVER));
	EXPECT_NEAR(info.Distance, 6, 1e-4);
	EXPECT_NEAR(info.Location.x, 96, 1e-4);
	EXPECT_NEAR(info.Location.z, 50, 1e-4);
	EXPECT_NEAR(info.Normal.x, -1, 1e-5);
	// Along world z it is only 2 wide.
	Collide::SegmentInfo across{vec3(100, 0, 40), ZAxis, 20};
	ASSERT_TRUE(object.CheckForContact(&info, across, MOVER));
	EXPECT_NEAR(info.Distance, 8, 1e-4);
	EXPECT_NEAR(info.Normal.z, -1, 1e-5);
	// The object's radius is its solid's.
	EXPECT_FLOAT_EQ(object.GetRadius(), std::sqrt(14.0f));
	object.Solid = nullptr;
	EXPECT_FALSE(object.CheckForContact(&info, s, MOVER));
}

} // namespace
