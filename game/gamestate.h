#pragma once

// The module state of Game, shared by its source files (game/game.cpp and the
// loader, game/gameload.cpp). Nothing outside the module includes this.
#include "core/multiplayer.h"
#include "game/game.h"

#include <array>
#include <optional>
#include <string>

namespace Game {

struct RunEntry {
	int RunNumber = 0;
	RunStarter* Starter = nullptr;
};

struct EndTriggerEntry {
	int RunNumber = 0;
	RunEndTrigger* Trigger = nullptr;
};

struct HookList {
	void (*Functions[MAX_HOOK_FUNCTIONS])() = {};
	int Count = 0;
};

struct State {
	std::optional<std::string> Mountain;
	int CurrentRun = 0;
	int ActiveRun = 0;
	MDynamic* User = nullptr;
	int TimerTicks = 0;
	bool TimerActive = false;
	std::array<int, MultiPlayer::MAX_LOCAL_PLAYERS> Score = {};
	std::array<RunEntry, MAX_RUNS> Runs = {};
	int RunCount = 0;
	std::array<EndTriggerEntry, MAX_END_TRIGGERS> EndTriggers = {};
	int EndTriggerCount = 0;
	HookList InitFunctions;
	HookList PostLoadFunctions;
	HookList ClearFunctions;
	vec3 HeliDropLocation = ZeroVector;
	vec3 HeliDropDirection = XAxis;
	vec3 HeliDropVelocity = ZeroVector;
};

extern State Current;

// Forgets every registered hook function (init, post-load, clear).
void ResetHookFunctionsForTesting();

// Forgets the mountain, its runs, triggers, rider and timer; the hook lists stay.
void ResetMountainState();
void CallAll(const HookList& list);

} // namespace Game
