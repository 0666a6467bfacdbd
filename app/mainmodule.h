#pragma once

// Program-level state: quit and pause flags, the version, and the start-up of the
// program-level modules (configuration, scripts, utilities, render settings).
#include "core/error.h"

namespace Main {

// Thrown out of a long start-up step (a mountain load) when a quit was asked for
// meanwhile: the program then ends in order, as after any quit.
class QuitRequested : public Error {
public:
	QuitRequested() : Error("Quit requested.") {}
};
// Throws QuitRequested when a quit has been asked for.
void CheckQuit();

void Open(const char* commandLine);
void Close();

bool GetQuit();
void SetQuit(bool quit);
bool GetPaused();
void SetPaused(bool paused);
const char* GetVersionString();
void CenterMouse();
// Smooths the pointer speed once per main-loop pass (see MouseSpeedSampler).
void SampleMouseSpeed(int nowTicks);

// The mountain the start-up path loads unless configuration names another.
constexpr const char* DEFAULT_MOUNTAIN = "tujunga";

} // namespace Main
