/*
 * Checks segment contact with an axis slab, a box and an upright cylinder in two ways: tables of
 * hand-worked contacts, and random segments compared with point samples taken along them. Each
 * contact call gets a record of sentinel values, so that a miss can be shown to leave it
 * untouched. CheckCase judges a table row, while CheckAgainstSampling reaches both solids through
 * an interface that pairs the contact function with an independent inside test.
 */
#include "math/collide.h"

#include "math/vec3_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

namespace {

using Collide::BoxInfo;
using Collide::ContactInfo;
using Collide::CylinderInfo;
using Collide::SegmentInfo;

// A record no test would produce, to see what a call wrote.
ContactInfo Sentinel()
{
	ContactInfo info;
	info.Distance = 123;
	info.ExitDistance = 456;
	info.Location = vec3(7, 8, 9);
	info.Normal = vec3(-7, -8, -9);
	return info;
}

// Compares all four fields exactly, because a miss must write nothing, not even a partial result.
testing::AssertionResult Unchanged(const ContactInfo& info)
{
	const ContactInfo s = Sentinel();
	if (info.Distance == s.Distance && info.ExitDistance == s.ExitDistance && Near(info.Location, s.Location, 0) &&
	    Near(info.Normal, s.Normal, 0)) {
		return testing::AssertionSuccess();
	}
	return testing::AssertionFailure() << "the record was written on a miss";
}

// Distances in the box and cylinder tables are lengths, which match the segment's parameter only
// for a direction of length one.
vec3 Unit(float x, float y, float z)
{
	vec3 v(x, y, z);
	return v.normalize();
}

// Distances here count multiples of Direction, which need not be a unit vector: from x = -5 with
// direction 2, the faces at -1 and 1 are met at (-1 + 5) / 2 = 2 and (1 + 5) / 2 = 3. For a
// parallel segment inside the slab the normal follows the sign of the start coordinate, and Length
// does not cut the interval.
TEST(CollidePlane, SlabIntervalsAndNormals)
{
	struct Case {
		int axis;
		vec3 start, direction;
		float min, max;
		bool hit;
		float distance, exit;
		vec3 normal;
	} cases[] = {
	    {0, vec3(-5, 9, 9), vec3(2, 0, 0), -1, 1, true, 2, 3, vec3(-1, 0, 0)},     // towards +x: min face
	    {1, vec3(9, 5, 9), vec3(0, -1, 0), -1, 1, true, 4, 6, vec3(0, 1, 0)},      // towards -y: max face
	    {2, vec3(0, 0, 0.5f), vec3(1, 1, 0), -1, 1, true, -1e6f, 1e6f, ZAxis},     // parallel inside
	    {2, vec3(0, 0, -0.5f), vec3(1, 1, 0), -1, 1, true, -1e6f, 1e6f, -ZAxis},   // parallel, below zero
	    {0, vec3(1, 0, 0), vec3(0, 0, 1), -1, 1, true, -1e6f, 1e6f, XAxis},        // parallel on the face
	    {0, vec3(1, 0, 0), vec3(5e-8f, 0, 1), -1, 1, true, -1e6f, 1e6f, XAxis},    // below 1e-7 is parallel
	    {0, vec3(1.5f, 0, 0), vec3(0, 0, 1), -1, 1, false, 0, 0, ZeroVector},      // parallel outside
	    {1, vec3(0, -1.5f, 0), vec3(0, 0, 1), -1, 1, false, 0, 0, ZeroVector},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << "axis " << c.axis << " start " << c.start << " direction " << c.direction);
		ContactInfo info = Sentinel();
		const SegmentInfo segment{c.start, c.direction, 10};
		ASSERT_EQ(Collide::CheckForPlaneContact(&info, segment, c.axis, c.min, c.max), c.hit);
		if (!c.hit) {
			EXPECT_TRUE(Unchanged(info));
			continue;
		}
		EXPECT_FLOAT_EQ(info.Distance, c.distance);
		EXPECT_FLOAT_EQ(info.ExitDistance, c.exit);
		EXPECT_TRUE(Near(info.Normal, c.normal, 0));
		EXPECT_TRUE(Near(info.Location, Sentinel().Location, 0)) << "the slab test leaves Location alone";
	}
}

// A contact expected by a table row; no value means a miss.
struct Expected {
	float distance;
	vec3 location;
	std::optional<vec3> normal; // none where the direction is a convention (start inside)
};

struct ContactCase {
	const char* what;
	SegmentInfo segment;
	std::optional<Expected> contact;
};

// Expects the outcome of a call that was given a sentinel record. A failed ASSERT returns from
// this helper alone, so the table loop goes on with the next row.
void CheckCase(const ContactCase& c, bool hit, const ContactInfo& info)
{
	SCOPED_TRACE(c.what);
	ASSERT_EQ(hit, c.contact.has_value());
	if (!hit) {
		EXPECT_TRUE(Unchanged(info));
		return;
	}
	EXPECT_NEAR(info.Distance, c.contact->distance, 1e-5f);
	EXPECT_TRUE(Near(info.Location, c.contact->location));
	EXPECT_GE(info.ExitDistance, info.Distance);
	if (c.contact->normal) {
		EXPECT_TRUE(Near(info.Normal, *c.contact->normal));
	}
}

// The half sizes 1, 2 and 3 differ, so a mixed-up axis changes the distance or the face.
const BoxInfo BOX{vec3(-1, -2, -3), vec3(1, 2, 3)};

// The latest slab entry counts, provided it comes before the earliest exit. Passing over the top,
// the segment leaves the y slab after 2 units of x but enters the x slab after 4, so it misses.
// The slanted row reaches both slabs together at the edge (-1, 2, 0), after 3 / 0.7071 = 4.24, and
// y wins as in the tie row.
TEST(CollideBox, TableOfContacts)
{
	const float diagonal = std::sqrt(0.5f);
	const ContactCase cases[] = {
	    {"-x face", {vec3(-5, 0.5f, 0.5f), XAxis, 10}, Expected{4, vec3(-1, 0.5f, 0.5f), -XAxis}},
	    {"+x face", {vec3(5, 0.5f, 0.5f), -XAxis, 10}, Expected{4, vec3(1, 0.5f, 0.5f), XAxis}},
	    {"-y face", {vec3(0.2f, -6, 0.3f), YAxis, 10}, Expected{4, vec3(0.2f, -2, 0.3f), -YAxis}},
	    {"+y face", {vec3(0.2f, 6, 0.3f), -YAxis, 10}, Expected{4, vec3(0.2f, 2, 0.3f), YAxis}},
	    {"-z face", {vec3(0.1f, 0.1f, -7), ZAxis, 10}, Expected{4, vec3(0.1f, 0.1f, -3), -ZAxis}},
	    {"+z face", {vec3(0.1f, 0.1f, 7), -ZAxis, 10}, Expected{4, vec3(0.1f, 0.1f, 3), ZAxis}},
	    {"slanted onto the top", {vec3(-4, 5, 0), Unit(1, -1, 0), 10}, Expected{3 / diagonal, vec3(-1, 2, 0), YAxis}},
	    {"start inside", {vec3(0.5f, 0.5f, 0.5f), XAxis, 10}, Expected{0, vec3(0.5f, 0.5f, 0.5f), std::nullopt}},
	    {"parallel to a face, inside its slab", {vec3(-5, 1.9f, 0), XAxis, 10}, Expected{4, vec3(-1, 1.9f, 0), -XAxis}},
	    {"grazing along a face", {vec3(-5, 2, 0), XAxis, 10}, Expected{4, vec3(-1, 2, 0), -XAxis}},
	    {"parallel just outside a face", {vec3(-5, 2.01f, 0), XAxis, 10}, std::nullopt},
	    {"x and y entries tie: y wins", {vec3(-3, -4, 0), Unit(1, 1, 0), 10}, Expected{2 / diagonal, vec3(-1, -2, 0), -YAxis}},
	    {"x and z entries tie: z wins", {vec3(-3, 0, -5), Unit(1, 0, 1), 10}, Expected{2 / diagonal, vec3(-1, 0, -3), -ZAxis}},
	    {"passes over the top", {vec3(-5, 0, 0), Unit(1, 1, 0), 20}, std::nullopt},
	    {"passes beside in z", {vec3(-5, 0, 0), Unit(1, 0, 1), 20}, std::nullopt},
	    {"box behind the start", {vec3(5, 0, 0), XAxis, 10}, std::nullopt},
	    {"leaving within EPSILON", {vec3(0.998f, 0, 0), XAxis, 10}, std::nullopt},
	    {"stops short", {vec3(-5, 0, 0), XAxis, 3.9f}, std::nullopt},
	    {"ends on the face", {vec3(-5, 0, 0), XAxis, 4}, Expected{4, vec3(-1, 0, 0), -XAxis}},
	};
	for (const ContactCase& c : cases) {
		ContactInfo info = Sentinel();
		const bool hit = Collide::CheckForBoxContact(&info, c.segment, BOX);
		CheckCase(c, hit, info);
	}
}

// Height 4 and radius 1 about the y axis. No position is passed, so segments are relative to the
// cylinder's centre.
const CylinderInfo CYLINDER{4, 1}; // y from -2 to 2

TEST(CollideCylinder, TableOfContacts)
{
	const float diagonal = std::sqrt(0.5f);
	// For the side at z = 0.6 the circle gives x = -sqrt(1 - 0.36) = -0.8, so the distance is 5 -
	// 0.8 = 4.2 and the normal is radial. Slanted onto the top, the segment is within the radius
	// after 1 unit of x but reaches y = 2 after 2, so the later entry, the cap, decides distance
	// and normal.
	const ContactCase cases[] = {
	    {"side from -x", {vec3(-5, 0, 0), XAxis, 10}, Expected{4, vec3(-1, 0, 0), -XAxis}},
	    {"side from +z", {vec3(0, 0.5f, 5), -ZAxis, 10}, Expected{4, vec3(0, 0.5f, 1), ZAxis}},
	    {"side at an angle", {vec3(-5, 1, 0.6f), XAxis, 10}, Expected{4.2f, vec3(-0.8f, 1, 0.6f), vec3(-0.8f, 0, 0.6f)}},
	    {"slanted onto the top", {vec3(-2, 4, 0), Unit(1, -1, 0), 10}, Expected{2 / diagonal, vec3(0, 2, 0), YAxis}},
	    {"slanted into the bottom", {vec3(0, -3, -2), Unit(0, 1, 2), 10}, Expected{std::sqrt(5.0f), vec3(0, -2, 0), -YAxis}},
	    {"grazing the side", {vec3(-5, 0, 1), XAxis, 10}, Expected{5, vec3(0, 0, 1), ZAxis}},
	    {"start inside", {vec3(0.5f, 0, 0), XAxis, 10}, Expected{0, vec3(0.5f, 0, 0), std::nullopt}},
	    {"horizontal above the top", {vec3(-5, 2.5f, 0), XAxis, 10}, std::nullopt},
	    {"passes beside", {vec3(-5, 0, 1.2f), XAxis, 10}, std::nullopt},
	    {"cylinder behind the start", {vec3(5, 0, 0), XAxis, 10}, std::nullopt},
	    {"stops short", {vec3(-5, 0, 0), XAxis, 3.9f}, std::nullopt},
	    // Vertical segments: the side equation degenerates, the horizontal start decides.
	    {"vertical beside, crossing the height", {vec3(1.5f, 5, 0), -YAxis, 10}, std::nullopt},
	    {"vertical just outside the radius", {vec3(0, 5, 1.01f), -YAxis, 10}, std::nullopt},
	    {"vertical inside, onto the top", {vec3(0.3f, 2.5f, 0.2f), -YAxis, 1}, Expected{0.5f, vec3(0.3f, 2, 0.2f), YAxis}},
	    {"vertical inside, a long drop", {vec3(0.99f, 5, 0), -YAxis, 10}, Expected{3, vec3(0.99f, 2, 0), YAxis}},
	    {"vertical inside, up into the bottom", {vec3(0, -5, 0), YAxis, 10}, Expected{3, vec3(0, -2, 0), -YAxis}},
	    {"vertical inside, starting in the solid", {vec3(0.5f, 0, 0), -YAxis, 10}, Expected{0, vec3(0.5f, 0, 0), XAxis}},
	    {"vertical inside, below the bottom", {vec3(0, -3, 0), -YAxis, 10}, std::nullopt},
	    {"vertical inside, stops short of the top", {vec3(0, 5, 0), -YAxis, 2.9f}, std::nullopt},
	};
	for (const ContactCase& c : cases) {
		ContactInfo info = Sentinel();
		const bool hit = Collide::CheckForCylinderContact(&info, c.segment, CYLINDER);
		CheckCase(c, hit, info);
	}
}

// Dense sampling oracle: a segment that runs through the solid shrunk by a margin
// (past EPSILON) must hit; one that never enters the solid grown by the margin must
// miss; in between either answer is fine. Hits must start where the samples do and
// report a point and normal on the surface.
struct Solid {
	virtual ~Solid() = default;
	// A positive margin grows the solid, a negative one shrinks it. This must not use the function
	// behind Check, or the oracle would no longer be independent.
	virtual bool Contains(const vec3& p, float margin) const = 0;
	virtual bool Check(ContactInfo* info, const SegmentInfo& segment) const = 0;
	// Outward normal at a surface point, or none near an edge.
	virtual std::optional<vec3> NormalAt(const vec3& p) const = 0;
};

struct BoxSolid : Solid {
	BoxInfo box;
	explicit BoxSolid(const BoxInfo& b) : box(b) {}
	bool Contains(const vec3& p, float margin) const override
	{
		for (int axis = 0; axis < 3; axis++) {
			if (p[axis] < box.Min[axis] - margin || p[axis] > box.Max[axis] + margin) {
				return false;
			}
		}
		return true;
	}
	bool Check(ContactInfo* info, const SegmentInfo& segment) const override
	{
		return Collide::CheckForBoxContact(info, segment, box);
	}
	// A point within 0.02 of exactly one face gets that face's normal. With faces at x = 1.5 and y
	// = 1, the point (1.5, 0.99, 0) is close to two, where either normal may be right, so the
	// result is empty.
	std::optional<vec3> NormalAt(const vec3& p) const override
	{
		std::optional<vec3> normal;
		int faces = 0;
		for (int axis = 0; axis < 3; axis++) {
			vec3 n;
			if (std::fabs(p[axis] - box.Min[axis]) < 0.02f) {
				n[axis] = -1;
			} else if (std::fabs(p[axis] - box.Max[axis]) < 0.02f) {
				n[axis] = 1;
			} else {
				continue;
			}
			normal = n;
			faces++;
		}
		return faces == 1 ? normal : std::nullopt;
	}
};

struct CylinderSolid : Solid {
	CylinderInfo cylinder;
	explicit CylinderSolid(const CylinderInfo& c) : cylinder(c) {}
	bool Contains(const vec3& p, float margin) const override
	{
		// The sum is squared next, so a negative margin must stay smaller in size than the radius,
		// or the shrunk circle would grow again.
		const float r = cylinder.Radius + margin;
		return p.x * p.x + p.z * p.z <= r * r && std::fabs(p.y) <= cylinder.Height / 2 + margin;
	}
	bool Check(ContactInfo* info, const SegmentInfo& segment) const override
	{
		return Collide::CheckForCylinderContact(info, segment, cylinder);
	}
	std::optional<vec3> NormalAt(const vec3& p) const override
	{
		const float r = std::sqrt(p.x * p.x + p.z * p.z);
		const bool onSide = std::fabs(r - cylinder.Radius) < 0.02f;
		const bool onCap = std::fabs(std::fabs(p.y) - cylinder.Height / 2) < 0.02f;
		// Equal on the rim, where both hold, and away from the surface, where neither does; no
		// single normal applies in either case.
		if (onSide == onCap) {
			return std::nullopt;
		}
		return onSide ? vec3(p.x / r, 0, p.z / r) : vec3(0, p.y > 0 ? 1.0f : -1.0f, 0);
	}
};

void CheckAgainstSampling(const Solid& solid, bool skipNearlyVertical)
{
	constexpr float MARGIN = 0.01f;
	// The longest segment, 8, gives steps of 8 / 2000 = 0.004. That is below MARGIN, so a segment
	// reaching the real solid cannot cross the 0.01 thick skin around it unsampled.
	constexpr int SAMPLES = 2000;
	std::mt19937 random(29);
	std::uniform_real_distribution<float> coordinate(-4, 4);
	std::uniform_real_distribution<float> length(0.2f, 8);
	int hits = 0, misses = 0;
	for (int n = 0; n < 3000; n++) {
		SegmentInfo segment{vec3(coordinate(random), coordinate(random), coordinate(random)),
		                    Unit(coordinate(random), coordinate(random), coordinate(random)), length(random)};
		const vec3& d = segment.Direction;
		// The limit is on the squared horizontal part: sqrt(0.005) = 0.07, a tilt of about 4
		// degrees.
		if (skipNearlyVertical && d.x * d.x + d.z * d.z <= 0.005f) {
			continue; // approximated on purpose; the table covers vertical segments
		}
		const float step = segment.Length / SAMPLES;
		std::optional<float> firstGrown, firstShrunk;
		bool mustHit = false;
		for (int i = 0; i <= SAMPLES; i++) {
			const float t = i * step;
			const vec3 p = segment.Start + segment.Direction * t;
			if (!firstGrown && solid.Contains(p, MARGIN)) {
				firstGrown = t;
			}
			if (solid.Contains(p, -MARGIN)) {
				if (!firstShrunk) {
					firstShrunk = t;
				}
				// A solid left within EPSILON of the start counts as a miss, so a sample demands a
				// hit only beyond that distance. Later samples can still set this when the first
				// one inside came too early.
				mustHit |= t >= Collide::EPSILON + MARGIN;
			}
		}

		SCOPED_TRACE(testing::Message() << "start " << segment.Start << " direction " << segment.Direction
		                                << " length " << segment.Length);
		ContactInfo info = Sentinel();
		const bool hit = solid.Check(&info, segment);
		if (mustHit) {
			hits++;
			ASSERT_TRUE(hit);
		}
		if (!firstGrown) {
			misses++;
			ASSERT_FALSE(hit);
			EXPECT_TRUE(Unchanged(info));
		}
		if (!hit) {
			continue;
		}
		ASSERT_TRUE(firstGrown.has_value());
		// The true entry may lie up to one step before the sample that found it, hence the slack.
		EXPECT_GE(info.Distance, *firstGrown - step);
		if (firstShrunk) {
			EXPECT_LE(info.Distance, *firstShrunk + step);
		}
		EXPECT_TRUE(Near(info.Location, segment.Start + segment.Direction * info.Distance));
		// Zero means the segment began inside, where the point need not be on the surface and the
		// normal is a convention.
		if (info.Distance > 0) {
			EXPECT_TRUE(solid.Contains(info.Location, 1e-3f) && !solid.Contains(info.Location, -1e-3f))
			    << "contact " << info.Location << " is not on the surface";
			if (const std::optional<vec3> normal = solid.NormalAt(info.Location)) {
				EXPECT_TRUE(Near(info.Normal, *normal, 1e-3f));
			}
			// A grazing contact has a dot product of zero, which rounding may push slightly above.
			EXPECT_LE(info.Normal.dot(segment.Direction), 1e-5f) << "the normal faces the approach";
		}
	}
	// The random segments must exercise both answers for the oracle to mean anything.
	EXPECT_GT(hits, 100);
	EXPECT_GT(misses, 100);
}

// Unlike BOX, this box is not centred on the origin, so its two faces on an axis lie at different
// distances from zero.
TEST(CollideBox, AgreesWithDenseSampling)
{
	CheckAgainstSampling(BoxSolid(BoxInfo{vec3(-1, -0.5f, -1.5f), vec3(1.5f, 1, 0.5f)}), false);
}

// Passing true leaves out nearly vertical segments, whose approximate answers need not keep within
// the sampling bounds.
TEST(CollideCylinder, AgreesWithDenseSampling)
{
	CheckAgainstSampling(CylinderSolid(CylinderInfo{3, 1.2f}), true);
}

} // namespace
