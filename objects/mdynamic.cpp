#include "objects/mdynamic.h"

#include "core/updatestate.h"

#include <cmath>

namespace {

// How far a mover that starts inside a solid looks for the way out.
constexpr float PUSH_OUT_REACH = 1000.0f;
// Put just beyond the surface, so the next round starts outside.
constexpr float PUSH_OUT_MARGIN = Collide::EPSILON;
// Solids (and the pieces a solid is built from) may overlap: a way out may cross
// several before it is clear of all of them.
constexpr int PUSH_OUT_PROBES = 8;

// How far the mover must go from start along direction to be clear of every solid;
// 0 when nothing holds it in that direction (it only touches a surface, or is
// within the contact tolerance of one). Negative when no way out is found.
float DistanceToOutside(const vec3& start, const vec3& direction, DynamicContact::ContactSearch search)
{
	float travelled = 0;
	for (int i = 0; i < PUSH_OUT_PROBES; i++) {
		Collide::SegmentInfo probe;
		probe.Start = start + direction * travelled;
		probe.Direction = direction;
		probe.Length = PUSH_OUT_REACH;
		Collide::ContactInfo found;
		if (!search(&found, probe, MDynamic::MOVER_CYLINDER) || found.Distance > 0) return travelled;
		travelled += found.ExitDistance + PUSH_OUT_MARGIN;
	}
	return -1;
}

// A mover is inside a solid when no axis direction lets it go at once. Then it is
// moved out along the axis direction with the shortest way out, and the contact is
// rewritten for the surface it left through. False when it is not inside.
bool PushOut(MDynamic& object, const vec3& start, Collide::ContactInfo* contact, DynamicContact::ContactSearch search)
{
	const vec3 directions[] = {XAxis, -XAxis, YAxis, -YAxis, ZAxis, -ZAxis};
	float best = -1;
	vec3 bestDirection;
	for (const vec3& direction : directions) {
		const float distance = DistanceToOutside(start, direction, search);
		if (distance == 0) return false;
		if (distance > 0 && (best < 0 || distance < best)) {
			best = distance;
			bestDirection = direction;
		}
	}
	if (best < 0) return false;
	object.SetLocation(start + bestDirection * best);
	contact->Distance = 0;
	contact->Location = start + bestDirection * (best - PUSH_OUT_MARGIN);
	contact->Normal = bestDirection;
	return true;
}

} // namespace

namespace DynamicContact {

void ResolveStep(MDynamic& object, const UpdateState& state, ContactSearch search)
{
	UpdateState s = state;
	for (int round = 0; round < MDynamic::CONTACT_ROUNDS; round++) {
		const vec3 start = object.GetLocation();
		object.RunDynamics(s);
		const vec3 delta = object.GetLocation() - start;

		Collide::SegmentInfo segment;
		segment.Start = start;
		segment.Length = delta.magnitude();
		segment.Direction = segment.Length > MDynamic::MIN_TRAVEL ? delta * (1 / segment.Length) : XAxis;

		Collide::ContactInfo contact;
		if (!search(&contact, segment, MDynamic::MOVER_CYLINDER)) break;

		// A contact at the very start means touching or already inside: inside, the
		// mover is moved out, or every round would put it back where it began.
		const bool pushedOut = contact.Distance <= 0 && PushOut(object, start, &contact, search);
		if (!pushedOut) object.SetLocation(start + segment.Direction * contact.Distance);

		const float closing = -object.Velocity.dot(contact.Normal);
		const vec3 impulse = closing > 0 ? contact.Normal * (closing * MDynamic::BOUNCE) : contact.Normal * MDynamic::NUDGE;
		object.Velocity += impulse;
		object.CollisionNotify(s, contact.Location, contact.Normal, impulse);

		// The next round simulates only what is left of the step, in seconds and in
		// milliseconds alike (movers that sub-step by milliseconds would otherwise run
		// the whole step again).
		if (segment.Length > MDynamic::MIN_TRAVEL) {
			s.DeltaT -= (contact.Distance / segment.Length) * s.DeltaT;
			s.DeltaTicks = static_cast<int>(std::lround(s.DeltaT * 1000.0));
		}
		if (static_cast<double>(s.DeltaT) < MDynamic::MIN_TIME_STEP || s.DeltaTicks < 1) break;
	}
}

} // namespace DynamicContact

void MDynamic::Update(const UpdateState& state)
{
	RunLogic(state);
	DynamicContact::ResolveStep(*this, state, &Model::CheckForContact);
	RunLogicPostDynamics(state);
}

void MDynamic::RunLogic(const UpdateState&) {}

void MDynamic::RunLogicPostDynamics(const UpdateState&) {}

void MDynamic::CollisionNotify(const UpdateState&, const vec3&, const vec3&, const vec3&) {}
