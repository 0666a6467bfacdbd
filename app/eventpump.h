#pragma once

#include <SDL2/SDL_events.h>

// Feeds SDL events into the input module (keys, typed characters, pointer, quit).
void ProcessEvent(const SDL_Event* event);

// Smooths the pointer speed once per main-loop pass and hands it to
// Input::NotifyMouseSpeed. Owned by the main loop.
class MouseSpeedSampler {
public:
	void Sample(int nowTicks);

	// A pointer warp moves the last sampled position too, so it reads as no speed.
	void SetPosition(float x, float y);

	float GetSpeedX() const { return MouseSpeedX; }
	float GetSpeedY() const { return MouseSpeedY; }

private:
	float MouseX = 0;
	float MouseY = 0;
	float MouseSpeedX = 0;
	float MouseSpeedY = 0;
	int LastMouseSampleTicks = 0;
};
