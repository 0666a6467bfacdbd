// The board on the snow: the forces of the two contact points (leg support, edge
// grip, friction and snow drag from the surface table) and the placement of the
// board under the body along the legs.
#include "boarder/snowboarder.h"

#include "boarder/figure.h"
#include "boarder/stickman.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Boarder;

namespace {

constexpr float HALF_SAMPLE_SEPARATION = 0.5f * BOARD_CONTACT_SAMPLE_SEPARATION;
constexpr float MAX_DAMPING_FORCE = 2500.0f;
constexpr float SEARCH_STEP = 0.2f;
constexpr int MAX_PLACEMENT_ROUNDS = 30;
constexpr float PLACEMENT_TOLERANCE = 0.001f;
constexpr float PLACEMENT_RELAXATION = 0.25f;

vec3 Unit(vec3 v)
{
	v.normalize();
	return v;
}

// The part of d across the board, as a direction.
vec3 AcrossBoard(const vec3& d, const vec3& boardAxis)
{
	return Unit(d - boardAxis * d.dot(boardAxis));
}

float ClampedAsin(float x)
{
	return std::asin(std::clamp(x, -1.0f, 1.0f));
}

} // namespace

void Snowboarder::ContactForces(const DynamicState& ds, const vec3& omega, const vec3& assistForce,
	const vec3& assistTorque, float dt, ContactSums* sums)
{
	const vec3 location = GetLocation();
	const vec3& boardAxis = ds.BoardAxis;

	// The legs push the body away from each foot, square to the board.
	vec3 legs[2];
	for (int k = 0; k < 2; k++) {
		if (Feet[k].InContact()) legs[k] = AcrossBoard(location - Feet[k].Location, boardAxis) * Feet[k].LegForce;
	}

	for (int k = 0; k < 2; k++) {
		FootStatus& foot = Feet[k];
		if (!foot.InContact()) continue;
		const Surface::SurfaceInfo& surface = Ground->GetSurfaceInfo(foot.SurfaceType);

		const vec3 n = foot.TerrainNormal;
		const vec3 a = Unit(boardAxis - n * boardAxis.dot(n)); // along the board, in the slope
		const vec3 b = a.cross(n);                             // across it, in the slope

		const vec3 r = foot.ContactPoint - location;
		const vec3 vp = Velocity + omega.cross(r);
		const float vn = vp.dot(n);
		const vec3 vt = vp - n * vn;
		const float s = vt.magnitude();

		// The snow pushes and never pulls.
		float normalForce = std::max(n.dot(legs[k]), 0.0f);
		const float planing = (s + vn) / surface.PlaningSpeed;
		const float x = planing * planing;
		sums->Planing += x <= 0 ? 0 : x >= 1 ? 0.5f : 0.5f * x;
		if (!foot.WithinReach) {
			// A leg at full stretch only damps the approach of soft snow.
			const float damping = -vn * surface.Damping;
			normalForce = damping > 0 ? std::min(damping, MAX_DAMPING_FORCE) : 0;
		}
		const float softness = (1 - sums->Planing) * surface.Depth;

		// Below 0.5 m/s the sliding direction shrinks with the speed.
		const float m = std::max(s, 0.5f);
		const vec3 u = vt * (1 / m);

		// The edge: a circle of radius R through both sample points, its normal at
		// this foot turned against the sliding.
		const float tilt = foot.BoardUp.dot(b);
		const float radius = std::max(10 * foot.BoardUp.dot(n), BOARD_CONTACT_SAMPLE_SEPARATION);
		const float sign = k == 0 ? -1.0f : 1.0f;
		const float edgeSide = tilt > 0 ? 1.0f : -1.0f;
		vec3 e = Unit(a * (HALF_SAMPLE_SEPARATION * sign) +
			b * (std::sqrt(radius * radius - HALF_SAMPLE_SEPARATION * HALF_SAMPLE_SEPARATION) * edgeSide));
		if (u.dot(e) > 0) e = -e;

		const float across = std::fabs(u.dot(e));
		const float w = surface.Grip * std::clamp((0.7f - across) * 2, 0.0f, 1.0f);
		const float maxEdgeForce = (w + 1) * std::fabs(tilt) * across * normalForce * 3 * surface.Grip;
		const float edgeForce = std::clamp((assistForce * 0.5f).dot(e), 0.0f, maxEdgeForce);

		// The controller's torque reaches the body only as far as the snow holds.
		const vec3 legDirection = AcrossBoard(location - foot.Location, boardAxis);
		const float maxTorque = (normalForce + maxEdgeForce) * (std::fabs(legDirection.dot(n)) + 0.1f) * 0.95f;
		vec3 torque = assistTorque;
		const float torqueSize = torque.magnitude();
		if (torqueSize > maxTorque) torque *= maxTorque / torqueSize;

		const vec3 support = n * normalForce;
		const vec3 edge = e * edgeForce;
		const vec3 drag = u * -(normalForce * surface.Friction + m * m * surface.Drag);
		const vec3 contact = support + edge + drag;
		GreenRays.Add(foot.ContactPoint + n, support * 0.005f);
		RedRays.Add(foot.ContactPoint + n, edge * 0.005f);

		sums->Torque += torque * 0.5f;
		sums->Torque += r.cross(contact);
		sums->Force += contact;
		sums->Tangential += std::fabs((edge + drag).dot(u));

		// Snow thrown up from the edge that bites and from the soft snow ploughed.
		SpraySource& spray = sums->NewSpray[k];
		spray.Active = true;
		const float dive = std::max(-u.dot(foot.BoardUp), 0.0f);
		const float lift = std::min(dive * 10, 1.0f);
		const float side = std::clamp(20 * u.dot(b), -1.0f, 1.0f);
		const vec3 outward = boardAxis.cross(foot.BoardUp);
		const float lateral = std::fabs(vt.dot(b));
		spray.Position = foot.Location + outward * (side * 0.2f) - n * 0.05f;
		spray.Velocity = vt * 0.1f + outward * (side * (lift * lateral * 2.2f + 0.5f));
		spray.PositionSpread = 0.07f;
		spray.VelocitySpread = std::sqrt(lateral) * 2.6f + 2;
		const float soft = std::clamp(softness * 3, 0.0f, 1.0f);
		const float g = std::sqrt(m) * 0.2f;
		const float plough = g <= 0 ? 0 : g >= 1 ? 0.2f + soft : (0.2f + soft) * g;
		spray.Count = ParticleCount((std::min(edge.magnitude() * 20, 1500.0f) * dive + plough * 2000) * dt);

		sums->Airborne = false;
	}
}

void Snowboarder::SolveFeet()
{
	// The origin offset of the pose as the rounds move the board. The articulated
	// figure recomputes only its board and legs for that; any other model answers
	// through its interface.
	const GArticulated* figure = dynamic_cast<const GArticulated*>(Visual);
	std::optional<Figure::PlacementSolver> solver;
	if (dynamic_cast<const StickMan*>(Visual)) solver.emplace(DOF);
	const auto originOffset = [&]() {
		if (solver) return solver->OriginOffset(DOF);
		return figure ? figure->GetOriginOffset(DOF) : ZeroVector;
	};
	vec3 offset = originOffset();
	const vec3 probe = -Orientation.Y;

	for (int round = 0; round < MAX_PLACEMENT_ROUNDS; round++) {
		// The board as the degrees of freedom place it, in body coordinates.
		const vec3 d1 = Geometry::Rotate(DOF[BOARD_YAW], YAxis, XAxis);
		const vec3 side = d1.cross(YAxis);
		const vec3 axis = Geometry::Rotate(DOF[BOARD_PITCH], side, d1);
		const vec3 centre(DOF[BOARD_OFFSET_X] + offset.x, offset.y - DOF[BODY_HEIGHT], DOF[BOARD_OFFSET_Z] + offset.z);
		Feet[0].Location = Orientation * (centre + axis * HALF_SAMPLE_SEPARATION);
		Feet[1].Location = Orientation * (centre - axis * HALF_SAMPLE_SEPARATION);

		// Each foot looks for the softened snow surface down the body's Y axis, from
		// the level of the figure's origin to the end of its leg.
		vec3 hip;
		Orientation.Apply(&hip, offset);
		for (int k = 0; k < 2; k++) {
			FootStatus& foot = Feet[k];
			const float legLength = DOF[LEG_LENGTH_0 + k];
			const float h0 = (foot.Location - hip).dot(probe);
			const vec3 start = foot.Location - probe * h0;

			// A sample above the raw snow is above the softened snow whatever its type,
			// so the type (the dearer query) is looked up only where it can matter: at
			// the crossing, at the sample before it (whose depth the crossing is
			// interpolated from) and at the last sample out of reach.
			struct Sample {
				vec3 Point;
				float Height;
			};
			const auto softened = [&](const Sample& s, int* typeOut, float* sinkOut) {
				*typeOut = Ground->GetType(s.Point);
				*sinkOut = (1 - Buoyancy) * Ground->GetSurfaceInfo(*typeOut).Depth;
				return s.Height - *sinkOut - s.Point.y;
			};
			float depth = 0, reach = 0, sink = 0;
			int type = -1;
			Sample before{};
			bool hasBefore = false;
			for (;;) {
				const vec3 p = start + probe * depth;
				const Sample here{p, Ground->GetHeight(p)};
				if (here.Height - p.y >= 0 && softened(here, &type, &sink) >= 0) {
					const float v = here.Height - sink - p.y;
					float previous = 0;
					if (hasBefore) {
						int typeBefore;
						float sinkBefore;
						previous = softened(before, &typeBefore, &sinkBefore);
					}
					reach = v - previous > 0.001f ? depth + SEARCH_STEP * (-previous / (v - previous) - 1) : depth;
					break;
				}
				depth += SEARCH_STEP;
				// (A leg length that is not a number ends the search too.)
				if (!(depth <= legLength + SEARCH_STEP)) {
					// Out of reach: the foot keeps the type only under the raw snow.
					const float v = softened(here, &type, &sink);
					if (!(v + sink >= 0)) type = -1;
					reach = legLength + 1;
					break;
				}
				before = here;
				hasBefore = true;
			}
			foot.SurfaceType = type;
			foot.WithinReach = reach <= legLength;
			if (!foot.WithinReach) reach = legLength;
			foot.Location += probe * (reach - h0);
		}

		// Where the feet went, back into the board's placement.
		vec3 mid;
		Orientation.ApplyInverse(&mid, (Feet[0].Location + Feet[1].Location) * 0.5f);
		vec3 direction;
		Orientation.ApplyInverseRotation(&direction, Unit(Feet[0].Location - Feet[1].Location));
		const auto clampTo = [this](int index, float value) {
			DOF[index] = std::clamp(value, DOFLimits[index].Minimum, DOFLimits[index].Maximum);
		};
		clampTo(BOARD_OFFSET_X, mid.x - offset.x);
		clampTo(BODY_HEIGHT, -(mid.y - offset.y));
		clampTo(BOARD_OFFSET_Z, mid.z - offset.z);
		clampTo(BOARD_PITCH, ClampedAsin(direction.y));
		clampTo(BOARD_YAW, std::atan2(-direction.z, direction.x));

		const vec3 next = figure ? originOffset() : offset;
		if ((next - offset).magnitude() < PLACEMENT_TOLERANCE) break;
		offset += (next - offset) * PLACEMENT_RELAXATION;
	}

	// The board's normal: the body's up carried onto the board's axis, rolled.
	vec3 t;
	Orientation.ApplyInverseRotation(&t, Unit(Feet[0].Location - Feet[1].Location));
	const vec3 d1 = Geometry::Rotate(DOF[BOARD_YAW], YAxis, XAxis);
	const vec3 v = d1.cross(YAxis).cross(t);
	const vec3 w = Geometry::Rotate(DOF[BOARD_ROLL], t, v);
	vec3 boardUp;
	Orientation.ApplyRotation(&boardUp, w);
	for (FootStatus& foot : Feet) {
		foot.BoardUp = boardUp;
		foot.Alignment = 0.5f + 0.5f * boardUp.dot(foot.TerrainNormal);
	}
	for (FootStatus& foot : Feet) {
		if (!foot.InContact()) continue;
		foot.TerrainNormal = Ground->GetNormal(foot.Location);
		foot.SurfaceType = Ground->GetType(foot.Location);
		foot.ContactPoint = foot.Location;
	}
}
