/*
 * Connects the rider code to the game through function pointers. Init installs them all; later,
 * each start location read from a mountain calls CreateRiders, and the riders reach the UI mode,
 * score, timer and bonus credit through the hooks. Init has to run before a mountain loads,
 * because the start location loader skips the factory while none is set.
 */
#include "game/riders.h"

#include "core/config.h"
#include "core/console.h"
#include "core/multiplayer.h"
#include "boarder/boarderhooks.h"
#include "boarder/bonusport.h"
#include "boarder/boarders.h"
#include "boarder/snowboarder.h"
#include "boarder/startlocation_record.h"
#include "game/game.h"
#include "game/startlocation.h"

namespace {

int UIMode()
{
	// The hooks are fetched on each call, so ones installed after Init still take effect; -1
	// stands for no hook.
	const Game::ModuleHooks& hooks = Game::GetModuleHooks();
	return hooks.GetUIMode ? hooks.GetUIMode() : -1;
}

void SetUIMode(int mode, int ticks)
{
	const Game::ModuleHooks& hooks = Game::GetModuleHooks();
	if (hooks.SetUIMode) hooks.SetUIMode(mode, ticks);
}

// Restores the current local player on every way out.
class CurrentPlayerGuard {
public:
	CurrentPlayerGuard() : Saved(MultiPlayer::CurrentPlayerIndex()) {}
	~CurrentPlayerGuard() { MultiPlayer::SetCurrentPlayerIndex(Saved); }
	CurrentPlayerGuard(const CurrentPlayerGuard&) = delete;
	CurrentPlayerGuard& operator=(const CurrentPlayerGuard&) = delete;

private:
	int Saved;
};

void CreateRiders(StartLocation& start, const StartLocationRecord& record)
{
	// The loop changes the current player, which has to be back in place for the caller even if
	// creating a rider throws.
	const CurrentPlayerGuard guard;
	const bool none = Config::GetBool("PerfTest") || Config::GetBool("Camera");
	for (int player = 0; player < MultiPlayer::NumberOfLocalPlayers(); player++) {
		MultiPlayer::SetCurrentPlayerIndex(player);
		if (!Boarder::IsUserCreated(player) && !none) {
			Snowboarder* rider = Boarder::CreateRider(record.Location.VisualIndex, record.Location.SolidIndex);
			// The game keeps one user until it keeps one per player.
			if (player == 0) Game::RegisterUser(rider);
			start.ResetUser(rider);
		}
		// Marked even when the configuration asks for no riders. Later start locations then find
		// the mark and neither create a rider nor move the existing one.
		Boarder::SetUserCreated(player, true);
	}
}

// Until the HUD shows bonus messages: a console line, and the points credited at once.
void LogBonus(const char* text, int points, const char*, const Sound::Controls&)
{
	Console::Printf("bonus: %.60s", text);
	Game::AddScore(points);
}

} // namespace

void InitRiders::Init()
{
	InitStartLocation::SetRiderFactory(&CreateRiders);
	Boarder::GameHooks hooks;
	hooks.GetUIMode = &UIMode;
	hooks.SetUIMode = &SetUIMode;
	hooks.GetTotalScore = &Game::GetTotalScore;
	hooks.SetScore = &Game::SetScore;
	hooks.GetTimer = &Game::GetTimer;
	hooks.SetTimer = &Game::SetTimer;
	Boarder::SetGameHooks(hooks);
	BonusPort::Calls bonuses;
	bonuses.AddBonusMessage = &LogBonus;
	bonuses.Localise = &Game::LocalisedText;
	BonusPort::Install(bonuses);
	Game::AddClearFunction(&Boarder::Clear);
}
