/*
 * Times one input sample, and one key press and release sent through the event pump, without a
 * window or a real device. Both benchmarks open the configuration and input modules first and
 * close input after the loop.
 */
#include "core/config.h"
#include "app/eventpump.h"
#include "app/input.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Constant axes and no buttons give each sample the same work, whatever hardware is attached.
class StillJoystick final : public Input::JoystickSource {
public:
	void Read(float axes[Input::JOYSTICK_AXES], int* buttons) override
	{
		for (int i = 0; i < Input::JOYSTICK_AXES; i++)
			axes[i] = 0.3f;
		*buttons = 0;
	}
};

void OpenInput()
{
	Config::Open();
	Input::Open();
}

// What the sampler thread pays per update state.
void BM_GetInputState(benchmark::State& state)
{
	OpenInput();
	StillJoystick joystick;
	Input::SetJoystickSource(&joystick);
	Input::InputState sample;
	for (auto _ : state) {
		Input::GetInputState(&sample, 0.016f);
		benchmark::DoNotOptimize(sample);
	}
	Input::Close();
}
BENCHMARK(BM_GetInputState);

// One key press and release through the pump, then the step's events walked once.
void BM_KeyThroughOneStep(benchmark::State& state)
{
	OpenInput();
	SDL_Event down;
	// SDL_Event is a union; clearing it whole leaves no random bytes in the fields not set below.
	std::memset(&down, 0, sizeof(down));
	down.type = SDL_KEYDOWN;
	down.key.keysym.sym = SDLK_LEFT;
	SDL_Event up = down;
	up.type = SDL_KEYUP;
	for (auto _ : state) {
		ProcessEvent(&down);
		ProcessEvent(&up);
		// Both events are sent before the step ends, so press and release fall into the same step.
		Input::EndFrameNotify();
		benchmark::DoNotOptimize(Input::CheckForEventDown(Input::LEFT));
	}
	Input::Close();
}
BENCHMARK(BM_KeyThroughOneStep);

} // namespace
