#pragma once

#include "audio/sound.h"
#include "boarder/trickawards.h"

#include <string>

// How the rider's bonuses reach the game's bonus messages, which sit above it: the
// game installs these calls. Without them a bonus is a console line and texts are
// their fallbacks.
namespace BonusPort {

struct Calls {
	// Queues a bonus message of the current local player; its points are credited
	// with it.
	void (*AddBonusMessage)(const char* text, int points, const char* sound, const Sound::Controls& controls) = nullptr;
	// The localised text of a UI string id, else fallback.
	std::string (*Localise)(const char* id, const char* fallback) = nullptr;
};

void Install(const Calls& calls);
void Uninstall();

// Each award as a bonus message, with its sound at full volume, not looping.
void Give(const TrickAwards::Award& award);
void Give(const TrickAwards::Awards& awards);
// For TrickAwards::Step and TryGrab.
std::string Localise(const char* id, const char* fallback);

} // namespace BonusPort
