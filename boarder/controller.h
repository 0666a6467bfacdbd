#pragma once

#include "boarder/dof.h"

#include <cstdint>
#include <memory>

class Snowboarder;
struct UpdateState;

namespace Boarder {

// Turns a player's input and the rider's state into the 25 degree-of-freedom
// commands of one dynamics step, and carries the state of jumps and tricks, which a
// checkpoint saves and a rewind restores. Each rider owns its controller, so no
// controller state is shared between riders.
class BoarderController {
public:
	virtual ~BoarderController() = default;

	virtual void Reset() {}
	// Once per dynamics step. commands arrive as {midpoint, 1} each; dof and feet are
	// the rider's current values.
	virtual void Update(Snowboarder& rider, const UpdateState& state, const DynamicState& dynamics, const float* dof,
		const FootStatus* feet, DOFCommand* commands) = 0;

	// The checkpoint record: GetCheckpointBytes bytes at offset in buffer. Each
	// returns the number of bytes it wrote or read.
	virtual int GetCheckpointBytes() const { return 0; }
	virtual int EncodeCheckpoint(uint8_t* buffer, int offset) const
	{
		(void)buffer, (void)offset;
		return 0;
	}
	virtual int DecodeCheckpoint(const uint8_t* buffer, int offset)
	{
		(void)buffer, (void)offset;
		return 0;
	}
};

// The controller every new rider gets. The controllers module installs its maker;
// until then (and with null) riders have no controller and slide with their degrees
// of freedom at their midpoints.
using ControllerMaker = std::unique_ptr<BoarderController> (*)();
void SetControllerMaker(ControllerMaker maker);
std::unique_ptr<BoarderController> NewController();

} // namespace Boarder
