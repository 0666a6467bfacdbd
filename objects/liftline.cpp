/*
 * Moves and places the chairs of one lift and owns the chair model they share. Update advances a
 * single phase kept in the lift table; ChairFrames derives every chair's place from that phase,
 * the measured cable and the active riders. The lift must be measured before a line is
 * constructed, since the bounds are set only there.
 */
#include "objects/liftline.h"

#include "core/updatestate.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Lift {
namespace {

std::unique_ptr<GModel> ChairModel;

} // namespace

void SetChairModel(GModel* model)
{
	// Takes ownership and deletes the previous model, so pointers got earlier from GetChairModel
	// go stale.
	ChairModel.reset(model);
}

GModel* GetChairModel()
{
	return ChairModel.get();
}

} // namespace Lift

namespace {

// Beyond the outermost cable point: the chairs hanging below it.
constexpr float BOUNDS_MARGIN = 15.0f;

// A chair hangs plumb, facing where it travels.
matrix ChairFrame(const Lift::Entry& lift, float distance, const vec3& attachment, bool downhill)
{
	const Lift::CablePoint at = Lift::CableAt(lift, distance, attachment);
	vec3 facing = downhill ? -at.Direction : at.Direction;
	facing.y = 0;
	// A vertical cable leaves nothing after flattening, and normalizing that would give no usable
	// heading; the base's heading stands in.
	if (facing.sqrmag() < 1e-6f) facing = lift.Base->Orientation.X * (downhill ? -1.0f : 1.0f);
	facing.normalize();
	matrix frame;
	frame.Orient(facing, YAxis, at.Location);
	return frame;
}

} // namespace

LiftLine::LiftLine(int liftIndex) : LiftIndex(liftIndex)
{
	Visual = &Bounds;
	const Lift::Entry* lift = Lift::Get(LiftIndex);
	if (!lift || !lift->Rideable()) return;
	const vec3 centre = (lift->Base->GetLocation() + lift->Top->GetLocation()) * 0.5f;
	float radius = std::max((lift->Base->GetLocation() - centre).magnitude(), (lift->Top->GetLocation() - centre).magnitude());
	for (const Lift::SupportSpan& span : lift->Supports) {
		radius = std::max(radius, (span.Support->GetLocation() - centre).magnitude());
	}
	SetLocation(centre);
	// RISING_CABLE is about 9.9 long, so this adds about 24.9 to the farthest origin. The
	// returning cable runs closer in and is covered too.
	Bounds.Radius = radius + Lift::RISING_CABLE.magnitude() + BOUNDS_MARGIN;
}

void LiftLine::Update(const UpdateState& state)
{
	Lift::Entry* lift = Lift::Get(LiftIndex);
	if (!lift) return;
	// Wrapping by one spacing doesn't show: chair k lands where chair k - 1 was, so 23.9 + 0.25
	// becomes 0.15.
	lift->ChairPhase = std::fmod(lift->ChairPhase + Lift::CHAIR_SPEED * state.DeltaT, Lift::CHAIR_SPACING);
	// Written as a negation so that NaN also resets to 0.
	if (!(lift->ChairPhase >= 0)) lift->ChairPhase = 0;
}

void LiftLine::ChairFrames(std::vector<matrix>* out) const
{
	const Lift::Entry* lift = Lift::Get(LiftIndex);
	if (!lift || !lift->Rideable()) return;
	float riding[MultiPlayer::MAX_LOCAL_PLAYERS];
	int riders = 0;
	for (int p = 0; p < MultiPlayer::MAX_LOCAL_PLAYERS; p++) {
		const LiftRider* rider = Lift::GetRider(p);
		if (rider && rider->Active && rider->LiftIndex == LiftIndex) riding[riders++] = rider->CableDistance;
	}
	const float length = lift->CableLength;
	const float phase = lift->ChairPhase;
	// Counted, not summed, so that no rounding creeps along a long cable.
	for (int k = 0;; k++) {
		const float d = phase + k * Lift::CHAIR_SPACING;
		if (d >= length) break;
		bool clear = true;
		for (int i = 0; i < riders; i++) clear = clear && std::fabs(d - riding[i]) >= Lift::CHAIR_CLEARANCE;
		if (clear) out->push_back(ChairFrame(*lift, d, Lift::RISING_CABLE, false));
	}
	// The returning chairs come down as fast, half a spacing out of step.
	for (int k = 0;; k++) {
		// With phase 5 and length 60, rising chairs are at 5, 29 and 53; here d is 17 and 41, so
		// returning chairs are at 43 and 19 from the base.
		const float d = phase + (k + 0.5f) * Lift::CHAIR_SPACING;
		if (d >= length) break;
		out->push_back(ChairFrame(*lift, length - d, Lift::RETURN_CABLE, true));
	}
	for (int i = 0; i < riders; i++) out->push_back(ChairFrame(*lift, riding[i], Lift::RISING_CABLE, false));
}
