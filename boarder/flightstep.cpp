/*
 * Gathers one dynamics step's values from the rider, the clock, the dynamics and the joints into a
 * single record for the trick counting, changing none of its inputs.
 */
#include "boarder/flightstep.h"

#include "boarder/snowboarder.h"
#include "core/updatestate.h"

namespace Boarder {

// feet must hold two entries and dof must reach BOARD_YAW.
TrickAwards::FlightStep FlightStepOf(const Snowboarder& rider, const UpdateState& state, const DynamicState& dynamics,
	const float* dof, const FootStatus* feet)
{
	TrickAwards::FlightStep step;
	step.Airborne = !feet[0].InContact() && !feet[1].InContact();
	step.Crashed = dynamics.Crashed;
	step.DeltaTicks = state.DeltaTicks;
	step.DeltaT = state.DeltaT;
	step.Velocity = dynamics.Velocity;
	step.AngularVelocity = dynamics.AngularVelocity;
	step.AngularMomentum = rider.AngularMomentum;
	step.AxisX = rider.Orientation.X;
	step.AxisY = rider.Orientation.Y;
	step.BoardYaw = dof[BOARD_YAW];
	return step;
}

} // namespace Boarder
