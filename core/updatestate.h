#pragma once

#include "core/inputstate.h"

// One simulation step, handed by const reference to every module's Update.
struct UpdateState {
	int Ticks = 0;      // Timer::GetTicks() when sampled, in milliseconds
	int DeltaTicks = 1; // milliseconds since the previous sample, 1 to 100
	float DeltaT = 0.001f;
	Input::InputState Inputs;
	// Set when the step is handed to the modules, not when it is sampled: game time per
	// real time (below 1 in slow motion), and the button events and typed characters
	// since the previous step.
	float SpeedScale = 1;
	Input::StepEvents Events;

	// The step in game time.
	float ScaledDeltaT() const { return SpeedScale * DeltaT; }
	float ScaledDeltaTicks() const { return SpeedScale * float(DeltaTicks); }
};
