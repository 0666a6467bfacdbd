#pragma once

#include "core/inputstate.h"

// One simulation step, handed by const reference to every module's Update.
struct UpdateState {
	int Ticks = 0;      // Timer::GetTicks() when sampled, in milliseconds
	int DeltaTicks = 1; // milliseconds since the previous sample, 1 to 100
	float DeltaT = 0.001f;
	Input::InputState Inputs;
};
