#pragma once

#include "boarder/dof.h"
#include "boarder/trickawards.h"

class Snowboarder;
struct UpdateState;

namespace Boarder {

// What the trick counting sees of the rider in one dynamics step, from what a
// controller is given: airborne when neither foot touches the snow. The free-fall
// pose controller counts a flight with
//     TrickAwards::Awards awards;
//     TrickAwards::Step(Flight, FlightStepOf(rider, state, ds, dof, feet), &BonusPort::Localise, &awards);
//     BonusPort::Give(awards);
TrickAwards::FlightStep FlightStepOf(const Snowboarder& rider, const UpdateState& state, const DynamicState& dynamics,
	const float* dof, const FootStatus* feet);

} // namespace Boarder
